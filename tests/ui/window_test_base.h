#pragma once
// What most window tests start from: a fresh working folder, every platform
// service faked, and a data-entry window over them. A test class derives
// from it, calls openWindow() in its init() and closeWindow() in its
// cleanup(), so that each test function gets a window of its own.

#include <QObject>
#include <memory>

#include "ui/data_entry_window.h"
#include "ui_fakes.h"

namespace qarv::test {

class DataEntryWindowTest : public QObject {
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

}  // namespace qarv::test
