/*
 * Adapts a TextGrid to Qt's table model by shifting every index by one. The grid's row 0 becomes
 * the horizontal header, a chosen column (column 0 by default) becomes the vertical header, and
 * model cell (r, c) is grid cell (r + 1, c + 1). Text is read from the grid on each request and
 * the other roles are asked of the GridStyle, so the model caches no cells. Edits are not written
 * here but passed on through cellEditRequested. Once the grid has changed, its owner calls
 * gridReset, cellChanged or regionChanged so that the views repaint the headers and cells
 * involved.
 */
#include "ui/text_grid_model.h"

#include <algorithm>

namespace qarv::ui {

TextGridModel::TextGridModel(TextGrid& grid, GridStyle style, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), style_(std::move(style)) {}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    // The fixed row 0 is not a model row: a grid of 1 row gives 0 rows, and max keeps an empty
    // grid at 0 rather than -1.
    return parent.isValid() ? 0 : std::max(grid_.rowCount() - 1, 0);
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(grid_.columnCount() - 1, 0);
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    // Indexes left over from before a grid change can point past the current size; they get
    // nothing.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const CellPos cell = cellOf(index);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Read without unpacking a packed row: painting a long table keeps
        // its memory as it is.
        const std::string text = grid_.textCopy(cell.row, cell.column);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return style_ ? style_(grid_, cell.row, cell.column, role) : QVariant();
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section < 0) return {};
    // Horizontal section s shows grid cell (0, s + 1). Vertical section s shows grid cell (s + 1,
    // rowHeaderColumn_).
    const int row = orientation == Qt::Horizontal ? 0 : section + 1;
    const int column = orientation == Qt::Horizontal ? section + 1 : rowHeaderColumn_;
    if (!grid_.contains(row, column)) return {};
    if (role == Qt::DisplayRole) {
        const std::string text = grid_.textCopy(row, column);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    // Row marks apply only to vertical headers and to the icon and tip roles, and they take
    // precedence over the style for those roles.
    if (orientation == Qt::Vertical && rowMarks_ &&
        (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
        return rowMarks_(row, role);
    }
    return style_ ? style_(grid_, row, column, role) : QVariant();
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is offered for editing; whether an edit is kept is decided by whoever
    // handles cellEditRequested.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Returns true although the grid is not yet changed; the text only reaches the grid through
    // the signal's handler.
    emit cellEditRequested(cellOf(index), value.toString());
    return true;
}

void TextGridModel::setRowHeaderColumn(int column) {
    if (column == rowHeaderColumn_ || column < 0) return;
    rowHeaderColumn_ = column;
    // The grid column behind every vertical section changed, so all row headers are repainted.
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void TextGridModel::gridReset() {
    // Nothing happens between begin and end, because the grid has already changed; views drop
    // their indexes and read everything again.
    beginResetModel();
    endResetModel();
}

void TextGridModel::cellChanged(CellPos cell) {
    regionChanged({cell.row, cell.column, cell.row, cell.column});
}

void TextGridModel::regionChanged(const Region& region) {
    // The region touches the grid's row 0, whose cells are the horizontal header sections (grid
    // column c is section c - 1, clamped at 0).
    if (region.top <= 0) {
        emit headerDataChanged(Qt::Horizontal, std::max(region.left - 1, 0),
                               std::max(region.right - 1, 0));
    }
    // The vertical header follows only when the region spans the column it shows.
    if (region.left <= rowHeaderColumn_ && rowHeaderColumn_ <= region.right) {
        emit headerDataChanged(Qt::Vertical, std::max(region.top - 1, 0),
                               std::max(region.bottom - 1, 0));
    }
    // Grid coordinates go to model coordinates, clamped to the model. For example, region rows 0-3
    // and columns 0-5 give model rows 0-2 and columns 0-4 when the model is at least that large. A
    // region that lies only in row 0 gives bottom -1 and sends no dataChanged.
    const int top = std::max(region.top, 1) - 1;
    const int left = std::max(region.left, 1) - 1;
    const int bottom = std::min(region.bottom - 1, rowCount() - 1);
    const int right = std::min(region.right - 1, columnCount() - 1);
    if (top <= bottom && left <= right) {
        emit dataChanged(index(top, left), index(bottom, right));
    }
}

}  // namespace qarv::ui
