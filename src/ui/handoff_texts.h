#pragma once
// What the program tells the user when it hands something to another
// program (the diagram viewer, a spreadsheet program, the help viewer or a
// web browser, the e-mail program) and the hand-off cannot be done as
// asked, and the status text that ends a send to the results workbook.
//
// One table, read by the windows, the help pages and the tests. It is plain
// C++ so that the help pages can be made from it. %1, %2 ... stand for the
// names the windows fill in; `fills` says what each stands for.

#include <string_view>

namespace qarv::ui {

struct HandoffText {
    std::string_view text;    // with %1, %2 ... for the names filled in
    std::string_view fills;   // what %1, %2 ... stand for, separated by '|'
    std::string_view remedy;  // why it is said, and what to do
    bool statusBar = false;   // shown in the status bar, not in a message
};

namespace handoff {

inline constexpr HandoffText kTemplateMissing{
    "The diagram template %1 was not found: it is neither in the working folder %2 nor in the "
    "program's templates folder %3.",
    "template|working folder|templates folder",
    "A Graph menu item looks for its template in the working folder first, then among the "
    "templates installed with the program. Reinstall Qarvelion to bring the installed templates "
    "back."};

inline constexpr HandoffText kViewerNotStarted{
    "The diagram template %1 could not be shown: the diagram viewer %2 could not be started, and "
    "no other program on this desktop opens .grf files.",
    "template|diagram viewer",
    "The diagram viewer qarvelion-grapher is installed beside the program; reinstall Qarvelion to "
    "bring it back."};

inline constexpr HandoffText kResultsWorkbookWithoutProgram{
    "The results workbook was written to %1.\n\nNo program on this desktop opens .xlsx "
    "workbooks; the file can be opened with any spreadsheet program.",
    "workbook",
    "Open the file named in the message with a spreadsheet program, or install one. The file is "
    "a copy: the results workbook Output.xlsx of the application folder stays as it was."};

inline constexpr HandoffText kResultsWorkbookMissing{
    "The results workbook %1 could not be opened when the results window was made, so there is "
    "nothing to show.",
    "workbook",
    "The results workbook Output.xlsx of the application folder is missing or damaged; reinstall "
    "Qarvelion to bring it back."};

inline constexpr HandoffText kEntryWorkbookWithoutProgram{
    "The workbook to edit is %1.\n\nNo program on this desktop opens %2 workbooks; the file can "
    "be opened with any spreadsheet program.",
    "workbook|.xls or .xlsx",
    "Open the file named in the message with a spreadsheet program, or install one."};

inline constexpr HandoffText kEntryWorkbookMissing{
    "The workbook %1 is missing, so there is nothing to edit.", "workbook",
    "DuVaruri.xls and DuVaruri.xlsx are installed in the application folder; reinstall "
    "Qarvelion to bring them back."};

inline constexpr HandoffText kHelpPagesWithoutBrowser{
    "No program on this desktop shows the help: there is no viewer for the help file "
    "qarvelion.chm and no web browser.\n\nThe help pages are in the folder %1; open index.html "
    "there with any web browser.",
    "folder", "Install a viewer for .chm files (such as xchm) or a web browser."};

inline constexpr HandoffText kHelpFileWithoutViewer{
    "No program on this desktop opens the help file %1; install a viewer for .chm files (such as "
    "xchm). The help pages for a web browser are not in %2.",
    "help file|folders",
    "Install a viewer for .chm files such as xchm, or the help pages (the package installs them "
    "in /usr/share/doc/qarvelion/html)."};

inline constexpr HandoffText kNoHelp{
    "No help was found: the help file %1 is missing, and the help pages are not in %2.",
    "help file|folders", "Reinstall Qarvelion to bring the help back."};

inline constexpr HandoffText kNoMailProgram{
    "No e-mail program is set up on this desktop. Please write to %1 with the subject \"%2\".",
    "address|subject", "Write from any e-mail program, or set one up for mailto: addresses."};

inline constexpr HandoffText kRowsSent{
    "%1 rows of results sent to the workbook Output.xlsx; Open Excel File (Output.xlsx) shows "
    "them",
    "number",
    "The end of Send Results to Excel (Output.xlsx). The workbook is kept by the program; Open "
    "Excel File (Output.xlsx) writes it into a file for a spreadsheet program.",
    true};

inline constexpr HandoffText kOneRowSent{
    "1 row of results sent to the workbook Output.xlsx; Open Excel File (Output.xlsx) shows it", "",
    "As above, for a table with one row of results.", true};

inline constexpr HandoffText kNothingSent{
    "Nothing sent: the results workbook %1 could not be opened", "workbook",
    "The results workbook Output.xlsx of the application folder is missing or damaged; reinstall "
    "Qarvelion to bring it back.",
    true};

// Every text, in the order the help pages list them.
inline constexpr const HandoffText* kAll[] = {
    &kTemplateMissing,
    &kViewerNotStarted,
    &kResultsWorkbookWithoutProgram,
    &kResultsWorkbookMissing,
    &kEntryWorkbookWithoutProgram,
    &kEntryWorkbookMissing,
    &kHelpPagesWithoutBrowser,
    &kHelpFileWithoutViewer,
    &kNoHelp,
    &kNoMailProgram,
    &kRowsSent,
    &kOneRowSent,
    &kNothingSent,
};

}  // namespace handoff
}  // namespace qarv::ui
