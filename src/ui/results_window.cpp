#include "ui/results_window.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <thread>

#include "calc/end_members.h"
#include "calc/packed_row_input.h"
#include "results/results_workbook.h"
#include "results/uncertainty_file.h"
#include "sheet/grid_editing.h"
#include "spreadsheet/workbook_file.h"
#include "ui/about_window.h"
#include "ui/artwork.h"
#include "ui/grid_commands.h"
#include "ui/grid_view.h"
#include "ui/handoffs.h"
#include "ui/results_headings.h"
#include "ui/sheet_style.h"
#include "ui/text_grid_model.h"
#include "ui/window_parts.h"

namespace qarv::ui {
namespace {

const QString kCaption = QStringLiteral("Q a r v e l i o n");
const QString kHeading = QStringLiteral("Calculation Screen");
const QString kSendHeading = QStringLiteral("Wait Please");
const QString kSendTitle = QStringLiteral(
    "The program sends all calculated results to the Excel file named as Output.xlsx.");
const QString kOutputWorkbook = QStringLiteral("Output.xlsx");
// How long the status text of a send stays before the file panel returns.
constexpr int kSendStatusMilliseconds = 30000;

struct ButtonRow {
    int number;
    const char* tip;
    const char* icon;
    void (ResultsWindow::*command)();
};

const ButtonRow kButtons[] = {
    {1, "Cut", "cut", &ResultsWindow::cut},
    {2, "Copy", "copy", &ResultsWindow::copy},
    {3, "Paste", "paste", &ResultsWindow::paste},
    {4, "Delete", "delete", &ResultsWindow::deleteCells},
    {5, "Select All", "selectAll", &ResultsWindow::selectAllCells},
    {7, "Exit program", "exit", &ResultsWindow::exitFromResults},
    {9, "Send results to Excel File (Output.xlsx)", "sendExcel",
     &ResultsWindow::sendResultsToExcelFromToolbar},
    {10, "Open and Edit Excel file (Output.xlsx)", "openExcel", &ResultsWindow::showOutputWorkbook},
    {12, "About", "about", &ResultsWindow::about},
    {13, "Plot graph by using Grapher", "graph", &ResultsWindow::chooseAndOpenTemplate},
    {14, "Help", "help", &ResultsWindow::help},
    {16, "Display Previous Screen", "previous", &ResultsWindow::showPreviousScreen},
};

// What the Save Tidy Table dialog offers.
constexpr std::string_view kTidyTableFilter = "Tidy table |*.csv *.tsv *.xlsx";

struct MenuItemRow {
    const char* name;  // "" for a separator
    const char* caption;
    const char* shortcut;
    void (ResultsWindow::*command)();
};

const MenuItemRow kEditItems[] = {
    {"", "", "", nullptr},
    {"mnuEditCut", "Cut", "Ctrl+C", &ResultsWindow::cut},
    {"mnuEditCopy", "Copy", "Ctrl+Y", &ResultsWindow::copy},
    {"mnuEditPaste", "Paste", "Ctrl+P", &ResultsWindow::paste},
    {"mnuEditDelete", "Delete", "Ctrl+D", &ResultsWindow::deleteCells},
    {"mnuEditSelectAll", "Select All", "Ctrl+S", &ResultsWindow::selectAllCells},
    {"", "", "", nullptr},
    {"mnuSaveTidy", "Save Tidy Table...", "", &ResultsWindow::saveTidyTable},
    {"mnuNameConfidence", "Name Confidence", "", &ResultsWindow::computeNameConfidence},
    {"", "", "", nullptr},
    {"mnuExit", "Exit", "Ctrl+E", &ResultsWindow::exitFromMenu},
};

const MenuItemRow kExcelItems[] = {
    {"", "", "", nullptr},
    {"mnuSEF", "Send Results to Excel (Output.xlsx)", "Ctrl+G", &ResultsWindow::sendResultsToExcel},
    {"mnuOEF", "Open Excel File (Output.xlsx)", "Ctrl+H", &ResultsWindow::showOutputWorkbook},
    {"", "", "", nullptr},
    {"mnuEOX", "Exit Excel File (i.e., Output.xlsx)", "", &ResultsWindow::quitOutputExcel},
    {"", "", "", nullptr},
};

struct PanelRow {
    const char* tip;
};
const PanelRow kPanels[] = {{"File"},
                            {"Formula based on cations"},
                            {"Formula based on oxygens"},
                            {"Ferric iron estimation method"},
                            {"Clock"},
                            {"Date"}};

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// A new folder only this user can read, kept after the program ends so the
// spreadsheet program can still open the file in it.
QString privateTemporaryFolder() {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qarvelion-XXXXXX"));
    if (!folder.isValid()) return {};
    folder.setAutoRemove(false);
    return folder.path();
}

}  // namespace

ResultsWindow::ResultsWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(spinelPicture(64)));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* heading = new QFrame(central);
    heading->setFrameShape(QFrame::StyledPanel);
    auto* headingLayout = new QHBoxLayout(heading);
    auto* picture = new QLabel(heading);
    picture->setPixmap(spinelPicture(40));
    heading_ = new QLabel(kHeading, heading);
    heading_->setObjectName(QStringLiteral("Label3"));
    QFont headingFont = heading_->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    headingFont.setItalic(true);
    heading_->setFont(headingFont);
    title_ = new QLabel(kBanner, heading);
    title_->setObjectName(QStringLiteral("Label2"));
    QFont titleFont = title_->font();
    titleFont.setItalic(true);
    title_->setFont(titleFont);
    headingLayout->addWidget(picture);
    headingLayout->addWidget(heading_);
    headingLayout->addStretch();
    headingLayout->addWidget(title_);
    layout->addWidget(heading);

    tableModel_ = new TextGridModel(table_, resultsTableStyle(), this);
    tableView_ = new GridView(tableModel_, EnterMove::NextRow, central);
    tableView_->setObjectName(QStringLiteral("MSFlexGrid1"));
    tableView_->editBuffer()->setObjectName(QStringLiteral("Text1"));
    tableView_->setFont(gridFont());
    layout->addWidget(tableView_, 1);
    applyResultsColumnLayout(*tableView_);
    headings_ = new ResultsHeadings(tableView_);

    progress_ = new QProgressBar(central);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 50);
    progress_->hide();
    layout->addWidget(progress_);
    setCentralWidget(central);

    buildMenus();
    buildToolbar();
    buildStatusBar();
    openOutputWorkbook();
    connect(tableView_, &GridView::deleteKeyPressed, this, &ResultsWindow::deleteCells);
    connect(tableView_, &GridView::contextMenuWanted, this, [this](const QPoint& pos) {
        const QSize size = editMenu_->sizeHint();
        editMenu_->popup(QPoint(pos.x() - size.width() / 2, pos.y()));
    });
    buildChecksPanel();
    buildConfidencePanel();
    resize(1100, 680);
}

// ---------------------------------------------------------------------------
// Checks: beside the table, never in it. A flagged row carries a warning
// mark beside its sample name, with its flags on hover; the panel below the
// table shows everything the checks say about the current row.

namespace {

QString qtext(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

QString blockTitle(const BlockChecks& b) {
    QString title = qtext(checkBlockName(b.block));
    title[0] = title[0].toUpper();
    return title;
}

// The flags of a row's blocks, one line each: the tip of its mark.
QString flagsTip(const RowChecks& checks) {
    QStringList lines;
    for (const BlockChecks& b : checks.blocks) {
        if (!b.flagged()) continue;
        QString line = blockTitle(b) + QStringLiteral(": ") + qtext(b.flagNames());
        if (!b.reason.empty()) line += QStringLiteral(" (") + qtext(b.reason) + QLatin1Char(')');
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString number(double v, int decimals = 4) {
    return QString::number(v, 'f', decimals);
}

// The tidy row's column of a name, found once.
int tidyColumnOf(std::string_view name) {
    const auto& columns = tidyColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].name == name) return static_cast<int>(c);
    }
    return -1;
}

// Where the row's ferric iron came from, and its end-member proportions of
// at least 0.005, largest first ("chromite 0.612, ..."), from its tidy row.
QStringList oxyspinelExtras(const TidyRow& tidy) {
    static const int source = tidyColumnOf("ox_fe3_source");
    static const std::vector<std::pair<QString, int>> members = [] {
        std::vector<std::pair<QString, int>> out;
        for (const EndMember& e : kEndMembers) {
            const std::string_view name = speciesName(e.species);
            out.emplace_back(QString::fromUtf8(name.data(), static_cast<int>(name.size())),
                             tidyColumnOf("em_" + std::string(e.key)));
        }
        out.emplace_back(QStringLiteral("other"),
                         tidyColumnOf("em_" + std::string(kOtherEndMembersKey)));
        return out;
    }();
    QStringList lines;
    const auto cell = [&tidy](int c) -> const TidyCell* {
        return c >= 0 && c < static_cast<int>(tidy.size()) && !tidy[c].empty ? &tidy[c] : nullptr;
    };
    if (const TidyCell* c = cell(source)) {
        lines << QStringLiteral("  ferric iron: ") + QString::fromStdString(c->text);
    }
    std::vector<std::pair<double, QString>> shares;
    for (const auto& [name, column] : members) {
        if (const TidyCell* c = cell(column); c != nullptr && c->number >= 0.005)
            shares.emplace_back(c->number, name);
    }
    std::stable_sort(shares.begin(), shares.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (shares.empty()) {
        lines << QStringLiteral(
            "  end-members: none (no divalent, or no tri- or tetravalent cation of the scheme)");
    } else {
        QStringList parts;
        for (const auto& [share, name] : shares)
            parts << name + QLatin1Char(' ') + number(share, 3);
        lines << QStringLiteral("  end-members: ") + parts.join(QStringLiteral(", "));
    }
    return lines;
}

}  // namespace

void ResultsWindow::buildChecksPanel() {
    auto* dock = new QDockWidget(QStringLiteral("Checks"), this);
    dock->setObjectName(QStringLiteral("ChecksPanel"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(dock);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 2);
    checksTitle_ = new QLabel(body);
    checksTitle_->setObjectName(QStringLiteral("ChecksSummary"));
    checksTitle_->setWordWrap(true);  // a long summary never widens the window
    checksView_ = new QPlainTextEdit(body);
    checksView_->setObjectName(QStringLiteral("ChecksOfRow"));
    checksView_->setReadOnly(true);
    checksView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    checksView_->setMaximumHeight(checksView_->fontMetrics().lineSpacing() * 7);
    layout->addWidget(checksTitle_);
    layout->addWidget(checksView_);
    dock->setWidget(body);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    checksPanel_ = dock;
    checksTitle_->setText(
        QStringLiteral("No checks yet: the checks of each row appear with the "
                       "results of a calculation."));

    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    tableModel_->setRowMarks([this, warning](int gridRow, int role) -> QVariant {
        const int i = gridRow - kResultsHeadingRows;
        if (i < 0 || i >= static_cast<int>(rows_.size()) || !rows_[i].flagged) return {};
        if (role == Qt::DecorationRole) return warning;
        const RowChecks* checks = rowChecks(gridRow);
        return checks != nullptr ? flagsTip(*checks) : QString();
    });
    connect(tableView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showCurrentChecks(); });
}

void ResultsWindow::addRow(int sheetRow, const RowInput& input, const RowChecks& checks) {
    const std::string packed = packRowInput(input);
    rows_.push_back(
        {keepInput(packed), static_cast<std::uint32_t>(packed.size()), sheetRow, checks.flagged()});
    summary_.add(checks);
    checksTitle_->setText(QStringLiteral("Checks of this window's analyses: ") +
                          qtext(summary_.text()) +
                          QStringLiteral(". Rows marked beside their sample name are flagged."));
}

const char* ResultsWindow::keepInput(std::string_view packed) {
    constexpr std::size_t kBlockBytes = 64 * 1024;
    if (inputBlocks_.empty() ||
        inputBlocks_.back().capacity() - inputBlocks_.back().size() < packed.size()) {
        inputBlocks_.emplace_back().reserve(std::max(kBlockBytes, packed.size()));
    }
    std::string& block = inputBlocks_.back();
    const std::size_t at = block.size();
    block += packed;  // within its room: the block's bytes stay where they are
    return block.data() + at;
}

const ResultsWindow::Recalculated* ResultsWindow::recalculated(int tableRow) const {
    const int i = tableRow - kResultsHeadingRows;
    if (i < 0 || i >= static_cast<int>(rows_.size())) return nullptr;
    if (recalculated_.index != i) {
        recalculated_.index = -1;
        recalculated_.results = calculateRow(unpackRowInput(rows_[i].packedInput()));
        checkRow(recalculated_.results, recalculated_.checks);
        recalculated_.index = i;
    }
    return &recalculated_;
}

const RowChecks* ResultsWindow::rowChecks(int tableRow) const {
    const Recalculated* row = recalculated(tableRow);
    return row != nullptr ? &row->checks : nullptr;
}

QString ResultsWindow::checksSummary() const {
    return qtext(summary_.text());
}

QString ResultsWindow::checksText(int tableRow) const {
    const Recalculated* row = recalculated(tableRow);
    if (row == nullptr) return {};
    const RowChecks* checks = &row->checks;
    const int sheetRow = rows_[static_cast<std::size_t>(row->index)].sheetRow;
    QStringList lines;
    lines << QStringLiteral("Sheet row %1").arg(sheetRow);
    bool any = false;
    for (const BlockChecks& b : checks->blocks) {
        if (!b.analysed) continue;
        any = true;
        QString head = blockTitle(b) + QStringLiteral(": ");
        head += b.species.empty() ? QStringLiteral("no species") : qtext(b.species);
        if (b.flagged()) head += QStringLiteral("  [") + qtext(b.flagNames()) + QLatin1Char(']');
        lines << head;
        if (!b.reason.empty()) lines << QStringLiteral("  why: ") + qtext(b.reason);
        if (b.block == CheckBlock::Oxyspinel && !b.blanked) {
            lines << QStringLiteral(
                         "  total %1 wt%, cation sum on 4 O %2, unplaced charge %3, "
                         "monovalent cations %4, Mg/(Mg+Fe2+) %5, Fe3+/(Fe3+ + Fe2+) %6")
                         .arg(number(b.total, 3), number(b.cationSumOn4Oxygens),
                              number(b.unplacedCharge), number(b.monovalent), number(b.mgNumber),
                              number(b.fe3OverFeTotal));
            TidyRow tidy;
            makeTidyRow({sheetRow, row->results, *checks}, tidy);
            lines << oxyspinelExtras(tidy);
        } else if (!b.blanked) {
            lines << QStringLiteral("  total %1 wt%").arg(number(b.total, 2));
        }
        if (!b.decisions.empty()) {
            QStringList decisions;
            for (const Decision& d : b.decisions) decisions << qtext(d.text());
            lines << QStringLiteral("  decided by: ") + decisions.join(QStringLiteral("; "));
            lines << QStringLiteral("  nearest: %1 apfu from %2")
                         .arg(number(b.margin), qtext(b.runnerUp));
        }
    }
    if (!any) lines << QStringLiteral("No analysis in this row.");
    return lines.join(QLatin1Char('\n'));
}

void ResultsWindow::showCurrentChecks() {
    const CellPos current = table_.currentCell();
    checksView_->setPlainText(checksText(current.row));
}

ResultsWindow::~ResultsWindow() {
    confidenceWork_.reset();  // stops and joins the workers
    // The view and model refer to the table, a member that goes before the
    // window's child widgets would.
    delete tableView_;
    delete tableModel_;
    if (about_) delete about_.data();
}

QAction* ResultsWindow::menuAction(const QString& name) const {
    const auto it = menuActions_.find(name);
    return it == menuActions_.end() ? nullptr : it->second;
}

QAction* ResultsWindow::toolbarButton(int number) const {
    return number >= 1 && number <= kResultsToolbarButtons ? buttons_[number] : nullptr;
}

QString ResultsWindow::statusPanelText(int panel) const {
    return panel >= 1 && panel <= 6 ? panels_[panel]->text() : QString();
}

QString ResultsWindow::statusPanelTip(int panel) const {
    return panel >= 1 && panel <= 6 ? panels_[panel]->toolTip() : QString();
}

QString ResultsWindow::headingCaption() const {
    return heading_->text();
}
QString ResultsWindow::titleCaption() const {
    return title_->text();
}

void ResultsWindow::buildMenus() {
    const auto addItems = [this](QMenu* menu, const auto& items) {
        for (const MenuItemRow& item : items) {
            if (item.name[0] == '\0') {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            if (item.shortcut[0] != '\0')
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
            // Menu commands report the error they leave, as the toolbar does.
            const auto command = item.command;
            connect(action, &QAction::triggered, this, [this, command] {
                context_.pending.clear();
                (this->*command)();
                showRunError();
            });
            menuActions_[action->objectName()] = action;
        }
    };
    editMenu_ = menuBar()->addMenu(QStringLiteral("Edit"));
    editMenu_->setSeparatorsCollapsible(false);
    editMenu_->setObjectName(QStringLiteral("mnuEdit"));
    menuActions_[editMenu_->objectName()] = editMenu_->menuAction();
    addItems(editMenu_, kEditItems);

    QMenu* excel = menuBar()->addMenu(QStringLiteral("Excel"));
    excel->setSeparatorsCollapsible(false);
    excel->setObjectName(QStringLiteral("mnuOEF1"));
    menuActions_[excel->objectName()] = excel->menuAction();
    addItems(excel, kExcelItems);

    QMenu* graph = menuBar()->addMenu(qs(kGraphMenuCaption));
    graph->setObjectName(qs(kGraphMenuItem));
    menuActions_[graph->objectName()] = graph->menuAction();
    for (int s = 0; s < kDiagramSubmenuCount; ++s) {
        const DiagramSubmenu& row = diagramSubmenus()[s];
        QMenu* sub = graph->addMenu(qs(row.caption));
        sub->setSeparatorsCollapsible(false);
        sub->setObjectName(qs(row.item));
        menuActions_[sub->objectName()] = sub->menuAction();
        for (const DiagramMenuLine& line : diagramSubmenuLines(s)) {
            if (line.isSeparator()) {
                sub->addSeparator();
                continue;
            }
            const DiagramEntry* entry = line.entry;
            QAction* action = sub->addAction(qs(entry->caption));
            action->setObjectName(qs(entry->item));
            connect(action, &QAction::triggered, this, [this, entry] { openDiagram(*entry); });
            menuActions_[action->objectName()] = action;
        }
    }

    QAction* aboutAction = menuBar()->addAction(QStringLiteral("About"));
    aboutAction->setObjectName(QStringLiteral("mnuAbaout"));
    connect(aboutAction, &QAction::triggered, this, &ResultsWindow::about);
    menuActions_[aboutAction->objectName()] = aboutAction;

    addHelpMenu(
        *this, QStringLiteral("Help"), [this] { help(); }, menuActions_);
    // F1, as the Help item's caption says.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &ResultsWindow::help);
}

void ResultsWindow::buildToolbar() {
    toolbar_ = addNumberedToolbar(*this, kButtons, buttons_,
                                  [this](int number) { pressToolbarButton(number); });
}

void ResultsWindow::buildStatusBar() {
    for (int p = 1; p <= 6; ++p) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusBar1_%1").arg(p));
        panel->setToolTip(QString::fromLatin1(kPanels[p - 1].tip));
        panels_[p] = panel;
        if (p == 1) {
            statusBar()->addWidget(panel, 1);
        } else {
            statusBar()->addPermanentWidget(panel);
        }
    }
    auto tick = [this] {
        const QLocale locale;
        panels_[5]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
        panels_[6]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    };
    tick();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);
}

void ResultsWindow::setRunConstants(const QString& cations, const QString& oxygens,
                                    const QString& method) {
    panels_[2]->setText(cations);
    panels_[3]->setText(oxygens);
    panels_[4]->setText(method);
}

void ResultsWindow::setSourceFile(const QString& path) {
    panels_[1]->setText(path);
}

void ResultsWindow::tableChanged() {
    // Rows read or edited since are kept packed again.
    table_.packRows();
    tableModel_->gridReset();
    showCurrentChecks();
    tableView_->showGridSelection();
}

void ResultsWindow::pressToolbarButton(int number) {
    context_.pending.clear();
    for (const ButtonRow& row : kButtons) {
        if (row.number == number) {
            (this->*row.command)();
            break;
        }
    }
    showRunError();
}

void ResultsWindow::showRunError() {
    const auto message = runErrorMessage(context_.pending.number, RunErrorWindow::Results);
    if (!message) return;
    context_.platform.messages->show(this, kProgramTitle, qs(*message));
}

// ---------------------------------------------------------------------------
// Editing: the data-entry grid's commands, applied to the results table.

void ResultsWindow::copy() {
    copySelection(*tableView_, context_);
}
void ResultsWindow::cut() {
    cutSelection(*tableView_, context_);
}
void ResultsWindow::deleteCells() {
    deleteSelection(*tableView_);
}
void ResultsWindow::paste() {
    const std::optional<PasteResult> pasted = pasteClipboard(*tableView_, context_);
    if (!pasted) return;
    const QString leftOut = pasteLeftOutMessage(*pasted);
    if (!leftOut.isEmpty()) context_.platform.messages->show(this, kProgramTitle, leftOut);
}
// The results table's Select All takes in the heading row and column.
void ResultsWindow::selectAllCells() {
    selectAllFrom(*tableView_, 0, 0);
}

// ---------------------------------------------------------------------------
// Excel: the link to the results workbook Output.xlsx of the application
// folder. The program's own spreadsheet layer holds the workbook; showing it
// writes a copy to a private temporary folder and opens that in the user's
// spreadsheet program, so the installed Output.xlsx is never overwritten.

void ResultsWindow::openOutputWorkbook() {
    progress_->hide();
    excelApp_ = createExcel();
    const auto book =
        openWorkbook(excelApp_, context_.applicationFile(kOutputWorkbook).toStdString());
    if (book.ok()) outputBook_ = book.value;
    const auto sheet = firstSheet(outputBook_);
    if (sheet.ok()) outputSheet_ = sheet.value;
}

void ResultsWindow::sendResults(bool fromToolbar) {
    if (fromToolbar) {
        heading_->setText(kSendHeading);
        title_->setText(kSendTitle);
    }
    progress_->setRange(0, 50);
    progress_->setValue(1);
    progress_->show();
    const NumberFormatSettings settings = regionalNumberSettings();
    for (int r = 0; r < table_.rowCount(); ++r) {
        if (r + 2 <= progress_->maximum()) progress_->setValue(r + 2);
        for (int c = 0; c < table_.columnCount(); ++c) {
            table_.setCurrentCell({r, c});
            // A failing cell is skipped; the copy goes on. Without a sheet
            // to write to there is no object to act on, which has no message.
            if (const int error = sendResultsCell(outputSheet_, table_, r, c, settings)) {
                context_.pending.set(outputSheet_ ? error : err::kObjectVariableNotSet);
            }
        }
        progress_->setValue(fromToolbar ? 12 : 2);
    }
    progress_->setEnabled(false);
    progress_->hide();
    tableView_->showGridSelection();
    if (fromToolbar) {
        title_->setText(kBanner);
        heading_->setText(kHeading);
    }
    const int samples = table_.rowCount() - kResultsHeadingRows;
    const QString sent =
        !outputSheet_
            ? handoffText(handoff::kNothingSent,
                          {QDir::toNativeSeparators(context_.applicationFile(kOutputWorkbook))})
        : samples == 1 ? handoffText(handoff::kOneRowSent)
                       : handoffText(handoff::kRowsSent, {QString::number(samples)});
    statusBar()->showMessage(sent, kSendStatusMilliseconds);
}

void ResultsWindow::sendResultsToExcel() {
    sendResults(false);
}

void ResultsWindow::sendResultsToExcelFromToolbar() {
    sendResults(true);
}

void ResultsWindow::showOutputWorkbook() {
    if (!excelApp_) {
        context_.pending.set(err::kObjectRequired);
        return;
    }
    if (!outputBook_) {
        // The application would show no workbook.
        tellUser(context_, this, handoff::kResultsWorkbookMissing,
                 {QDir::toNativeSeparators(context_.applicationFile(kOutputWorkbook))});
        return;
    }
    const QString folder = privateTemporaryFolder();
    if (folder.isEmpty()) {
        context_.pending.set(err::kCantSaveToTemp);
        return;
    }
    const QString copy = folder + QLatin1Char('/') + kOutputWorkbook;
    std::string message;
    if (const int error = writeXlsxFile(outputBook_->book, copy.toStdString(), &message)) {
        context_.pending.set(error);
        QDir(folder).removeRecursively();  // nothing is left of a copy never shown
        return;
    }
    // Where the desktop has no spreadsheet program, the copy stays and the
    // user is told where it is.
    openInSpreadsheetProgram(context_, this, copy, handoff::kResultsWorkbookWithoutProgram);
}

void ResultsWindow::quitOutputExcel() {
    if (!excelApp_) {
        // The quit request finds no application: the failure is reported and
        // the window stays open.
        context_.pending.set(err::kObjectRequired);
        return;
    }
    outputSheet_ = {};
    outputBook_.reset();
    excelApp_.reset();
    close();
}

// ---------------------------------------------------------------------------
// Diagrams, windows, help, exit

void ResultsWindow::openDiagram(const DiagramEntry& entry) {
    context_.currentFileName = std::string(entry.templateFile);
    const QString name = qs(entry.templateFile);
    const QString path = findDiagramTemplate(name, context_.applicationFolder);
    if (path.isEmpty()) {
        tellUser(context_, this, handoff::kTemplateMissing,
                 {name, QDir::toNativeSeparators(QDir::currentPath()),
                  QDir::toNativeSeparators(installedTemplatesFolder(context_.applicationFolder))});
        return;
    }
    showDiagramTemplate(context_, this, path);
}

void ResultsWindow::chooseAndOpenTemplate() {
    const QString chosen =
        context_.platform.dialogs->openFile(this, qs(kGrapherFileFilter), dialogFileName_);
    if (chosen.isEmpty()) return;  // cancelled
    dialogFileName_ = chosen;
    context_.currentFileName = chosen.toStdString();
    showDiagramTemplate(context_, this, chosen);
}

bool ResultsWindow::refusedWithoutRows(const QString& then) {
    if (!rows_.empty()) return false;
    context_.platform.messages->show(
        this, kProgramTitle,
        QStringLiteral("The results window holds no calculated rows yet: calculate a sheet "
                       "first, then %1.")
            .arg(then));
    return true;
}

void ResultsWindow::saveTidyTable() {
    if (refusedWithoutRows(QStringLiteral("save its tidy table"))) return;
    const QString chosen =
        context_.platform.dialogs->saveFile(this, qs(kTidyTableFilter), tidyFileName_);
    if (chosen.isEmpty()) return;  // cancelled
    tidyFileName_ = chosen;
    const std::filesystem::path path = chosen.toStdString();
    const auto kind = tidyFileKindOf(path);
    if (!kind) {
        context_.platform.messages->show(
            this, kProgramTitle,
            QStringLiteral("\"%1\" was not saved: the tidy table is written as %2, so give a "
                           "name ending in one of them.")
                .arg(chosen, qs(kTidyFileNames)));
        return;
    }
    TidyFileWriter writer;
    bool written = writer.open(path, *kind);
    if (written) {
        // Each row's results are worked out again from its input.
        RowChecks checks;
        for (const KeptRow& row : rows_) {
            const RowResults results = calculateRow(unpackRowInput(row.packedInput()));
            checkRow(results, checks);
            writer.writeRow({row.sheetRow, results, checks});
        }
        written = writer.commit();
    }
    if (!written) {
        writer.discard();
        context_.platform.messages->show(
            this, kProgramTitle,
            QStringLiteral("\"%1\" could not be saved: %2.").arg(chosen, qtext(writer.error())));
        return;
    }
    const auto analyses = static_cast<int>(writer.rows());
    statusBar()->showMessage(
        QStringLiteral("Tidy table saved: %1 (%2 %3)")
            .arg(QDir::toNativeSeparators(chosen))
            .arg(analyses)
            .arg(analyses == 1 ? QStringLiteral("analysis") : QStringLiteral("analyses")),
        kSendStatusMilliseconds);
}

void ResultsWindow::about() {
    if (!about_) about_ = new AboutWindow(context_);
    about_->show();
    about_->raise();
}

void ResultsWindow::help() {
    showHelp(context_, this);
}

void ResultsWindow::showPreviousScreen() {
    emit previousScreenWanted();
}

void ResultsWindow::exitFromMenu() {
    emit exitWanted();
}

// The program's exit closes this window too, once a changed analysis sheet
// has been saved or given up; a cancelled exit leaves the table as it is.
void ResultsWindow::exitFromResults() {
    emit exitWanted();
}

// ---------------------------------------------------------------------------
// Name confidence: the uncertainty's draws for the window's oxyspinel rows,
// worked out on worker threads from the rows' kept inputs, with the command
// line's default errors, draws and seed.

struct ResultsWindow::Confidence {
    bool shown = false;  // the row holds an oxyspinel analysis the results show
    int sheetRow = 0;
    std::string sample;
    std::string_view species;
    double share = 0;
    std::vector<SpeciesShare> shares;
};

struct ResultsWindow::ConfidenceWork {
    struct Job {
        int index;  // into rows_
        int sheetRow;
        std::string input;
    };
    std::vector<Job> jobs;
    std::vector<Confidence> results;  // by job, each written by one worker
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> cancelled{false};
    std::vector<std::thread> workers;

    void work() {
        const UncertaintySettings settings;  // the command line's defaults
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= jobs.size() || cancelled) return;
            const RowInput input = unpackRowInput(jobs[i].input);
            const RowResults row = calculateRow(input);
            Confidence& out = results[i];
            out.sheetRow = jobs[i].sheetRow;
            if (const auto worked =
                    rowUncertainty(jobs[i].sheetRow, row, input.oxideErrors, settings)) {
                out.shown = true;
                out.sample = row.oxySampleName;
                out.species = worked->named;
                out.share = worked->u.nameConfidence;
                out.shares = worked->u.species;
            }
            done.fetch_add(1);
        }
    }
    void start() {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
        for (unsigned t = 0; t < threads; ++t) workers.emplace_back([this] { work(); });
    }
    ~ConfidenceWork() {
        cancelled = true;
        for (std::thread& t : workers) t.join();
    }
};

namespace {

QString percent(double share, int decimals = 1) {
    return QString::number(share * 100, 'f', decimals) + QStringLiteral(" %");
}

}  // namespace

void ResultsWindow::buildConfidencePanel() {
    auto* dock = new QDockWidget(QStringLiteral("Name confidence"), this);
    dock->setObjectName(QStringLiteral("NameConfidencePanel"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable);
    confidenceList_ = new QTreeWidget(dock);
    confidenceList_->setObjectName(QStringLiteral("NameConfidence"));
    confidenceList_->setRootIsDecorated(false);
    confidenceList_->setUniformRowHeights(true);
    // The share first, so that a narrow panel still shows it.
    confidenceList_->setHeaderLabels({QStringLiteral("Row"), QStringLiteral("Name confidence"),
                                      QStringLiteral("Species"), QStringLiteral("Sample")});
    confidenceList_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dock->setWidget(confidenceList_);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    confidencePanel_ = dock;
    // A row of the panel shows its row of the table.
    connect(confidenceList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int tableRow = item->data(0, Qt::UserRole).toInt();
        table_.setCurrentCell({tableRow, 1});
        tableView_->showGridSelection();
        showCurrentChecks();
    });
    confidenceTimer_ = new QTimer(this);
    confidenceTimer_->setInterval(100);
    connect(confidenceTimer_, &QTimer::timeout, this, &ResultsWindow::confidenceProgress);
}

void ResultsWindow::computeNameConfidence() {
    if (confidenceWork_) {
        statusBar()->showMessage(
            QStringLiteral("The name confidence is being worked out; the panel shows it when "
                           "it is done."),
            kSendStatusMilliseconds);
        return;
    }
    if (refusedWithoutRows(QStringLiteral("work out its name confidence"))) return;
    confidence_.resize(rows_.size());
    auto work = std::make_unique<ConfidenceWork>();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!confidence_[i])
            work->jobs.push_back(
                {static_cast<int>(i), rows_[i].sheetRow, std::string(rows_[i].packedInput())});
    }
    confidencePanel_->show();
    if (work->jobs.empty()) {
        showConfidence();
        return;
    }
    work->results.resize(work->jobs.size());
    confidenceWork_ = std::move(work);
    progress_->setEnabled(true);
    progress_->setRange(0, static_cast<int>(confidenceWork_->jobs.size()));
    progress_->setValue(0);
    progress_->show();
    statusBar()->showMessage(QStringLiteral("Working out the name confidence of %1 rows...")
                                 .arg(confidenceWork_->jobs.size()));
    confidenceWork_->start();
    confidenceTimer_->start();
}

void ResultsWindow::confidenceProgress() {
    if (!confidenceWork_) return;
    const std::size_t done = confidenceWork_->done.load();
    progress_->setValue(static_cast<int>(done));
    if (done < confidenceWork_->jobs.size()) return;
    confidenceTimer_->stop();
    const std::unique_ptr<ConfidenceWork> work = std::move(confidenceWork_);
    for (std::thread& t : work->workers) t.join();
    work->workers.clear();
    for (std::size_t j = 0; j < work->jobs.size(); ++j) {
        confidence_[static_cast<std::size_t>(work->jobs[j].index)] =
            std::make_unique<Confidence>(std::move(work->results[j]));
    }
    progress_->hide();
    showConfidence();
}

void ResultsWindow::showConfidence() {
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QString level = percent(kConfidentName, 0);
    confidenceList_->clear();
    QList<QTreeWidgetItem*> items;
    int shown = 0, low = 0;
    for (std::size_t i = 0; i < confidence_.size(); ++i) {
        const Confidence* c = confidence_[i].get();
        if (c == nullptr || !c->shown) continue;  // no oxyspinel analysis: nothing shown
        ++shown;
        const bool flagged = c->share < kConfidentName;
        low += flagged;
        auto* item = new QTreeWidgetItem(
            {QString::number(c->sheetRow), percent(c->share),
             c->species.empty() ? QStringLiteral("no species") : qtext(c->species),
             qtext(c->sample)});
        item->setData(0, Qt::UserRole, static_cast<int>(i) + kResultsHeadingRows);
        item->setData(1, Qt::UserRole, c->share);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        QStringList tip;
        if (flagged) {
            item->setIcon(1, warning);
            tip << QStringLiteral("Low name confidence: below %1 of the draws give this name.")
                       .arg(level);
        }
        tip << QStringLiteral("Species the draws reach:");
        for (const SpeciesShare& s : c->shares) {
            tip << QStringLiteral("  ") +
                       (s.species.empty() ? QStringLiteral("no species") : qtext(s.species)) +
                       QLatin1Char(' ') + percent(s.share);
        }
        const QString text = tip.join(QLatin1Char('\n'));
        for (int col = 0; col < 4; ++col) item->setToolTip(col, text);
        items << item;
    }
    confidenceList_->addTopLevelItems(items);
    statusBar()->showMessage(
        QStringLiteral("Name confidence of %1 oxyspinel analyses: %2 below %3.")
            .arg(shown)
            .arg(low)
            .arg(level),
        kSendStatusMilliseconds);
}

}  // namespace qarv::ui
