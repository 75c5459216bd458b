// Undo and redo of sheet edits: every kind of edit the windows record comes
// back byte for byte; typing into one cell is one step; whether the sheet
// differs from its last saved state; and the limits that keep the history's
// memory bounded.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sheet/analysis_sheet.h"
#include "sheet/edit_history.h"
#include "sheet/grid_editing.h"

namespace qarv {
namespace {

// A laid-out sheet with a few analyses, one coloured cell and an odd
// alignment, so that a restore that forgot anything shows.
AnalysisSheet filledSheet() {
    // Fills rows 1 to 6 with a label in column 1 and numbers in columns 2 to 9, so that every edit
    // case below finds text to change or move.
    AnalysisSheet sheet;
    sheet.capCell();
    for (int r = 1; r <= 6; ++r) {
        sheet.setText(r, 1, "S" + std::to_string(r));
        for (int c = 2; c <= 9; ++c) sheet.setText(r, c, std::to_string(r * 10 + c));
    }
    // A text with characters beyond ASCII, far out in column 27, so a restore has to carry
    // multibyte text and cells well away from the edited area.
    sheet.setText(3, 27, "Příbram-łα");
    // The alignment is set at (4,4) and the current cell is then moved away. The selection ends up
    // spanning rows 2 to 5 and columns 3 to 6, which is the area the Delete and PasteOverARegion
    // cases record over.
    sheet.setCurrentCell({4, 4});
    sheet.setCurrentAlignment(CellAlignment::Left);
    sheet.setCurrentCell({2, 3});
    sheet.setSelectionCorner({5, 6});
    return sheet;
}

struct EditCase {
    const char* name;
    bool whole;  // recorded over the whole sheet
    // Used only when whole is false; otherwise record is given no region.
    Region area;
    // Runs inside record, so the history can see the sheet before and after it.
    std::function<void(AnalysisSheet&)> change;
};

class UndoRedo : public ::testing::TestWithParam<EditCase> {};

// For each edit kind: record it, then undo and redo twice over. Each time the whole sheet and the
// current cell must match what was seen before or after.
TEST_P(UndoRedo, RestoresTheSheetBeforeAndAfterByteForByte) {
    const EditCase& edit = GetParam();
    AnalysisSheet sheet = filledSheet();
    const TextGrid::Snapshot before = sheet.wholeSnapshot();
    const CellPos currentBefore = sheet.currentCell();
    EditHistory history;
    const std::optional<Region> area = edit.whole ? std::nullopt : std::optional<Region>(edit.area);
    ASSERT_TRUE(history.record(sheet, area, [&] { edit.change(sheet); }));
    const TextGrid::Snapshot after = sheet.wholeSnapshot();
    // Guards against a case that changes nothing, which would make every check below pass
    // trivially.
    ASSERT_NE(before, after);
    EXPECT_TRUE(history.isModified());

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history.undo(sheet));
        EXPECT_EQ(sheet.wholeSnapshot(), before);
        EXPECT_EQ(sheet.currentCell(), currentBefore);
        EXPECT_FALSE(history.isModified());
        // With the single step undone, nothing is left, so a further undo reports false; the same
        // holds for redo at the end of the round.
        EXPECT_FALSE(history.undo(sheet));
        ASSERT_TRUE(history.redo(sheet));
        EXPECT_EQ(sheet.wholeSnapshot(), after);
        EXPECT_TRUE(history.isModified());
        EXPECT_FALSE(history.redo(sheet));
    }
}

// The last argument turns each case's name into its test name suffix. The names are written as
// plain identifiers, as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    EveryEditKind, UndoRedo,
    ::testing::Values(
        EditCase{"Typing",
                 false,
                 {2, 3, 2, 3},
                 [](AnalysisSheet& s) { typeCharacter(s, '7', EnterMove::NextColumn); }},
        EditCase{"Backspace",
                 false,
                 {2, 3, 2, 3},
                 [](AnalysisSheet& s) { typeCharacter(s, 8, EnterMove::NextColumn); }},
        EditCase{"Delete", false, {2, 3, 5, 6}, [](AnalysisSheet& s) { emptySelection(s); }},
        EditCase{"PasteOverARegion",
                 false,
                 {2, 3, 5, 6},
                 [](AnalysisSheet& s) { pasteText(s, "a\tb\r\nc\td\r\n"); }},
        EditCase{"PasteIntoOneCell",
                 false,
                 {7, 1, 200, 60},
                 [](AnalysisSheet& s) {
                     // Starting the paste from a single cell at (7,1) lets the block spread right
                     // and down. The recorded area reaches row 200 and column 60 to cover wherever
                     // it lands.
                     s.setCurrentCell({7, 1});
                     pasteText(s, "X\t1\t2\nY\t3\t4\n");
                 }},
        EditCase{"ClearAll", true, {}, [](AnalysisSheet& s) { clearAll(s); }},
        EditCase{"InsertRow", true, {}, [](AnalysisSheet& s) { insertRowAtCurrent(s); }},
        EditCase{"RemoveRow", true, {}, [](AnalysisSheet& s) { removeCurrentRow(s); }},
        EditCase{"LoadOverTheSheet",
                 true,
                 {},
                 [](AnalysisSheet& s) {
                     s.capCell();
                     s.selectDataArea();
                     s.setClip(s.selection(), "Kim-4\t0.1\t15.42");
                 }},
        EditCase{"WorkbookShape",
                 true,
                 {},
                 [](AnalysisSheet& s) {
                     // Changing the sheet's size can only be undone by a step recorded over the
                     // whole sheet.
                     s.setColumnCount(60);
                     s.setRowCount(200);
                 }}),
    [](const ::testing::TestParamInfo<EditCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(EditHistory, AChangeThatChangesNothingIsNotAStep) {
    AnalysisSheet sheet = filledSheet();
    EditHistory history;
    // Neither an empty change nor a move of the selection corner alters the snapshot, so record
    // returns false and no step is kept.
    EXPECT_FALSE(history.record(sheet, Region{1, 1, 3, 3}, [] {}));
    EXPECT_FALSE(history.record(sheet, std::nullopt, [&] { sheet.setSelectionCorner({9, 9}); }));
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.isModified());
}

TEST(EditHistory, KeystrokesIntoOneCellAreOneStepUntilTypingEnds) {
    AnalysisSheet sheet = filledSheet();
    sheet.setCurrentCell({8, 2});
    EditHistory history;
    for (char32_t c : {U'1', U'.', U'5'})
        history.recordTyping(sheet, [&] { typeCharacter(sheet, c, EnterMove::NextColumn); });
    EXPECT_EQ(sheet.text(8, 2), "1.5");
    EXPECT_EQ(history.stepCount(), 1u);
    history.endTyping();
    history.recordTyping(sheet, [&] { typeCharacter(sheet, '3', EnterMove::NextColumn); });
    EXPECT_EQ(history.stepCount(), 2u);
    history.undo(sheet);
    EXPECT_EQ(sheet.text(8, 2), "1.5");
    history.undo(sheet);
    // Row 8 was blank in filledSheet, so undoing both steps empties (8,2) and brings the sheet
    // back to its starting state.
    EXPECT_EQ(sheet.text(8, 2), "");
    EXPECT_FALSE(history.isModified());
}

TEST(EditHistory, TypingThatIsErasedAgainLeavesTheSheetUnchanged) {
    AnalysisSheet sheet = filledSheet();
    sheet.setCurrentCell({8, 2});
    EditHistory history;
    history.recordTyping(sheet, [&] { typeCharacter(sheet, '4', EnterMove::NextColumn); });
    EXPECT_TRUE(history.isModified());
    // The backspace removes the '4', and the merged typing step now changes nothing, so it is
    // dropped entirely.
    history.recordTyping(sheet, [&] { typeCharacter(sheet, 8, EnterMove::NextColumn); });
    EXPECT_FALSE(history.isModified());
    EXPECT_FALSE(history.canUndo());
}

TEST(EditHistory, TheSavedStateIsKnownAcrossUndoRedoAndNewEdits) {
    AnalysisSheet sheet = filledSheet();
    EditHistory history;
    const auto edit = [&](const char* text) {
        history.record(sheet, Region{1, 1, 1, 1}, [&] { sheet.setText(1, 1, text); });
    };
    edit("a");
    history.markClean();  // saved with "a"
    EXPECT_FALSE(history.isModified());
    edit("b");
    EXPECT_TRUE(history.isModified());
    history.undo(sheet);
    EXPECT_FALSE(history.isModified());
    history.undo(sheet);
    EXPECT_TRUE(history.isModified());
    history.redo(sheet);
    EXPECT_FALSE(history.isModified());
    // A new edit where "b" was: the saved state stays reachable by undo.
    edit("c");
    EXPECT_TRUE(history.isModified());
    history.undo(sheet);
    EXPECT_FALSE(history.isModified());
    // Undone past the saved state, then a different edit: the saved state
    // can no longer be reached, so the sheet counts as changed for good.
    history.undo(sheet);
    edit("d");
    history.undo(sheet);
    // Trace: "a" is saved, then "b", "c" and "d" are each written over it. Undoing back past "a"
    // to "S1" and writing "d" drops "a" from the history. After undoing "d", the cell reads "S1",
    // but the saved state cannot be reached any more.
    EXPECT_EQ(sheet.text(1, 1), "S1");
    EXPECT_TRUE(history.isModified());
}

TEST(EditHistory, OldestStepsGoFirstWhenTheLimitsAreReached) {
    AnalysisSheet sheet = filledSheet();
    // At most 3 steps. The 64 MiB byte budget is far more than these one-cell steps need, so only
    // the step count binds.
    EditHistory history(EditHistory::Limits{3, std::size_t{64} << 20});
    for (int i = 0; i < 5; ++i) {
        history.record(sheet, Region{1, 1, 1, 1}, [&] { sheet.setText(1, 1, std::to_string(i)); });
    }
    EXPECT_EQ(history.stepCount(), 3u);
    int undone = 0;
    while (history.undo(sheet)) ++undone;
    EXPECT_EQ(undone, 3);
    // Edits write 0 to 4; only the last three steps (1→2, 2→3, 3→4) are kept, so undoing all of
    // them stops at "1".
    EXPECT_EQ(sheet.text(1, 1), "1");
    // The state before the first edit is gone, so it is not "unchanged".
    EXPECT_TRUE(history.isModified());
}

TEST(EditHistory, MemoryStaysWithinItsBudgetForWholeSheetSteps) {
    AnalysisSheet sheet;
    sheet.capCell();
    // 200 × 60 cells of 7 characters come to 84,000 bytes of text, so whole-sheet steps soon fill
    // the 4 MiB budget.
    for (int r = 1; r <= 200; ++r)
        for (int c = 1; c <= 60; ++c) sheet.setText(r, c, "12.3456");
    const std::size_t budget = std::size_t{4} << 20;
    EditHistory history(EditHistory::Limits{1000, budget});
    for (int i = 0; i < 40; ++i) {
        history.record(sheet, std::nullopt, [&] { sheet.setText(1, 1, std::to_string(i)); });
        // Older steps are dropped as needed, so the total never passes the budget after any
        // record.
        EXPECT_LE(history.bytes(), budget);
    }
    // More than one step shows the budget is not cut to a single step; fewer than 40 shows old
    // steps were dropped.
    EXPECT_GT(history.stepCount(), 1u);
    EXPECT_LT(history.stepCount(), 40u);
    // What is kept still undoes exactly.
    history.undo(sheet);
    // The last edit wrote "39", and undoing it brings back the previous edit's "38".
    EXPECT_EQ(sheet.text(1, 1), "38");
}

}  // namespace
}  // namespace qarv
