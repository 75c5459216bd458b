#pragma once
// The clipboard and selection commands as both windows run them on their
// grid: the cells change in the grid model, the view is told, and a
// clipboard that cannot be opened leaves its run-time error pending.

#include <QString>
#include <optional>

#include "sheet/grid_editing.h"
#include "ui/app_context.h"

namespace qarv::ui {

class GridView;

void copySelection(GridView& view, AppContext& context);
void cutSelection(GridView& view, AppContext& context);
void deleteSelection(GridView& view);
// What landed, or nothing when the clipboard could not be read or was empty.
std::optional<PasteResult> pasteClipboard(GridView& view, AppContext& context);
// What the user is told when a pasted block did not fit in the grid; empty
// when all of it went in.
QString pasteLeftOutMessage(const PasteResult& pasted);
// Select All from (firstRow, firstColumn) to the grid's last cell.
void selectAllFrom(GridView& view, int firstRow, int firstColumn);

}  // namespace qarv::ui
