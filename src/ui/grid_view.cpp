#include "ui/grid_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <climits>

namespace qarv::ui {
namespace {

// Twips to pixels at 96 dots per inch: 15 twips a pixel.
int pixelsOf(int twips) {
    return (twips + 7) / 15;
}

}  // namespace

GridView::GridView(TextGridModel* model, EnterMove enterMove, QWidget* parent)
    : QTableView(parent), model_(model), enterMove_(enterMove), editBuffer_(new QLineEdit(this)) {
    setModel(model);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing appends to the current cell; F2 or a double-click opens an
    // editor on it (Enter commits, Escape cancels).
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Rows as low as the edit buffer (238 twips), the grid's minimum.
    verticalHeader()->setMinimumSectionSize(pixelsOf(238));
    verticalHeader()->setDefaultSectionSize(pixelsOf(238) + 2);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A pale selection keeps selected numbers readable.
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, QColor(204, 224, 248));
    colours.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    setPalette(colours);

    // Kept outside the visible part of the window, as the user never types
    // into it directly; it mirrors the current cell.
    editBuffer_->setGeometry(-8, 0, 8, 16);
    editBuffer_->setFrame(false);
    // The focus never stays in it: a key pressed there goes to the grid.
    editBuffer_->setFocusPolicy(Qt::NoFocus);
    editBuffer_->installEventFilter(this);
    connect(editBuffer_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (syncing_) return;
        const std::string value = text.toStdString();
        if (grid().currentText() == value) return;
        const auto write = [&] { grid().setCurrentText(value); };
        if (history_) {
            history_->recordTyping(grid(), write);
        } else {
            write();
        }
        model_->cellChanged(grid().currentCell());
        emit edited();
    });
    connect(model_, &TextGridModel::cellEditRequested, this, &GridView::writeCell);
}

void GridView::writeCell(CellPos cell, const QString& text) {
    const std::string value = text.toStdString();
    if (grid().text(cell.row, cell.column) == value) return;
    const auto write = [&] { grid().setText(cell.row, cell.column, value); };
    if (history_) {
        history_->record(grid(), Region{cell.row, cell.column, cell.row, cell.column}, write);
    } else {
        write();
    }
    model_->cellChanged(cell);
    mirrorCurrentCell();
    emit edited();
}

void GridView::mirrorCurrentCell() {
    syncing_ = true;
    editBuffer_->setText(QString::fromStdString(grid().currentText()));
    syncing_ = false;
}

void GridView::setColumnWidthTwips(int gridColumn, int twips) {
    if (gridColumn == 0) {
        verticalHeader()->setFixedWidth(pixelsOf(twips));
    } else {
        setColumnWidth(gridColumn - 1, pixelsOf(twips));
    }
}

void GridView::showGridSelection(bool scrollToFirstVisibleRow) {
    syncing_ = true;
    const TextGrid& g = grid();
    const Region region = g.selection();
    QItemSelectionModel* selection = selectionModel();
    const CellPos current = g.currentCell();
    const QModelIndex currentIndex = model_->indexOf(current);
    if (currentIndex.isValid()) {
        selection->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    } else {
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    const QModelIndex topLeft =
        model_->indexOf({std::max(region.top, 1), std::max(region.left, 1)});
    const QModelIndex bottomRight = model_->indexOf({region.bottom, region.right});
    if (topLeft.isValid() && bottomRight.isValid()) {
        selection->select(QItemSelection(topLeft, bottomRight),
                          QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
    }
    if (scrollToFirstVisibleRow && g.firstVisibleRow() >= 1) {
        const QModelIndex first = model_->index(g.firstVisibleRow() - 1, 0);
        if (first.isValid()) scrollTo(first, QAbstractItemView::PositionAtTop);
    }
    syncing_ = false;
}

void GridView::showCurrentCell() {
    showGridSelection(false);
    const QModelIndex index = model_->indexOf(grid().currentCell());
    if (index.isValid()) scrollTo(index);
}

void GridView::typeCharacter(char32_t code) {
    const CellPos before = grid().currentCell();
    const auto type = [&] { qarv::typeCharacter(grid(), code, enterMove_); };
    const bool moves = code == 13 || code == 9;
    if (history_ && !moves) {
        history_->recordTyping(grid(), type);
    } else {
        type();
    }
    const CellPos after = grid().currentCell();
    if (after == before) {
        model_->cellChanged(after);
        mirrorCurrentCell();
        if (!moves) emit edited();
    } else {
        if (history_) history_->endTyping();
        // Enter and Tab move on from where the user is: the view follows
        // the current cell without jumping to the top first.
        showCurrentCell();
        mirrorCurrentCell();
    }
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editBuffer_ && event->type() == QEvent::KeyPress) {
        setFocus();
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool GridView::event(QEvent* event) {
    // Tab moves on in the grid instead of moving the focus away.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            typeCharacter(9);
            return true;
        }
    }
    return QTableView::event(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // Keys the in-cell editor passes on (its Enter) are the editor's: the
    // typing rules apply to the grid only when no cell is being edited.
    if (state() == QAbstractItemView::EditingState) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        typeCharacter(13);
        return;
    }
    if (key == Qt::Key_Backspace) {
        typeCharacter(8);
        return;
    }
    if (key == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deleteKeyPressed();
        return;
    }
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    if (!command && !text.isEmpty() && text.front().isPrint()) {
        for (char32_t c : text.toUcs4()) typeCharacter(c);
        return;
    }
    // Arrow and page keys move the current cell the view's usual way.
    QTableView::keyPressEvent(event);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A frozen row is drawn by the view laid over it: its cell is edited
    // there, where the editor can be seen.
    if (frozenView_ != nullptr && index.isValid() && index.row() < frozenRows_ &&
        (trigger == EditKeyPressed || trigger == DoubleClicked)) {
        frozenView_->edit(index);
        return true;
    }
    return QTableView::edit(index, trigger, event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    mirrorCurrentCell();
    if (event->button() == Qt::RightButton)
        emit contextMenuWanted(event->globalPosition().toPoint());
}

// Moving or extending the selection, by mouse or keys, only reads cells:
// the edit buffer follows the current cell, and nothing is written back.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_) return;
    takeSelectionFromView();
    if (history_) history_->endTyping();
    mirrorCurrentCell();
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (!syncing_) takeSelectionFromView();
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (frozenRows_ <= 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    if (index.row() < frozenRows_) {
        // A frozen row is always in view; asked to be at the top, the table
        // scrolls back to its top. Otherwise only its column is brought in.
        const int topRow = hint == PositionAtTop ? 0 : std::max(rowAt(0), 0);
        QTableView::scrollTo(model()->index(topRow, index.column()),
                             hint == PositionAtTop ? PositionAtTop : EnsureVisible);
        return;
    }
    QTableView::scrollTo(index, hint);
    // A row that came to lie under the frozen rows moves down below them.
    int frozenHeight = 0;
    for (int r = 0; r < frozenRows_; ++r) frozenHeight += rowHeight(r);
    QScrollBar* bar = verticalScrollBar();
    while (rowViewportPosition(index.row()) < frozenHeight && bar->value() > bar->minimum())
        bar->setValue(bar->value() - 1);
}

void GridView::takeSelectionFromView() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const CellPos cell = TextGridModel::cellOf(current);
    // The selection is one rectangle; its corner is the one opposite the
    // current cell.
    CellPos corner = cell;
    const QItemSelection selection = selectionModel()->selection();
    if (!selection.isEmpty()) {
        int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
        for (const QItemSelectionRange& range : selection) {
            top = std::min(top, range.top());
            left = std::min(left, range.left());
            bottom = std::max(bottom, range.bottom());
            right = std::max(right, range.right());
        }
        const int r = current.row(), c = current.column();
        if (r >= top && r <= bottom && c >= left && c <= right) {
            corner.row = (r == top ? bottom : top) + 1;
            corner.column = (c == left ? right : left) + 1;
        }
    }
    grid().setCurrentCell(cell);
    grid().setSelectionCorner(corner);
}

}  // namespace qarv::ui
