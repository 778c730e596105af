#include "app/search_panel/chips/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace zun_app {

FlowLayout::FlowLayout(QWidget* parent, int margin, int horizontal_spacing, int vertical_spacing)
    : QLayout(parent), horizontal_spacing_(horizontal_spacing), vertical_spacing_(vertical_spacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

QSize FlowLayout::minimumSize() const {
    QSize size(-1, -1);
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    do_layout(rect, true);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return do_layout(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const { return minimumSize(); }

int FlowLayout::do_layout(const QRect& rect, bool place) const {
    const QMargins margins = contentsMargins();
    const int line_start = rect.left() + margins.left();
    // QRect::right() is the last pixel inside; the limit is the one past it.
    const int right_limit = rect.left() + rect.width() - margins.right();
    int x = line_start;
    int y = rect.top() + margins.top();
    int line_height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        if (x > line_start && x + hint.width() > right_limit) {
            x = line_start;
            y += line_height + vertical_spacing_;
            line_height = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + horizontal_spacing_;
        line_height = std::max(line_height, hint.height());
    }
    return y + line_height + margins.bottom() - rect.top();
}

}  // namespace zun_app
