/*
 * A check list laid out in columns, its cell width computed in UpdateGrid from the widest caption
 * added so far. AddCheck widens the grid only when a new caption is wider, Reset returns the width
 * to its minimum, and every resize recomputes how many columns fit.
 */
#include "util/CheckListBox.h"

#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

namespace util {

CheckListBox::CheckListBox(const char* name, int columns, int itemHeight, QWidget* parent)
    : QListWidget(parent), columns_(columns), itemHeight_(itemHeight) {
    setObjectName(QString::fromLatin1(name));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With wrapping on and no vertical scroll bar, items that overflow a column start the next
    // one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // At construction widestText_ is 0, so cells start at the 60-pixel minimum.
    UpdateGrid();
}

QListWidgetItem* CheckListBox::AddCheck(const std::string& text, bool ticked) {
    auto* item = new QListWidgetItem(QString::fromStdString(text), this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // The width only grows here; only Reset brings it back down.
    const int width = fontMetrics().horizontalAdvance(item->text());
    if (width > widestText_) {
        widestText_ = width;
        UpdateGrid();
    }
    return item;
}

void CheckListBox::Reset() {
    clear();
    widestText_ = 0;
    UpdateGrid();
}

void CheckListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    UpdateGrid();
}

// The columns share the width; when a long name would be cut, fewer columns show at once.
void CheckListBox::UpdateGrid() {
    // Example: a widest caption of 100 px with a 13 px indicator gives 133. With a 400 px
    // viewport, 400/133 gives 3 columns (capped by columns_) of 133 px each. With a 100 px
    // viewport, 0 clamps to 1 column of 133 px, wider than the view.
    const int readable = std::max(60, widestText_ + style()->pixelMetric(QStyle::PM_IndicatorWidth) + 20);
    const int available = viewport()->width() - 2;
    const int shown = std::clamp(available / readable, 1, columns_);
    const int width = std::max(readable, available / shown);
    // Leaves the grid alone when the size has not changed, to avoid a needless relayout.
    if (gridSize() != QSize(width, itemHeight_)) setGridSize(QSize(width, itemHeight_));
}

}  // namespace util
