#include "app/format_views/table/view/csv_cell_lines.h"

#include <QFontInfo>
#include <QPainter>
#include <QRect>
#include <QTransform>

namespace zun_app {

namespace {

// Texts kept shaped; the set starts again when full.
constexpr qsizetype kShapedTexts = 4096;

bool is_printable_ascii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    }
    return true;
}

}  // namespace

CsvCellLines::CsvCellLines(const QFont& font)
    : font_(font),
      metrics_(font),
      ascii_advance_(QFontInfo(font).fixedPitch() ? metrics_.horizontalAdvance(QLatin1Char('0')) : -1) {}

qreal CsvCellLines::counted_advance(const QString& text) const {
    return ascii_advance_ > 0 && is_printable_ascii(text) ? ascii_advance_ * static_cast<qreal>(text.size()) : -1;
}

const QStaticText& CsvCellLines::shaped(const QString& text) {
    auto found = shaped_.find(text);
    if (found != shaped_.end()) return *found;
    if (shaped_.size() >= kShapedTexts) shaped_.clear();
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.prepare(QTransform(), font_);
    return *shaped_.insert(text, line);
}

qreal CsvCellLines::advance(const QString& text) {
    const qreal counted = counted_advance(text);
    return counted >= 0 ? counted : shaped(text).size().width();
}

void CsvCellLines::draw(QPainter& painter, const QRect& box, const QString& text, bool right_aligned) {
    if (text.isEmpty()) return;
    // Printable ASCII shapes quickly (numbers rarely repeat); the rest is
    // kept shaped.
    const qreal counted = counted_advance(text);
    const QStaticText* line = counted >= 0 ? nullptr : &shaped(text);
    const qreal width = line == nullptr ? counted : line->size().width();
    const qreal x = right_aligned ? box.left() + box.width() - width : box.left();
    const qreal top = box.top() + (box.height() - metrics_.height()) / 2;
    const bool fits = line == nullptr && x >= box.left() && x + width <= box.left() + box.width();
    if (!fits) painter.setClipRect(box);
    if (line == nullptr) {
        painter.drawText(QPointF(x, top + metrics_.ascent()), text);
    } else {
        painter.drawStaticText(QPointF(x, top), *line);
    }
    if (!fits) painter.setClipping(false);
}

}  // namespace zun_app
