/*
 * Builds the program's About dialog and its separate citation dialog. AboutWindow lays out the
 * spinel picture beside the description and credits, above three buttons. E-mail asks the platform
 * shell to open a mailto address and falls back to a message showing the address. "Published in"
 * creates a parentless CitationWindow on first use, reuses it on later clicks, and deletes it when
 * the About dialog is destroyed.
 */
#include "ui/about_window.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/artwork.h"
#include "ui/handoffs.h"

namespace qarv::ui {
namespace {

const QString kDescription = QStringLiteral(
    "     Qarvelion estimates and classifies electron-microprobe and wet-chemical spinel "
    "supergroup mineral analyses based on the current IMA (2019) nomenclature scheme.");
// QARVELION_VERSION is joined to the neighbouring literals at compile time, so it must expand to a
// string literal.
const QString kCredits = QStringLiteral(
    "Qarvelion, version " QARVELION_VERSION
    "\n\nWritten by the Qarvelion developers.\n"
    "Formula recalculation on 3 cations and 4 oxygens (Fe3+ after Droop, 1987), "
    "S = 4 and Se = 4; species after the IMA (2019) nomenclature of the spinel supergroup.\n\n"
    "Qarvelion is free software under the GNU General Public License, version 3 or later; "
    "it comes with no warranty. The licences of the program and of the data it carries "
    "are listed in /usr/share/doc/qarvelion/copyright.");
const QString kCitation = QStringLiteral(
    "When you publish results calculated with Qarvelion, please cite:\n\n"
    "The Qarvelion developers: Qarvelion, a program for the recalculation and "
    "classification of spinel supergroup mineral analyses, version " QARVELION_VERSION ".");

// The subject of the e-mail to the author.
QString mailSubject() {
    // Both the mailto address and the fallback message use this subject, so they always agree.
    return QStringLiteral("About ") + kProgramTitle;
}

// The picture is drawn 96 pixels square at the screen's pixel ratio; both dialogs use it.
QLabel* pictureLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(spinelPicture(96));
    label->setToolTip(QStringLiteral("Spinel"));
    return label;
}

}  // namespace

// The result has the form mailto:address?subject=...&body=...; only the subject and body are
// encoded, not kAuthorAddress. For example, the blank in "About X" becomes %20 and the "; " in the
// body becomes %3B%20.
QString aboutMailAddress(const QString& date) {
    // The subject and body are percent-encoded, so blanks and signs in the
    // program title or the date cannot break the address.
    const QString subject = mailSubject();
    const QString body = kProgramTitle + QStringLiteral("; ") + date;
    return QStringLiteral("mailto:") + kAuthorAddress + QStringLiteral("?subject=") +
           QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QStringLiteral("&body=") +
           QString::fromLatin1(QUrl::toPercentEncoding(body));
}

AboutWindow::AboutWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("About ") + kProgramTitle);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(pictureLabel(this));
    auto* texts = new QVBoxLayout;
    auto* description = new QLabel(kDescription, this);
    description->setObjectName(QStringLiteral("description"));
    description->setWordWrap(true);
    auto* credits = new QLabel(kCredits, this);
    credits->setObjectName(QStringLiteral("credits"));
    credits->setWordWrap(true);
    texts->addWidget(description);
    texts->addWidget(credits);
    // Stretch 1 gives the text column all extra width, so the picture keeps its own size when the
    // dialog is resized.
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setToolTip(QStringLiteral("Close"));
    auto* mail = new QPushButton(QStringLiteral("E-mail"), this);
    mail->setObjectName(QStringLiteral("Command2"));
    mail->setToolTip(QStringLiteral("Send e-mail to author"));
    auto* published = new QPushButton(QStringLiteral("Published in"), this);
    published->setObjectName(QStringLiteral("Command3"));
    buttons->addWidget(ok);
    buttons->addWidget(mail);
    buttons->addWidget(published);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    connect(mail, &QPushButton::clicked, this, &AboutWindow::sendMail);
    connect(published, &QPushButton::clicked, this, &AboutWindow::showCitation);
    resize(520, 260);
}

AboutWindow::~AboutWindow() {
    // The citation window has no parent, so deleting this dialog would not delete it. Test
    // citation_ first because the window may not exist yet.
    if (citation_) delete citation_.data();
}

void AboutWindow::sendMail() {
    // The date is in the user's locale, short format, and only goes into the mail body.
    const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    const QString address = aboutMailAddress(date);
    Shell& shell = *context_.platform.shell;
    // The shell is asked to open the address only when it reports a program for it. If there is
    // none, or opening fails, control falls through to the message.
    if (shell.hasProgramFor(address) && shell.open(address, QStringLiteral("Open"))) return;
    // Without an e-mail program the address is shown instead.
    tellUser(context_, this, handoff::kNoMailProgram, {kAuthorAddress, mailSubject()});
}

void AboutWindow::showCitation() {
    // The window is created only on the first click; later clicks show and raise the same window.
    if (!citation_) citation_ = new CitationWindow;
    citation_->show();
    citation_->raise();
}

CitationWindow::CitationWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(kProgramTitle);
    setModal(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pictureLabel(this));
    auto* right = new QVBoxLayout;
    auto* text = new QLabel(kCitation, this);
    text->setObjectName(QStringLiteral("citation"));
    text->setWordWrap(true);
    // Making the text selectable lets the user copy the citation.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    right->addWidget(text, 1);
    // The text takes the stretch, so the Close button stays at its natural size at the bottom
    // right.
    right->addWidget(close, 0, Qt::AlignRight);
    layout->addLayout(right, 1);
    resize(480, 220);
}

}  // namespace qarv::ui
