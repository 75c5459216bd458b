#pragma once
// The results table's headings as the user scrolls through 171 columns and
// any number of rows: the row of column titles stays under the column
// numbers, and the first column shows the sample names of the block in view
// (oxyspinel, thiospinel or selenospinel, chosen by the leftmost column
// shown), with that block's name in the corner above it. Only the view
// changes: the table's cells, what is copied and what is sent stay as they
// are.

#include <QObject>

class QLabel;

namespace qarv::ui {

class FrozenRows;
class GridView;

class ResultsHeadings : public QObject {
    Q_OBJECT
  public:
    // Lives as long as `table`, a view of the results table.
    explicit ResultsHeadings(GridView* table);

    FrozenRows* titleRow() const { return titleRow_; }
    // The corner above the first column, naming the block it shows.
    QLabel* blockCaption() const { return caption_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followBlockInView();
    void placeCaption();

    GridView* table_;
    FrozenRows* titleRow_;
    QLabel* caption_;
};

}  // namespace qarv::ui
