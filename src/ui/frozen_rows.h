#pragma once
// Keeps the first rows of a grid in view under the column headings while the
// other rows scroll: a second table view laid over the top of the grid's
// viewport, sharing the grid's model and selection, that scrolls sideways
// with the grid and never up or down. Mouse presses, drags and wheel turns on
// it are handed to the grid, and it never takes the focus, so its rows stay
// the grid's own cells: selected, typed into, copied and sent like any other.

#include <QTableView>

namespace qarv::ui {

class GridView;

class FrozenRows : public QTableView {
    Q_OBJECT
  public:
    // Freezes model rows 0 to rowCount - 1 of `grid`; the view is a child
    // of the grid and lives as long as it.
    FrozenRows(GridView* grid, int rowCount);

    GridView* grid() const { return grid_; }
    // The height the frozen rows take at the top of the grid's viewport.
    int frozenHeight() const;

    // The rows never scroll up or down; sideways the grid leads.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Lays the view over the grid's viewport top, its header column over
    // the grid's, and takes the grid's sideways position.
    void placeOverGrid();
    void followGridSideways();
    // A point of this viewport in the grid viewport's coordinates: on the
    // frozen rows it is the same cell, below them the cell that is shown.
    QPointF toGridViewport(const QPointF& point) const;

    GridView* grid_;
    int rows_;
};

}  // namespace qarv::ui
