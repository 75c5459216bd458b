#include "ui/results_headings.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include "results/results_layout.h"
#include "results/results_table.h"
#include "ui/frozen_rows.h"
#include "ui/grid_view.h"
#include "ui/sheet_style.h"

namespace qarv::ui {

ResultsHeadings::ResultsHeadings(GridView* table)
    : QObject(table),
      table_(table),
      // Grid row 0 is the view's header; the titles are the first model row.
      titleRow_(new FrozenRows(table, kResultsHeadingRows - 1)),
      caption_(new QLabel(table)) {
    titleRow_->setObjectName(QStringLiteral("titleRow"));
    caption_->setObjectName(QStringLiteral("blockCaption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setAutoFillBackground(true);
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Raised);

    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ResultsHeadings::followBlockInView);
    connect(table->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &ResultsHeadings::followBlockInView);
    // The fixed column 0 is the oxyspinel block's: when the current cell
    // moves into it (Enter on the last row), that block comes into view.
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                const CellPos cell = table_->grid().currentCell();
                if (!current.isValid() && cell.column == 0 && cell.row >= 1)
                    table_->horizontalScrollBar()->setValue(0);
            });
    table->viewport()->installEventFilter(this);
    table->verticalHeader()->installEventFilter(this);
    table->horizontalHeader()->installEventFilter(this);
    followBlockInView();
    placeCaption();
}

void ResultsHeadings::followBlockInView() {
    const int leftmost = table_->columnAt(0);  // model column at the viewport's left edge
    const SheetBlock block = blockFrom(leftmost < 0 ? 0 : leftmost + 1);
    table_->gridModel()->setRowHeaderColumn(sampleColumnOf(block));

    const QString name =
        QString::fromUtf8(blockName(block).data(), static_cast<int>(blockName(block).size()));
    if (caption_->text() == name) return;
    caption_->setText(name);
    caption_->setToolTip(QStringLiteral("The first column shows the sample names of the %1 block")
                             .arg(name.toLower()));
    QPalette colours = caption_->palette();
    if (const auto rgb = blockColour(block)) {
        const QColor background(rgb->r, rgb->g, rgb->b);
        colours.setColor(QPalette::Window, background);
        colours.setColor(QPalette::WindowText, readableTextOn(background));
    }
    caption_->setPalette(colours);
}

void ResultsHeadings::placeCaption() {
    const QRect port = table_->viewport()->geometry();
    const QHeaderView* rows = table_->verticalHeader();
    const QHeaderView* columns = table_->horizontalHeader();
    const int width = rows->isHidden() ? 0 : rows->width();
    const int height = columns->isHidden() ? 0 : columns->height();
    caption_->setGeometry(port.left() - width, port.top() - height, width, height);
    caption_->setVisible(width > 0 && height > 0);
    caption_->raise();
}

bool ResultsHeadings::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        placeCaption();
        followBlockInView();
    }
    return false;
}

}  // namespace qarv::ui
