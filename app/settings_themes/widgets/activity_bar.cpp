#include "app/settings_themes/widgets/activity_bar.h"

#include <QFile>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "app/settings_themes/widgets/control_painting.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {
namespace {

// One path element per non-empty line of `path`, in a stroked frame.
QByteArray icon_document(const QByteArray& path, const QColor& color) {
    QString body;
    for (const QByteArray& line : path.split('\n')) {
        if (line.isEmpty()) continue;
        body += QStringLiteral("<path d='%1'/>").arg(QString::fromUtf8(line).toHtmlEscaped());
    }
    return stroked_svg_document(body, color);
}

QByteArray gear_document(const QColor& color) {
    QFile file(QString::fromLatin1(ActivityBar::kGearResource));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return svg;
}

}  // namespace

ActivityBar::ActivityBar(QWidget* parent) : QWidget(parent) {
    items_ = {
        {QStringLiteral("files"), "M4 3.5h8l2 2.5h6v14H4z M4 8.5h16"},
        {QStringLiteral("search"), "M11 4a7 7 0 1 0 0 14 7 7 0 0 0 0-14z\nM20 20l-4-4"},
        {QStringLiteral("git"),
         "M6 4v10\nM6 20a2 2 0 1 0 0-4 2 2 0 0 0 0 4z\nM6 6a2 2 0 1 0 0-4 2 2 0 0 0 0 4z\n"
         "M18 10a2 2 0 1 0 0-4 2 2 0 0 0 0 4z\nM18 8c0 4-5 4-12 6"},
        {QStringLiteral("plugin"), "M9 3v3 M15 3v3 M5 8h14v6a5 5 0 0 1-5 5h-4a5 5 0 0 1-5-5z M9 19v2 M15 19v2"},
        {QStringLiteral("book"), "M5 4h9a3 3 0 0 1 3 3v13a2.5 2.5 0 0 0-2.5-2.5H5z\nM5 4v13.5\nM17 7v13"},
        {QString::fromLatin1(kGearId), {}, true, 0, true},
    };
    apply_metrics();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        apply_metrics();
        update();
    });
}

void ActivityBar::apply_metrics() {
    const int rail = active_tokens().railW;
    setFixedWidth(rail);
    setMinimumHeight(rail * static_cast<int>(items_.size()) + 4);
}

QSize ActivityBar::sizeHint() const { return QSize(active_tokens().railW, 200); }

ActivityBar::Item* ActivityBar::find(const QString& id) {
    for (Item& item : items_) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

void ActivityBar::activateItem(const QString& id) {
    const Item* item = find(id);
    if (item == nullptr || !item->enabled) return;
    if (id != QLatin1String(kGearId)) {
        active_ = id;
        update();
    }
    emit activated(id);
}

void ActivityBar::setActive(const QString& id) {
    active_ = id;
    update();
}

void ActivityBar::setItemEnabled(const QString& id, bool enabled) {
    if (Item* item = find(id)) {
        item->enabled = enabled;
        update();
    }
}

void ActivityBar::setBadge(const QString& id, int badge) {
    if (Item* item = find(id)) {
        item->badge = badge;
        update();
    }
}

QRect ActivityBar::cell_rect(int index) const {
    const int rail = active_tokens().railW;
    if (index < 0 || index >= static_cast<int>(items_.size())) return {};
    const int top = items_[static_cast<size_t>(index)].bottom ? height() - rail : rail * index + 4;
    return QRect(0, top, rail, rail);
}

int ActivityBar::hit_test(const QPoint& point) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        if (cell_rect(i).contains(point)) return i;
    }
    return -1;
}

void ActivityBar::mousePressEvent(QMouseEvent* event) {
    const int hit = hit_test(event->position().toPoint());
    if (hit < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    activateItem(items_[static_cast<size_t>(hit)].id);
}

const QPixmap& ActivityBar::icon_pixmap(const Item& item, const QColor& color, int side, qreal ratio) {
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(item.id).arg(color.rgba()).arg(side).arg(ratio);
    const auto found = icons_.constFind(key);
    if (found != icons_.constEnd()) return *found;
    if (icons_.size() >= 64) icons_.clear();  // themes and sizes come and go

    const bool gear = item.id == QLatin1String(kGearId);
    QSvgRenderer renderer(gear ? gear_document(color) : icon_document(item.path, color));
    QPixmap pixmap;
    if (renderer.isValid() && side > 0) {
        pixmap = QPixmap(static_cast<int>(std::lround(side * ratio)), static_cast<int>(std::lround(side * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    return *icons_.insert(key, pixmap);
}

void ActivityBar::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = active_tokens();
    const int rail = t.railW;
    const int icon = t.railIcon;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), t.chrome);
    p.setPen(t.border);
    p.drawLine(width() - 1, 0, width() - 1, height());

    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        p.save();
        const int top = cell_rect(i).top();
        const bool is_active = item.id == active_;
        QColor color = is_active ? t.text : t.textFaint;
        if (!item.enabled) {
            color = t.textFaint;
            color.setAlphaF(0.4f);
        }
        if (is_active && item.enabled) p.fillRect(QRect(0, top + 8, 2, rail - 16), t.accent);

        const QRect square((rail - 1) / 2 - icon / 2, (2 * top + rail - 1) / 2 - icon / 2, icon, icon);
        const QPixmap& pixmap = icon_pixmap(item, color, icon, devicePixelRatioF());
        const bool gear = item.id == QLatin1String(kGearId);
        if (gear) p.setOpacity(color.alphaF());  // its document is drawn opaque
        if (!pixmap.isNull()) p.drawPixmap(square.topLeft(), pixmap);
        if (gear) p.setOpacity(1.0);

        if (item.badge > 0) {
            const QRect disc(QPoint(rail - 21, top + 6), QPoint(rail - 8, top + 19));
            p.setPen(Qt::NoPen);
            p.setBrush(t.accent);
            p.drawRoundedRect(disc, 7, 7);
            QFont font = p.font();
            font.setPixelSize(9);
            font.setWeight(QFont::Bold);
            p.setFont(font);
            p.setPen(t.accentText);
            // Long numbers are shown whole, spilling over the disc.
            p.drawText(disc, Qt::AlignCenter | Qt::TextDontClip, QString::number(item.badge));
        }
        p.restore();
    }
}

}  // namespace zun_app
