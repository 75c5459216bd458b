/*
 * Keeps a second table view over the top of a GridView's viewport, drawing the grid's first rows
 * with the grid's own model, selection model and column widths. The constructor wires grid header,
 * scroll bar and model signals, and event filters on the grid and its parts, so that each change
 * in size, position, row height or sideways scroll calls placeOverGrid or followGridSideways
 * again. Mouse events on this view's viewport are mapped by toGridViewport and sent to the grid's
 * viewport, so selecting and focus happen in the grid.
 */
#include "ui/frozen_rows.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/grid_view.h"

namespace qarv::ui {
namespace {

// Marks the grid's current cell as focused while the grid has the focus, as
// the grid itself does: this view never has the focus of its own.
class GridFocusDelegate : public QStyledItemDelegate {
  public:
    GridFocusDelegate(GridView* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The focus frame is drawn only while the grid has the keys, on the grid's current cell;
        // otherwise the item keeps the style's plain state.
        if (grid_->hasFocus() && index == grid_->currentIndex())
            option->state |= QStyle::State_HasFocus;
    }

  private:
    GridView* grid_;
};

}  // namespace

FrozenRows::FrozenRows(GridView* grid, int rowCount)
    : QTableView(grid), grid_(grid), rows_(std::max(rowCount, 0)) {
    setModel(grid->model());
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(grid->selectionModel());
    // setSelectionModel does not delete the replaced model, so the view's own one is deleted here
    // once the grid's is in place.
    delete own;
    setItemDelegate(new GridFocusDelegate(grid, this));
    // A title edited here hands the keys back to the grid when it is done.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, grid,
            [grid] { grid->setFocus(); });

    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(grid->horizontalScrollMode());
    setSelectionMode(grid->selectionMode());
    setSelectionBehavior(grid->selectionBehavior());
    // Editing starts only when GridView::edit hands a frozen cell here, on F2 or a double-click in
    // the grid.
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(grid->wordWrap());
    setShowGrid(grid->showGrid());
    // Drags are forwarded to the grid, so this view must not scroll on its own while one goes on.
    setAutoScroll(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->hide();
    QHeaderView* rowHeader = verticalHeader();
    const QHeaderView* gridRowHeader = grid->verticalHeader();
    rowHeader->setSectionsClickable(false);
    rowHeader->setHighlightSections(false);
    rowHeader->setDefaultAlignment(gridRowHeader->defaultAlignment());
    rowHeader->setMinimumSectionSize(gridRowHeader->minimumSectionSize());
    rowHeader->setDefaultSectionSize(gridRowHeader->defaultSectionSize());
    // Row heights are never set by the user here; they are copied from the grid.
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);

    const auto takeColumnWidths = [this] {
        for (int c = 0; c < model()->columnCount(); ++c) setColumnWidth(c, grid_->columnWidth(c));
    };
    takeColumnWidths();
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { setColumnWidth(column, width); });
    // When columns are added or removed, every column's width is taken again from the grid.
    connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this, takeColumnWidths);
    connect(gridRowHeader, &QHeaderView::sectionResized, this, [this](int row, int, int height) {
        // Only the frozen rows are drawn here: with two frozen rows, resizing grid row 5 changes
        // nothing.
        if (row >= rows_) return;
        setRowHeight(row, height);
        placeOverGrid();
    });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &FrozenRows::followGridSideways);
    connect(grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &FrozenRows::followGridSideways);
    // A model reset brings the rows back at their default height.
    connect(model(), &QAbstractItemModel::modelReset, this, &FrozenRows::placeOverGrid);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &FrozenRows::placeOverGrid);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &FrozenRows::placeOverGrid);

    // The grid's scrollTo uses this count to keep other rows from lying under this view.
    grid->setFrozenRowCount(rows_);
    grid->setFrozenView(this);
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->verticalHeader()->installEventFilter(this);
    grid->horizontalHeader()->installEventFilter(this);
    viewport()->installEventFilter(this);
    placeOverGrid();
    // Raised so that it is painted above the grid's viewport, its sibling.
    raise();
}

int FrozenRows::frozenHeight() const {
    int height = 0;
    // A model with fewer rows than are frozen counts only the rows it has: three frozen rows over
    // a one-row model give row 0's height.
    for (int r = 0; r < std::min(rows_, model()->rowCount()); ++r) height += grid_->rowHeight(r);
    return height;
}

// The shared selection model moves the current cell here too; this view must not scroll for it, as
// followGridSideways sets its sideways position.
void FrozenRows::scrollTo(const QModelIndex&, ScrollHint) {}

void FrozenRows::placeOverGrid() {
    const QRect port = grid_->viewport()->geometry();
    const QHeaderView* gridRowHeader = grid_->verticalHeader();
    const int headerWidth = gridRowHeader->isHidden() ? 0 : gridRowHeader->width();
    verticalHeader()->setVisible(headerWidth > 0);
    verticalHeader()->setFixedWidth(headerWidth);
    for (int r = 0; r < std::min(rows_, model()->rowCount()); ++r)
        setRowHeight(r, grid_->rowHeight(r));
    // Never taller than the grid's viewport: three 18-pixel rows (54) over a 40-pixel viewport
    // give 40.
    const int height = std::min(frozenHeight(), port.height());
    // Coordinates are the grid's, as the view is its child; moving left by the header width puts
    // this view's row header over the grid's.
    setGeometry(port.left() - headerWidth, port.top(), headerWidth + port.width(), height);
    setVisible(height > 0);
    followGridSideways();
}

void FrozenRows::followGridSideways() {
    const QScrollBar* theirs = grid_->horizontalScrollBar();
    QScrollBar* mine = horizontalScrollBar();
    // The range is set first, or setValue would clamp the grid's value to the old range.
    mine->setRange(theirs->minimum(), theirs->maximum());
    mine->setValue(theirs->value());
}

QPointF FrozenRows::toGridViewport(const QPointF& point) const {
    // Both viewports start at the same place on the screen.
    QPointF p = point;
    // rowViewportPosition(0) is negative once the grid has scrolled down: with row 0 at -90, a
    // point at y 10 on the frozen rows becomes -80, row 0 in the grid's viewport. Below the frozen
    // rows, as in a drag, the grid shows its own rows at the same place, so the point is kept.
    if (p.y() < frozenHeight()) p.ry() += grid_->rowViewportPosition(0);
    return p;
}

bool FrozenRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (event->type() == QEvent::MouseButtonPress)
                    grid_->setFocus(Qt::MouseFocusReason);
                QWidget* target = grid_->viewport();
                const QPointF local = toGridViewport(mouse->position());
                QMouseEvent handed(event->type(), local,
                                   target->mapTo(target->window(), local.toPoint()),
                                   mouse->globalPosition(), mouse->button(), mouse->buttons(),
                                   mouse->modifiers(), mouse->pointingDevice());
                QCoreApplication::sendEvent(target, &handed);
                // Handled: this view does no selecting of its own.
                return true;
            }
            case QEvent::Wheel:
                QCoreApplication::sendEvent(grid_->viewport(), event);
                return true;
            default:
                return false;
        }
    }
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            // Events from the grid, its viewport or either header that change size, position or
            // visibility lay the view over the grid again.
            placeOverGrid();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Repaints so the delegate's focus frame follows the grid's focus.
            if (watched == grid_) viewport()->update();
            break;
        default:
            break;
    }
    // Watched grid events go on to the grid as well.
    return false;
}

}  // namespace qarv::ui
