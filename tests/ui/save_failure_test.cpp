// Saving without loss: when a file cannot be written (a full disk, no
// rights, a missing folder, a failing rename) the file already on disk stays
// byte for byte as it was, no temporary file is left beside it, and the user
// is told, whether the command came from the menu or the toolbar.

#include <sys/mount.h>
#include <unistd.h>

#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "file_write_faults.h"
#include "spreadsheet/workbook_file.h"
#include "ui/data_entry_window.h"
#include "ui/results_window.h"
#include "ui_fakes.h"
#include "window_test_base.h"

namespace fs = std::filesystem;

namespace {

const std::string kOldFile = "\"old analysis\tkept\"\r\n";

// A tmpfs of a few pages mounted for the test's lifetime, or the reason why
// none could be (not root, no mount rights in this container).
class SmallDisk {
  public:
    // Creates the mount point even when no mount follows, so the path always exists. The mount is
    // tried only for an effective root user, with a 64 KiB size limit. Any failure leaves mounted_
    // false and puts the reason in why_; errno is read straight after mount so nothing can
    // overwrite it first.
    explicit SmallDisk(const fs::path& where) : path_(where) {
        fs::create_directories(path_);
        if (::geteuid() != 0) {
            why_ = "mounting a small tmpfs needs root";
        } else if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why_ = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    // Unmounts only what this object mounted. MNT_DETACH makes the unmount lazy, so it still goes
    // ahead if something under the mount is still open.
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    // Copies are deleted so that only one object ever unmounts the path.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Writes a filler file until the disk refuses more bytes.
    void fill() const {
        std::FILE* filler = std::fopen((path_ / "filler").c_str(), "wb");
        // If the filler cannot be created, the disk is left as it was and nothing reports it.
        if (filler == nullptr) return;
        const std::string block(512, 'x');
        // Each 512-byte block is flushed at once, so a lack of space shows up at the block where
        // it happens rather than staying hidden in the stdio buffer. The loop ends on the first
        // short write or failed flush.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        // Whatever bytes fit stay in the filler, so the disk is left with no free space for the
        // save that follows.
        std::fclose(filler);
    }

  private:
    fs::path path_;
    // Set only after a successful mount, and it decides whether the destructor unmounts.
    bool mounted_ = false;
    std::string why_;
};

}  // namespace

// Each test starts from init's sheet, and any save it triggers has a different content from
// kOldFile.
class SaveFailureTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    // Runs before each test function: a new file whose cell (1,1) is changed, so a save that got
    // through would replace kOldFile's bytes.
    void init() {
        openWindowOnNewFile();
        window_->sheet().setText(1, 1, "new analysis");
    }

    void failedSaveAsKeepsTheOldFileAndSaysWhy_data();
    void failedSaveAsKeepsTheOldFileAndSaysWhy();
    void saveAsIntoAMissingFolder();
    void saveAsOntoAFullDisk();
    void saveAsThatWorksShowsNothing();
    void newFileWhoseTemplateCannotBeWritten();
    void workbookCopyThatCannotBeWritten();

  private:
    // Both routes to Save As are driven, toolbar button 3 or the mnuSaveAs action, so the tests
    // can demand the same outcome from each.
    void press(bool fromToolbar) {
        if (fromToolbar) {
            window_->pressToolbarButton(3);
        } else {
            window_->menuAction(QStringLiteral("mnuSaveAs"))->trigger();
        }
    }
};

void SaveFailureTest::failedSaveAsKeepsTheOldFileAndSaysWhy_data() {
    QTest::addColumn<bool>("fromToolbar");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    // The step and the error code travel as ints because they are data columns. The expected
    // reason comes from std::make_error_code(code).message(), so it matches the system's wording
    // for that errno on the machine the test runs on.
    const auto row = [](const char* name, bool toolbar, FileWriteStep step, std::errc code,
                        const char* message) {
        QTest::newRow(name) << toolbar << static_cast<int>(step) << static_cast<int>(code)
                            << QString::fromLatin1(message)
                            << QString::fromStdString(std::make_error_code(code).message());
    };
    // Five faults for each route, ten rows in all: failures at create, write, finish and replace.
    for (const bool toolbar : {false, true}) {
        const std::string from = toolbar ? "toolbar, " : "menu, ";
        row((from + "disk full while writing").c_str(), toolbar, FileWriteStep::Write,
            std::errc::no_space_on_device, "Disk full");
        row((from + "disk full at the end").c_str(), toolbar, FileWriteStep::Finish,
            std::errc::no_space_on_device, "Disk full");
        row((from + "no rights in the folder").c_str(), toolbar, FileWriteStep::Create,
            std::errc::permission_denied, "Path/File access error");
        row((from + "read-only disk").c_str(), toolbar, FileWriteStep::Create,
            std::errc::read_only_file_system, "Path/File access error");
        row((from + "rename fails").c_str(), toolbar, FileWriteStep::Replace, std::errc::io_error,
            "Device I/O error");
    }
}

void SaveFailureTest::failedSaveAsKeepsTheOldFileAndSaysWhy() {
    QFETCH(bool, fromToolbar);
    QFETCH(int, step);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    const fs::path target = folder_->path() / "analyses.dor";
    const QString panelBefore = window_->filePanelText();
    writeFile(target, kOldFile);
    // Counted after the old file is written, so the count includes it. Finding the same count
    // afterwards means no temporary file was left beside it.
    const std::size_t before = entriesIn(folder_->path());
    desk_->dialogs.answers.push_back(QString::fromStdString(target.string()));

    // The fault is armed only for a file named analyses.dor at the given step. hits() equal to 1
    // shows the save really reached that step and failed there once.
    InjectedWriteFault fault(static_cast<FileWriteStep>(step), static_cast<std::errc>(code),
                             "analyses.dor");
    press(fromToolbar);

    QCOMPARE(fault.hits(), 1);
    QCOMPARE(readFile(target), kOldFile);
    QCOMPARE(entriesIn(folder_->path()), before);  // no temporary file left
    // Exactly one message, whichever way the command came, naming the file
    // and the system's reason.
    QCOMPARE(desk_->messages.texts(),
             QStringList{message + QStringLiteral("\n\n\"%1\" could not be saved: %2.")
                                       .arg(QString::fromStdString(target.string()), reason)});
    // The status bar does not name a file that was not saved.
    QCOMPARE(window_->filePanelText(), panelBefore);
    // The message box carries the application's title whichever step failed.
    QCOMPARE(desk_->messages.shown[0].title, QStringLiteral("Qarvelion"));
    QCOMPARE(window_->screenTitle(), QStringLiteral("Save As"));
    // The sheet still holds what could not be saved.
    QCOMPARE(window_->sheet().text(1, 1), std::string("new analysis"));
}

// A real failure with nothing injected: the folder "gone" was never created, so the dialog's path
// cannot be opened.
void SaveFailureTest::saveAsIntoAMissingFolder() {
    const QString path = folder_->file(QStringLiteral("gone/analyses.dor"));
    desk_->dialogs.answers.push_back(path);
    press(false);
    QCOMPARE(desk_->messages.texts(),
             QStringList{QStringLiteral("Path not found\n\n\"%1\" could not be saved: "
                                        "No such file or directory.")
                             .arg(path)});
    // Saving must not create the missing folder on its way to failing.
    QVERIFY(!fs::exists(folder_->path() / "gone"));
}

void SaveFailureTest::saveAsOntoAFullDisk() {
    SmallDisk disk(folder_->path() / "small-disk");
    // Without root or mount rights the test is skipped with the reason, not failed.
    if (!disk.mounted()) {
        const QByteArray why = ("no real full disk here (" + disk.why() +
                                "); the injected full disk above covers the same path")
                                   .c_str();
        QSKIP(why.constData());
    }
    const fs::path target = folder_->path() / "small-disk" / "analyses.dor";
    writeFile(target, kOldFile);
    // Filled after the old file is written, so that file exists and no space is left for a new
    // one.
    disk.fill();
    // A sheet whose file is far larger than what is left on the disk.
    for (int r = 1; r <= 200; ++r) window_->sheet().setText(r, 2, std::string(300, 'A'));

    // Messages are cleared and one dialog answer is queued for each press, so each route is judged
    // on its own single message.
    for (const bool fromToolbar : {false, true}) {
        desk_->messages.shown.clear();
        desk_->dialogs.answers.push_back(QString::fromStdString(target.string()));
        press(fromToolbar);
        QCOMPARE(readFile(target), kOldFile);
        QCOMPARE(desk_->messages.texts().size(), 1);
        QVERIFY(desk_->messages.texts()[0].startsWith(
            QStringLiteral("Disk full\n\n\"%1\"").arg(QString::fromStdString(target.string()))));
        // Two entries are the old file and the filler, so a third entry would be a leftover
        // temporary file.
        QCOMPARE(entriesIn(target.parent_path()), std::size_t{2});  // the file and the filler
    }
}

void SaveFailureTest::saveAsThatWorksShowsNothing() {
    const fs::path target = folder_->path() / "analyses.dor";
    writeFile(target, kOldFile);
    // The permissions are set to owner read/write and group read, a mode that differs from a
    // typical default, so the comparison below shows the save carried them over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    desk_->dialogs.answers.push_back(QString::fromStdString(target.string()));
    press(false);
    QVERIFY(desk_->messages.shown.empty());
    // rfind(..., 0) == 0 tests for a prefix: the file now starts with the new cell, quoted and
    // followed by a tab.
    QVERIFY(readFile(target).rfind("\"new analysis\t", 0) == 0);
    // The replaced file keeps the permissions the user gave it.
    QCOMPARE(fs::status(target).permissions(),
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Toolbar button 1 makes a new file, and that writes the template dor.tem. The full disk is
// injected at the write step for that name only.
void SaveFailureTest::newFileWhoseTemplateCannotBeWritten() {
    const fs::path templ = folder_->path() / "dor.tem";
    writeFile(templ, kOldFile);
    InjectedWriteFault fault(FileWriteStep::Write, std::errc::no_space_on_device, "dor.tem");
    window_->pressToolbarButton(1);
    QCOMPARE(fault.hits(), 1);
    QCOMPARE(readFile(templ), kOldFile);
    // For the template the wording is "could not be written", and the file is named as given, not
    // by a full path.
    QCOMPARE(desk_->messages.texts(),
             QStringList{QStringLiteral(
                 "Disk full\n\n\"dor.tem\" could not be written: No space left on device.")});
    // The new sheet is there all the same.
    QCOMPARE(window_->sheet().text(1, 1), std::string());
    // Compared exactly, with the two spaces as they stand.
    QCOMPARE(window_->screenTitle(), QStringLiteral("New  File"));
}

// A one-sheet Output.xlsx stands in the application folder. writeXlsxFile returning 0 is taken as
// success, and its bytes are recorded so they can be compared after the failed copy.
void SaveFailureTest::workbookCopyThatCannotBeWritten() {
    test::TempDir application;
    Workbook output;
    output.addSheet("Sheet1");
    QCOMPARE(writeXlsxFile(output, application.path() / "Output.xlsx"), 0);
    const std::string installed = readFile(application.path() / "Output.xlsx");
    desk_->context.applicationFolder = QString::fromStdString(application.path().string());
    ResultsWindow results(desk_->context);
    results.pressToolbarButton(9);

    // Armed only after button 9 has been pressed, so only the press of button 10 meets the failure
    // at the finish step.
    InjectedWriteFault fault(FileWriteStep::Finish, std::errc::no_space_on_device, "Output.xlsx");
    results.pressToolbarButton(10);
    QCOMPARE(fault.hits(), 1);
    QCOMPARE(desk_->messages.texts(), QStringList{QStringLiteral("Disk full")});
    // No request reaches the desktop shell, so no file is handed on to be opened.
    QVERIFY(desk_->shell.requests.empty());  // nothing half-written is shown
    QCOMPARE(readFile(application.path() / "Output.xlsx"), installed);
}

QTEST_MAIN(SaveFailureTest)
#include "save_failure_test.moc"
