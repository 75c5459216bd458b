// The run-time error messages of the two windows: the message each window
// shows for the error a toolbar command leaves pending, nothing for a
// command without error or a separator, the results window's menu commands,
// and the shell requests of Help and of the About window's E-mail button.

#include <QDate>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

#include "ui/about_window.h"
#include "ui/data_entry_window.h"
#include "ui/results_window.h"
#include "ui_fakes.h"
#include "window_test_base.h"

class ErrorMessagesTest : public qarv::test::DataEntryWindowTest {
    Q_OBJECT

  private slots:
    void init() {
        // The window is opened with a help file, which the help tests need.
        openWindowWithHelpFile();
        window_->newFile();
        // The results window is created here, so every test can press its toolbar too.
        results_ = window_->ensureResultsWindow();
    }

    void messageForThePendingError_data();
    void messageForThePendingError();
    void clipboardHeldByAnotherProgramShowsItsMessageOnce_data();
    void clipboardHeldByAnotherProgramShowsItsMessageOnce();
    void aCommandWithoutErrorShowsNothing_data();
    void aCommandWithoutErrorShowsNothing();
    void resultsMenuCommandsReportTheirErrors_data();
    void resultsMenuCommandsReportTheirErrors();
    void helpOpensTheHelpFile_data();
    void helpOpensTheHelpFile();
    void aboutWindowEmailAndCitation();

  private:
    ResultsWindow* results_ = nullptr;
};

// ---------------------------------------------------------------------------

void ErrorMessagesTest::messageForThePendingError_data() {
    QTest::addColumn<int>("number");
    // A null string means the window shows no message at all, which isNull below tells apart from
    // an expected text.
    QTest::addColumn<QString>("dataEntry");  // null: no message
    QTest::addColumn<QString>("results");

    const QString none;
    QTest::newRow("6 is known to the results window only") << 6 << none << "Overflow";
    QTest::newRow("13 is known to the data-entry window only") << 13 << "Type mismatch" << none;
    // Error 424 gives each window its own text, which differ only in the workbook named at the
    // end.
    QTest::newRow("424 names each window's workbook")
        << 424 << "Object required. Possibly [Output.Xls]"
        << "Object required. Possibly [Output.Xlsx]";
    QTest::newRow("7") << 7 << "Out of memory"
                       << "Out of memory";
    QTest::newRow("31001 shares the text of 7") << 31001 << "Out of memory"
                                                << "Out of memory";
    QTest::newRow("9") << 9 << "Subscript out of range"
                       << "Subscript out of range";
    QTest::newRow("18, spelled as the program spells it") << 18 << "User interrupt occured"
                                                          << "User interrupt occured";
    QTest::newRow("53") << 53 << "File not found"
                        << "File not found";
    QTest::newRow("75") << 75 << "Path/File access error"
                        << "Path/File access error";
    QTest::newRow("76") << 76 << "Path not found"
                        << "Path not found";
    QTest::newRow("321") << 321 << "Invalid file format"
                         << "Invalid file format";
    QTest::newRow("438") << 438 << "Object doesn't support this property or method"
                         << "Object doesn't support this property or method";
    QTest::newRow("521") << 521 << "Can't open clipboard"
                         << "Can't open clipboard";
    QTest::newRow("735") << 735 << "Can't save file to TEMP directory"
                         << "Can't save file to TEMP directory";
    QTest::newRow("62 has no text") << 62 << none << none;
    QTest::newRow("5 has no text") << 5 << none << none;
    QTest::newRow("32755 has no text") << 32755 << none << none;
}

void ErrorMessagesTest::messageForThePendingError() {
    QFETCH(int, number);
    QFETCH(QString, dataEntry);
    QFETCH(QString, results);

    // The clipboard read fails with the number and hands back nothing, so
    // Paste leaves exactly that error pending.
    desk_->clipboard.onRead = [this, number]() -> std::optional<QString> {
        desk_->context.pending.set(number);
        return QString();
    };

    // Toolbar button 9 is Paste in the data-entry window.
    window_->pressToolbarButton(9);
    const QStringList wantDataEntry = dataEntry.isNull() ? QStringList() : QStringList{dataEntry};
    QCOMPARE(desk_->messages.texts(), wantDataEntry);

    // The shown messages are cleared, so the results window's messages are counted on their own.
    desk_->messages.shown.clear();
    // Toolbar button 3 is Paste in the results window.
    results_->pressToolbarButton(3);
    const QStringList wantResults = results.isNull() ? QStringList() : QStringList{results};
    QCOMPARE(desk_->messages.texts(), wantResults);
    // Any message either window shows carries the same title.
    for (const auto& message : desk_->messages.shown)
        QCOMPARE(message.title, QStringLiteral("Qarvelion"));
}

void ErrorMessagesTest::clipboardHeldByAnotherProgramShowsItsMessageOnce_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("data-entry Paste") << "kkj";
    QTest::newRow("results Paste") << "Form10";
}

void ErrorMessagesTest::clipboardHeldByAnotherProgramShowsItsMessageOnce() {
    QFETCH(QString, window);
    desk_->clipboard.heldByOtherProgram = true;
    if (window == QLatin1String("kkj")) {
        window_->pressToolbarButton(9);
    } else {
        results_->pressToolbarButton(3);
    }
    // The failed clipboard open yields exactly one message box, never a second one for the same
    // failure.
    QCOMPARE(desk_->messages.shown.size(), std::size_t{1});
    QCOMPARE(desk_->messages.shown[0].title, QStringLiteral("Qarvelion"));
    QCOMPARE(desk_->messages.shown[0].text, QStringLiteral("Can't open clipboard"));
}

void ErrorMessagesTest::aCommandWithoutErrorShowsNothing_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("button");

    // Each right after a Paste that failed: the next command starts with no
    // error pending.
    QTest::newRow("data-entry Copy") << "kkj" << 8;
    // 8, 11 and 21 are Copy, Select All and Help in the data-entry window, and 6, 12, 14 and 19
    // are its separators.
    QTest::newRow("data-entry Select All") << "kkj" << 11;
    QTest::newRow("data-entry Help") << "kkj" << 21;
    for (int separator : {6, 12, 14, 19})
        QTest::addRow("data-entry separator %d", separator) << "kkj" << separator;
    // In the results window 2, 4 and 14 are Copy, Delete and Help, and 6, 8, 11 and 15 are
    // separators.
    QTest::newRow("results Copy") << "Form10" << 2;
    QTest::newRow("results Delete") << "Form10" << 4;
    QTest::newRow("results Help") << "Form10" << 14;
    for (int separator : {6, 8, 11, 15})
        QTest::addRow("results separator %d", separator) << "Form10" << separator;
}

void ErrorMessagesTest::aCommandWithoutErrorShowsNothing() {
    QFETCH(QString, window);
    QFETCH(int, button);
    const bool dataEntry = window == QLatin1String("kkj");

    // A Paste is made to fail first, which has to leave exactly one message.
    desk_->clipboard.heldByOtherProgram = true;
    if (dataEntry) {
        window_->pressToolbarButton(9);
    } else {
        results_->pressToolbarButton(3);
    }
    QCOMPARE(desk_->messages.shown.size(), std::size_t{1});
    // The clipboard works again and the list is emptied, so anything shown next comes from the
    // pressed button alone.
    desk_->clipboard.heldByOtherProgram = false;
    desk_->messages.shown.clear();

    if (dataEntry) {
        window_->pressToolbarButton(button);
    } else {
        results_->pressToolbarButton(button);
    }
    // A command or separator that raises nothing shows no message, so the earlier Paste error is
    // not reported again.
    QCOMPARE(desk_->messages.texts(), QStringList());
}

void ErrorMessagesTest::resultsMenuCommandsReportTheirErrors_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("Cut") << "mnuEditCut";
    QTest::newRow("Copy") << "mnuEditCopy";
    QTest::newRow("Paste") << "mnuEditPaste";
}

void ErrorMessagesTest::resultsMenuCommandsReportTheirErrors() {
    // The results window's menu commands have no suppression of their own:
    // an error raised in one is reported like a toolbar command's.
    QFETCH(QString, item);
    desk_->clipboard.heldByOtherProgram = true;
    // The command is run through its menu item, not through the toolbar.
    results_->menuAction(item)->trigger();
    QCOMPARE(desk_->messages.texts(), QStringList{QStringLiteral("Can't open clipboard")});
}

// ---------------------------------------------------------------------------

void ErrorMessagesTest::helpOpensTheHelpFile_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("data-entry toolbar 21") << "kkj 21";
    QTest::newRow("data-entry Help item") << "kkj item";
    QTest::newRow("results toolbar 14") << "Form10 14";
    QTest::newRow("results Help item") << "Form10 item";
}

void ErrorMessagesTest::helpOpensTheHelpFile() {
    QFETCH(QString, from);
    // The row's string names the window and the source: toolbar button 21 or 14, or the Help item.
    if (from == QLatin1String("kkj 21")) {
        window_->pressToolbarButton(21);
    } else if (from == QLatin1String("kkj item")) {
        window_->menuAction(QStringLiteral("mnuHelpContents"))->trigger();
    } else if (from == QLatin1String("Form10 14")) {
        results_->pressToolbarButton(14);
    } else {
        results_->menuAction(QStringLiteral("mnuHelpContents"))->trigger();
    }
    // Exactly one shell request: the help file in the application folder, opened with the verb
    // "open".
    QCOMPARE(desk_->shell.requests.size(), std::size_t{1});
    QCOMPARE(desk_->shell.requests[0].target,
             desk_->context.applicationFolder + QStringLiteral("/qarvelion.chm"));
    QCOMPARE(desk_->shell.requests[0].verb, QStringLiteral("open"));
    // Opening help shows no message box.
    QVERIFY(desk_->messages.shown.empty());
}

void ErrorMessagesTest::aboutWindowEmailAndCitation() {
    // Toolbar button 20 opens the About window, found by its object name "Form8".
    window_->pressToolbarButton(20);
    QWidget* about = qarv::test::topLevelNamed(QStringLiteral("Form8"));
    QVERIFY(about && about->isVisible());
    // The About window is not modal.
    QVERIFY(!static_cast<QDialog*>(about)->isModal());

    auto* mail = about->findChild<QPushButton*>(QStringLiteral("Command2"));
    QVERIFY(mail);
    QCOMPARE(mail->text(), QStringLiteral("E-mail"));
    QCOMPARE(mail->toolTip(), QStringLiteral("Send e-mail to author"));
    // Today's date is taken in the default locale's short format, the form the mail body is
    // expected to carry.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QTest::mouseClick(mail, Qt::LeftButton);
    QCOMPARE(desk_->shell.requests.size(), std::size_t{1});
    // The mail request uses the verb "Open", spelled differently from the help request's "open".
    QCOMPARE(desk_->shell.requests[0].verb, QStringLiteral("Open"));
    const QString target = desk_->shell.requests[0].target;
    QVERIFY2(
        target.startsWith(QStringLiteral("mailto:") + kAuthorAddress + QStringLiteral("?subject=")),
        qPrintable(target));
    // Subject "About" and the program title; body the title, "; " and today.
    const QUrlQuery query(QUrl(target).query(QUrl::FullyEncoded));
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("About Qarvelion"));
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
             QStringLiteral("Qarvelion; ") + today);
    // A date with characters of its own stays whole.
    const QUrlQuery other(
        QUrl(aboutMailAddress(QStringLiteral("10.12.2026 & later"))).query(QUrl::FullyEncoded));
    QCOMPARE(other.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
             QStringLiteral("Qarvelion; 10.12.2026 & later"));

    auto* published = about->findChild<QPushButton*>(QStringLiteral("Command3"));
    QVERIFY(published);
    QCOMPARE(published->text(), QStringLiteral("Published in"));
    // "Published in" opens a second window, found by its object name "Form4", which its Close
    // button hides again.
    QTest::mouseClick(published, Qt::LeftButton);
    QWidget* citation = qarv::test::topLevelNamed(QStringLiteral("Form4"));
    QVERIFY(citation && citation->isVisible());
    auto* close = citation->findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!citation->isVisible());

    // The About window's own "Command1" button, whose tooltip is "Close", hides the About window.
    auto* ok = about->findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(ok);
    QCOMPARE(ok->toolTip(), QStringLiteral("Close"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!about->isVisible());
    // None of the mail, citation or close steps shows a message box.
    QVERIFY(desk_->messages.shown.empty());
}

QTEST_MAIN(ErrorMessagesTest)
#include "error_messages_test.moc"
