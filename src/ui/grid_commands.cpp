/*
 * Runs the clipboard and selection commands on a GridView's grid by calling the sheet editing
 * functions, then tells the grid model which region changed so the view repaints it. Copy and cut
 * share putSelectionOnClipboard. Paste and Select All also move the view to the result.
 */
#include "ui/grid_commands.h"

#include <QStringList>
#include "sheet/grid_editing.h"

#include "ui/grid_view.h"

namespace qarv::ui {

namespace {

bool putSelectionOnClipboard(GridView& view, AppContext& context) {
    Clipboard& clipboard = *context.platform.clipboard;
    const QString text = QString::fromStdString(selectionText(view.grid()));
    // Clear is tried first; if it or setText fails, the error is left pending and false is
    // returned.
    if (clipboard.clear() && clipboard.setText(text)) return true;
    context.pending.set(err::kCantOpenClipboard);
    return false;
}

}  // namespace

void copySelection(GridView& view, AppContext& context) {
    putSelectionOnClipboard(view, context);
}

void cutSelection(GridView& view, AppContext& context) {
    // Cells are emptied only once their text is safe on the clipboard.
    if (putSelectionOnClipboard(view, context)) deleteSelection(view);
}

void deleteSelection(GridView& view) {
    emptySelection(view.grid());
    // The region handed on is the selection just emptied, so the model repaints those cells.
    view.gridModel()->regionChanged(view.grid().selection());
}

std::optional<PasteResult> pasteClipboard(GridView& view, AppContext& context) {
    const std::optional<QString> text = context.platform.clipboard->text();
    if (!text) {
        context.pending.set(err::kCantOpenClipboard);
        return std::nullopt;
    }
    // An empty clipboard is no error: nothing is pending and the grid is unchanged.
    if (text->isEmpty()) return std::nullopt;
    const PasteResult pasted = pasteText(view.grid(), text->toStdString());
    view.gridModel()->regionChanged(pasted.region);
    // Scrolls only as far as the current cell needs.
    view.showCurrentCell();
    return pasted;
}

QString pasteLeftOutMessage(const PasteResult& pasted) {
    // An empty string when the whole block went in.
    if (pasted.rowsLeftOut <= 0 && pasted.columnsLeftOut <= 0) return {};
    const auto count = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
    };
    QStringList parts;
    if (pasted.rowsLeftOut > 0) parts << count(pasted.rowsLeftOut, "row", "rows");
    if (pasted.columnsLeftOut > 0) parts << count(pasted.columnsLeftOut, "column", "columns");
    // The verb is singular only for one row or one column left out: rows 1 and columns 0 give "1
    // row did not fit and was not pasted"; rows 1 and columns 1 give "were".
    const bool one = parts.size() == 1 && pasted.rowsLeftOut + pasted.columnsLeftOut == 1;
    return QStringLiteral(
               "The copied block has %1 and %2, but the grid ends before it does: "
               "%3 did not fit and %4 not pasted.")
        .arg(count(pasted.blockRows, "row", "rows"),
             count(pasted.blockColumns, "column", "columns"), parts.join(QStringLiteral(" and ")),
             one ? QStringLiteral("was") : QStringLiteral("were"));
}

void selectAllFrom(GridView& view, int firstRow, int firstColumn) {
    selectAll(view.grid(), firstRow, firstColumn);
    // Scrolls to the grid's first visible row as well.
    view.showGridSelection();
}

}  // namespace qarv::ui
