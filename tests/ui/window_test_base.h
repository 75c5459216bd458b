#pragma once
// What most window tests start from: a fresh working folder, every platform
// service faked, and a data-entry window over them. A test class derives
// from it, and each test function gets a window of its own: opened by the
// init() below and closed by its cleanup(), or by the class's own init() and
// cleanup() where it needs more set-up (they call openWindow() and
// closeWindow() themselves). Every window test lists this header among its
// sources, for the meta-object compiler.

#include <QObject>
#include <memory>

#include "test_config.h"
#include "ui/data_entry_window.h"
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
    void closeWindow() {
        window_.reset();
        desk_.reset();
        folder_.reset();
    }

    std::unique_ptr<InTempFolder> folder_;
    std::unique_ptr<FakeDesktop> desk_;
    std::unique_ptr<ui::DataEntryWindow> window_;
};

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
