#include "app/search_panel/results/search_result_delegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

#include "app/search_panel/results/search_result_model.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/control_painting.h"
#include "app/settings_themes/widgets/file_type_marks.h"
#include "app/settings_themes/widgets/find_glyphs.h"

namespace zun_app {

namespace {

using Model = SearchResultModel;

QColor with_alpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

QFont sized(const QFont& base, int pixels, int weight) {
    QFont font = base;
    font.setPixelSize(pixels);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool file_row = index.data(Model::KindRole).toInt() == 0;
    return {option.rect.width(), file_row ? kFileRowHeight : kLineRowHeight};
}

QFont SearchResultDelegate::line_font() {
    QFont font;
    const QString families = ThemeManager::instance().tokens().mono;
    QStringList list;
    for (const QString& family : families.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString name = family.trimmed();
        if (name.size() >= 2 && (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\'')))) {
            name = name.mid(1, name.size() - 2);
        }
        if (!name.isEmpty()) list.append(name);
    }
    if (!list.isEmpty()) font.setFamilies(list);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    return font;
}

QString SearchResultDelegate::count_badge(int n) {
    return n >= 2 ? QStringLiteral("×%1").arg(n) : QString();
}

bool SearchResultDelegate::hits_chevron(const QRect& rect, const QPoint& point) {
    return rect.contains(point) && point.x() >= rect.left() + 6 && point.x() < rect.left() + 27;
}

int SearchResultDelegate::draw_badge(QPainter& painter, const QFont& font, const QString& text, int right,
                                     int centre_y, const QColor& background, const QColor& foreground) {
    const QFont badge_font = sized(font, 10, 600);
    const int tw = std::max(8, QFontMetrics(badge_font).horizontalAdvance(text));
    const QRect box(right - tw - 10, centre_y - 8, tw + 10, 16);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, 8, 8);
    painter.setFont(badge_font);
    painter.setPen(foreground);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return right - tw - 10;
}

int SearchResultDelegate::placeholder_width(int row, int text_width) {
    const int64_t percent = (int64_t(row) * 37 % 40) + 45;
    return int(percent * std::max(0, text_width) / 100);
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, tokens.accentDim);
    if (index.data(Model::KindRole).toInt() == 0) {
        paint_file(*painter, option, index);
    } else {
        paint_line(*painter, option, index);
    }
    painter->restore();
}

void SearchResultDelegate::paint_file(QPainter& painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const ThemeManager& themes = ThemeManager::instance();
    const ThemeTokens& tokens = themes.tokens();
    const int L = option.rect.left();
    const int T = option.rect.top();
    const int H = option.rect.height();
    const int R = L + option.rect.width();
    const int cy = T + H / 2;

    const QRect square(L + 10, cy - 6, 13, 13);
    painter.save();
    if (index.data(Model::CollapsedRole).toBool()) {
        const QPointF centre = QRectF(square).center();
        painter.translate(centre);
        painter.rotate(-90);
        painter.translate(-centre);
    }
    paint_glyph(painter, square, find_glyph_body(FindGlyph::Chevron), tokens.textFaint, 13);
    painter.restore();

    draw_file_type_mark(painter, L + 28, cy, index.data(Model::SuffixRole).toString(), themes.mode(), tokens);

    const int B = draw_badge(painter, option.font, QString::number(index.data(Model::LineCountRole).toLongLong()),
                             R - 10, cy, tokens.accentDim, tokens.accent);

    const QFont name_font = sized(option.font, 13, 500);
    const QString name = index.data(Model::NameRole).toString();
    const QFontMetrics name_metrics(name_font);
    const int available = (B - 8) - (L + 44);
    const int w = std::max(0, std::min(name_metrics.horizontalAdvance(name), available));
    painter.setFont(name_font);
    painter.setPen(tokens.text);
    painter.drawText(QRect(L + 44, T, w, H), Qt::AlignLeft | Qt::AlignVCenter,
                     name_metrics.elidedText(name, Qt::ElideRight, w));

    const QString dir = index.data(Model::DirRole).toString();
    const int S = (B - 8) - (L + 44 + w + 6);
    if (!dir.isEmpty() && S > 0) {
        const QFont dir_font = sized(option.font, 11, 0);
        painter.setFont(dir_font);
        painter.setPen(tokens.textFaint);
        painter.drawText(QRect(L + 44 + w + 6, T, S, H), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(dir_font).elidedText(dir, Qt::ElideRight, S));
    }
}

void SearchResultDelegate::paint_line(QPainter& painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int L = option.rect.left();
    const int T = option.rect.top();
    const int H = option.rect.height();
    const int R = L + option.rect.width();
    const int cy = T + H / 2;
    const QFont font = line_font();

    painter.setFont(font);
    painter.setPen(tokens.gutter);
    painter.drawText(QRect(L, T, 21, H), Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                     QString::number(index.data(Model::Line0Role).toLongLong() + 1));

    if (!index.data(Model::LoadedRole).toBool()) {
        const int width = placeholder_width(index.row(), (R - 10) - (L + 30));
        painter.setPen(Qt::NoPen);
        painter.setBrush(with_alpha(tokens.textFaint, 0.18));
        painter.drawRoundedRect(QRect(L + 30, cy - 3, width, 6), 3, 3);
        return;
    }

    QString text = index.data(Model::TextRole).toString();
    const QList<int> starts = index.data(Model::StartsRole).value<QList<int>>();
    const QList<int> lengths = index.data(Model::LengthsRole).value<QList<int>>();
    if (text.size() > kMaxLaidOut) {
        qsizetype cut = kMaxLaidOut;
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text.truncate(cut);
    }
    int E = R - 10;
    if (starts.size() >= 2) {
        E = draw_badge(painter, option.font, count_badge(int(starts.size())), E, cy, with_alpha(tokens.textFaint, 0.15),
                       tokens.textDim) -
            6;
    }

    QTextLayout layout(text, font);
    // Left to right whatever the text: a line that opens in Arabic or Hebrew
    // would otherwise stand at the far end of the 100,000 px line.
    QTextOption text_option;
    text_option.setTextDirection(Qt::LeftToRight);
    text_option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(text_option);
    QList<QTextLayout::FormatRange> ranges;
    const qsizetype count = std::min(starts.size(), lengths.size());
    for (qsizetype i = 0; i < count; ++i) {
        const int s = starts[i];
        const int n = lengths[i];
        if (n < 1 || s < 0 || int64_t(s) + n > text.size()) continue;
        QTextLayout::FormatRange range;
        range.start = s;
        range.length = n;
        range.format.setBackground(tokens.match);
        range.format.setForeground(tokens.text);
        ranges.append(range);
    }
    layout.setFormats(ranges);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(100000);
    layout.endLayout();
    if (!line.isValid()) return;

    painter.setPen(tokens.textFaint);
    painter.setClipRect(QRect(L + 30, T, std::max(0, E - (L + 30)), H));
    const qreal y = (T + H / 2.0) - line.height() / 2.0;
    layout.draw(&painter, QPointF(L + 30, y));
}

}  // namespace zun_app
