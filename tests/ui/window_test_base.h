#pragma once
// What most window tests start from: a fresh working folder, every platform
// service faked, and a data-entry window over them. A test class derives
// from it, and each test function gets a window of its own, opened by the
// init() below and closed by the cleanup(). A class that needs more set-up
// declares its own init() (which opens the window itself), and its own
// cleanup() (which closes it) only where it has more to undo. Every window
// test lists this header among its sources, for the meta-object compiler.

#include <QObject>
#include <QTest>
#include <memory>

#include "test_config.h"
#include "ui/data_entry_window.h"
#include "ui/grid_view.h"
#include "ui/text_grid_model.h"
#include "ui_fakes.h"

namespace qarv::test {

class DataEntryWindowTest : public QObject {
    Q_OBJECT

  protected slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

  protected:
    // applicationFolder: where the window looks for its fixed files (help,
    // templates); empty keeps the fakes' folder.
    void openWindow(const QString& applicationFolder = {}) {
        folder_ = std::make_unique<InTempFolder>();
        desk_ = std::make_unique<FakeDesktop>();
        if (!applicationFolder.isEmpty()) desk_->context.applicationFolder = applicationFolder;
        window_ = std::make_unique<ui::DataEntryWindow>(desk_->context);
    }
    // A fresh application folder of the test's own, where the window looks
    // for its help file and templates; closeWindow() removes it.
    void makeApplicationFolder() { application_ = std::make_unique<TempDir>(); }
    QString applicationFolder() const {
        return QString::fromStdString(application_->path().string());
    }
    // openWindow() over a fresh application folder that holds a help file.
    void openWindowWithHelpFile() {
        makeApplicationFolder();
        writeFile(application_->path() / "qarvelion.chm", "help");
        openWindow(applicationFolder());
    }
    // openWindow() with a new file in it, at the given size where one is given
    // (before the new file is laid out).
    void openWindowOnNewFile(QSize size = {}) {
        openWindow();
        if (size.isValid()) window_->resize(size);
        window_->newFile();
    }
    // Shows the window and waits until it is on screen, for the tests that
    // click or type into it; false where it never appears.
    [[nodiscard]] bool showWindow() {
        window_->show();
        return QTest::qWaitForWindowExposed(window_.get());
    }
    void closeWindow() {
        window_.reset();
        desk_.reset();
        folder_.reset();
        application_.reset();
    }

    std::unique_ptr<InTempFolder> folder_;
    std::unique_ptr<FakeDesktop> desk_;
    std::unique_ptr<ui::DataEntryWindow> window_;
    std::unique_ptr<TempDir> application_;
};

// Open File as the user gives it, the file dialog answered with `path`.
inline void openFile(FakeDesktop& desk, ui::DataEntryWindow& window, const QString& path) {
    desk.dialogs.answers.push_back(path);
    window.menuAction(QStringLiteral("mnuOpenFile"))->trigger();
}

// Where a click on the cell lands in the view.
inline QPoint centreOf(ui::GridView* view, CellPos cell) {
    return view->visualRect(view->gridModel()->indexOf(cell)).center();
}

inline QString cellText(const TextGrid& grid, int r, int c) {
    return QString::fromStdString(grid.text(r, c));
}

// The example sheet that ships with the program: twelve oxide analyses in
// sheet rows 1 to 12.
inline const QString kExample = QStringLiteral(QARVELION_EXAMPLES_DIR "/example.dor");

}  // namespace qarv::test

// Window tests name the program's classes, the fakes they build windows
// over and the shared test helpers without qualification.
using namespace qarv;
using namespace qarv::ui;
using namespace qarv::test;
