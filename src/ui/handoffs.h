#pragma once
// Handing files to other programs: diagram templates to the diagram viewer,
// workbooks to a spreadsheet program, the help to its viewer or a web
// browser. Where the hand-off cannot be done, the user is told what was
// meant to open and where it is (texts in handoff_texts.h).

#include <QString>
#include <QStringList>

#include "ui/app_context.h"
#include "ui/handoff_texts.h"

class QWidget;

namespace qarv::ui {

inline const QString kGrapherProgram = QStringLiteral("qarvelion-grapher");

// A text of the table with its %1, %2 ... filled in.
QString handoffText(const HandoffText& text, const QStringList& fills = {});

// Shows a message of the table, filled in, with the program title.
void tellUser(AppContext& context, QWidget* parent, const HandoffText& text,
              const QStringList& fills = {});

// The template of that bare name: in the working folder, else in the
// templates folder of the application folder. Empty when it is in neither.
QString findDiagramTemplate(const QString& name, const QString& applicationFolder);

// The templates folder of the application folder.
QString installedTemplatesFolder(const QString& applicationFolder);

// Shows a template in the program's diagram viewer, started in the working
// folder where the calculation run writes the data files the template
// plots; failing that, through the desktop; failing that too, says so.
void showDiagramTemplate(AppContext& context, QWidget* parent, const QString& templatePath);

// Opens a workbook through the desktop; where the desktop has no program for
// its type, shows `withoutProgram` filled with the workbook's full path and
// its extension instead.
void openInSpreadsheetProgram(AppContext& context, QWidget* parent, const QString& path,
                              const HandoffText& withoutProgram);

// The folders where the help pages may be, in the order they are looked
// for: installed beside the application folder, then in a build tree.
QStringList helpPageFolders(const QString& applicationFolder);

// Help: the help file in its viewer; without one, the help pages in the web
// browser; without a browser, where the pages are; without any help, that
// none was found.
void showHelp(AppContext& context, QWidget* parent);

}  // namespace qarv::ui
