#pragma once
// The grid control of both windows: a table view over a TextGridModel whose
// current cell and selection follow the grid model's, and whose keys follow
// the program's typing rules instead of the item view's defaults.

#include <QLineEdit>
#include <QTableView>

#include "sheet/edit_history.h"
#include "sheet/grid_editing.h"
#include "ui/text_grid_model.h"

namespace qarv::ui {

class GridView : public QTableView {
    Q_OBJECT
  public:
    GridView(TextGridModel* model, EnterMove enterMove, QWidget* parent = nullptr);

    TextGridModel* gridModel() const { return model_; }
    TextGrid& grid() const { return model_->grid(); }

    // The hidden one-line field that mirrors the current cell.
    QLineEdit* editBuffer() const { return editBuffer_; }

    // Shows the grid's current cell and selection (after a command changed
    // them) and scrolls to its first visible row.
    void showGridSelection(bool scrollToFirstVisibleRow = true);
    // Shows the grid's selection where the user is: the view scrolls only
    // as far as the current cell needs.
    void showCurrentCell();
    // Applies the column widths (twips) to the view.
    void setColumnWidthTwips(int gridColumn, int twips);

    // Types one character as the user would (also used by tests).
    void typeCharacter(char32_t code);

    // Where typing and the in-cell editor record their changes for undo;
    // none for a grid without undo.
    void setHistory(EditHistory* history) { history_ = history; }

    // The first `count` model rows stay in view over the top of the viewport
    // (FrozenRows draws them there): scrolling to one of them only scrolls
    // sideways, and scrolling to any other row never leaves it under them.
    void setFrozenRowCount(int count) { frozenRows_ = count; }
    // The view that draws the frozen rows; their cells are edited there.
    void setFrozenView(QAbstractItemView* view) { frozenView_ = view; }
    int frozenRowCount() const { return frozenRows_; }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  signals:
    // Right button pressed: the window pops up its Edit menu here.
    void contextMenuWanted(const QPoint& globalPos);
    // The grid's text changed through typing, the in-cell editor or the edit
    // buffer.
    void edited();
    // The Delete key was pressed: the window empties the selection.
    void deleteKeyPressed();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    void takeSelectionFromView();
    // Mirrors the current cell's text in the edit buffer.
    void mirrorCurrentCell();
    // Writes one cell as an edit of the user's (the in-cell editor).
    void writeCell(CellPos cell, const QString& text);

    TextGridModel* model_;
    EnterMove enterMove_;
    QLineEdit* editBuffer_;
    EditHistory* history_ = nullptr;
    bool syncing_ = false;
    int frozenRows_ = 0;
    QAbstractItemView* frozenView_ = nullptr;
};

}  // namespace qarv::ui
