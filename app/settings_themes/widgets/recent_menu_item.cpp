#include "app/settings_themes/widgets/recent_menu_item.h"

#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "app/settings_themes/widgets/file_type_marks.h"
#include "app/settings_themes/widgets/plain_tool_tip.h"
#include "app/settings_themes/widgets/control_painting.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

constexpr int kMonoPixels = 12;
constexpr int kNamePixels = 13;
constexpr int kMaxTextWidth = 320;
constexpr int kTextPadding = 80;

int row_height() {
    return active_tokens().density == QLatin1String("dense") ? RecentMenuItem::kDenseHeight : RecentMenuItem::kHeight;
}

// The theme's monospace list as families: split at commas, trimmed, double
// quotes removed, empty parts dropped; generic names stay plain names.
QFont mono_font(int pixels) {
    const QStringList families = font_families(active_tokens().mono);
    QFont font;
    if (!families.isEmpty()) font.setFamilies(families);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

RecentMenuItem::RecentMenuItem(const QString& path, int index, bool ambiguous, QWidget* parent)
    : QWidget(parent), path_(path), index_(index), ambiguous_(ambiguous) {
    const QFileInfo info(path);
    title_ = info.fileName();
    suffix_ = info.suffix();
    folder_ = QDir::toNativeSeparators(info.absolutePath());
    missing_ = !info.exists();
    setMouseTracking(true);
    setToolTip(plain_tool_tip(path));
    setFixedHeight(row_height());
}

void RecentMenuItem::show_project(const QString& name, const QString& folder) {
    title_ = name;
    folder_ = QDir::toNativeSeparators(folder);
    updateGeometry();
    update();
}

QString RecentMenuItem::second_text() const { return missing_ ? tr("Missing on disk") : folder_; }

QFont RecentMenuItem::name_font() const {
    QFont name = font();
    name.setPixelSize(kNamePixels);
    name.setStrikeOut(missing_);
    return name;
}

int RecentMenuItem::name_advance() const { return QFontMetrics(name_font()).horizontalAdvance(title_); }

QString RecentMenuItem::folder_text(int width) const {
    const int n = name_advance();
    if (width - n < 81) return {};
    if (missing_) return second_text();
    const int available = width - n - 80;
    return QFontMetrics(mono_font(kMonoPixels))
        .elidedText(folder_, ambiguous_ ? Qt::ElideLeft : Qt::ElideMiddle, available);
}

QSize RecentMenuItem::sizeHint() const {
    const int name = fontMetrics().horizontalAdvance(title_);
    const int second = QFontMetrics(mono_font(kMonoPixels)).horizontalAdvance(second_text());
    return QSize(std::min(name + second, kMaxTextWidth) + kTextPadding, row_height());
}

void RecentMenuItem::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = active_tokens();
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    if (hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentDim);
        const qreal radius = t.radius - 1;
        p.drawRoundedRect(QRect(2, 1, w - 4, h - 2), radius, radius);
    }

    const QFont mono = mono_font(kMonoPixels);
    if (index_ < 9) {
        QFont digit = mono;
        digit.setUnderline(true);
        p.setFont(digit);
        p.setPen(hovered_ ? t.accent : t.textFaint);
        p.drawText(QRect(8, 0, 14, h), Qt::AlignCenter, QString::number(index_ + 1));
        p.setFont(font());
    }

    if (missing_) {
        QFont sign = font();
        sign.setPixelSize(kNamePixels);
        p.setFont(sign);
        p.setPen(t.warn);
        p.drawText(QRect(31, 0, 12, h), Qt::AlignCenter, QString(QChar(0x26A0)));
        p.setFont(font());
    } else {
        draw_file_type_mark(p, 31, h / 2, suffix_, ThemeManager::instance().mode(), t);
    }

    const int n = name_advance();
    p.setFont(name_font());
    p.setPen(missing_ ? t.textDim : t.text);
    p.drawText(QRect(52, 0, n + 2, h), Qt::AlignLeft | Qt::AlignVCenter, title_);

    const QString folder = folder_text(w);
    if (folder.isEmpty()) return;
    p.setFont(mono);
    p.setPen(t.textFaint);
    p.drawText(QRect(n + 70, 0, w - n - 80, h), Qt::AlignRight | Qt::AlignVCenter, folder);
}

void RecentMenuItem::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) emit triggered();
}

void RecentMenuItem::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void RecentMenuItem::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

QLabel* make_group_head(const QString& text) {
    auto* label = new QLabel(text.toUpper());
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("color:%1; font-size:11px; font-weight:600; letter-spacing:1px; padding-top:18px; "
                       "padding-bottom:6px;")
            .arg(active_tokens().textDim.name(QColor::HexRgb)));
    return label;
}

}  // namespace zun_app
