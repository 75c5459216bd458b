#pragma once
// The platform services the windows use, behind small interfaces so that
// tests see every dialog, clipboard use, shell request and message.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qarv::ui {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // The chosen full path, or an empty text when the user cancelled. The
    // filter is in the program's form "Description |*.ext".
    virtual QString openFile(QWidget* parent, const QString& filter, const QString& proposed) = 0;
    virtual QString saveFile(QWidget* parent, const QString& filter, const QString& proposed) = 0;
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Each returns false (or nothing) when the clipboard cannot be opened.
    virtual bool clear() = 0;
    virtual bool setText(const QString& text) = 0;
    virtual std::optional<QString> text() = 0;
};

class Shell {
  public:
    virtual ~Shell() = default;
    // Opens a document (a file path, or a "mailto:" address) with the program
    // the desktop associates with it. Returns at once: false when the request
    // could not even be handed to the desktop.
    virtual bool open(const QString& target, const QString& verb) = 0;
    // Whether the desktop has a program for the document's type (a file's
    // type, or the scheme of an address such as "mailto:"). The answer is yes
    // where it cannot be told.
    virtual bool hasProgramFor(const QString& target) = 0;
};

// Starts the programs that come with this one (the diagram viewer).
class Programs {
  public:
    virtual ~Programs() = default;
    // Starts `program` (a full path) with the arguments as a process of its
    // own in `workingFolder` and returns at once: false when it could not be
    // started.
    virtual bool start(const QString& program, const QStringList& arguments,
                       const QString& workingFolder) = 0;
};

// The answer to "Save changes to ...?".
enum class SaveChoice { Save, Discard, Cancel };

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // A modal message with an OK button and no icon.
    virtual void show(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal question with the buttons Save, Discard and Cancel; closing it
    // is Cancel.
    virtual SaveChoice askSaveChanges(QWidget* parent, const QString& title,
                                      const QString& text) = 0;
    // A modal question with OK and Cancel: true for OK.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal one-line text field with OK and Cancel, holding `proposed` at
    // first: the text for OK, nothing for Cancel.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& label, const QString& proposed) = 0;
};

struct Platform {
    FileDialogs* dialogs;
    Clipboard* clipboard;
    Shell* shell;
    MessageBoxes* messages;
    Programs* programs;
};

// The real services: Qt's dialogs, the system clipboard, the desktop's
// "open" (xdg-open on Linux), Qt message boxes, detached processes.
Platform systemPlatform();

// "Spinel(*.dor) |*.dor" as a Qt file dialog filter.
QString qtFilter(const QString& filter);

}  // namespace qarv::ui
