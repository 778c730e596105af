#include "app/format_views/diff/diff_icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

QString icon_body(const QStringList& paths) {
    QString body;
    for (const QString& d : paths) body += QStringLiteral("<path d='%1'/>").arg(d);
    return body;
}

const QString kGitIcon = icon_body({
    QStringLiteral("M6 4v10"),
    QStringLiteral("M6 20a2 2 0 1 0 0-4 2 2 0 0 0 0 4z"),
    QStringLiteral("M6 6a2 2 0 1 0 0-4 2 2 0 0 0 0 4z"),
    QStringLiteral("M18 10a2 2 0 1 0 0-4 2 2 0 0 0 0 4z"),
    QStringLiteral("M18 8c0 4-5 4-12 6"),
});
const QString kHistoryIcon = icon_body({
    QStringLiteral("M12 7v5l3 2"),
    QStringLiteral("M3.5 12a8.5 8.5 0 1 0 2.6-6.1"),
    QStringLiteral("M3 4v3.5h3.5"),
});
const QString kStageInIcon = icon_body({
    QStringLiteral("M12 3v9"),
    QStringLiteral("M8.5 8.5l3.5 3.5 3.5-3.5"),
    QStringLiteral("M4 15v3a1.5 1.5 0 0 0 1.5 1.5h13A1.5 1.5 0 0 0 20 18v-3"),
});
const QString kUnstageOutIcon = icon_body({
    QStringLiteral("M12 12V3"),
    QStringLiteral("M8.5 6.5l3.5-3.5 3.5 3.5"),
    QStringLiteral("M4 15v3a1.5 1.5 0 0 0 1.5 1.5h13A1.5 1.5 0 0 0 20 18v-3"),
});
const QString kTrashIcon = icon_body({
    QStringLiteral("M5 7h14"),
    QStringLiteral("M9 7V5.2A1.2 1.2 0 0 1 10.2 4h3.6A1.2 1.2 0 0 1 15 5.2V7"),
    QStringLiteral("M6.5 7l1 12.2A1.2 1.2 0 0 0 8.7 20.4h6.6a1.2 1.2 0 0 0 1.2-1.2L17.5 7"),
    QStringLiteral("M10 11v5.5"),
    QStringLiteral("M14 11v5.5"),
});
const QString kWarnIcon = icon_body({
    QStringLiteral("M12 4l9 16H3z"),
    QStringLiteral("M12 10v4"),
    QStringLiteral("M12 17.5h.01"),
});

namespace {

// Rendering an icon parses its SVG; a screen of hunk bands draws the same few
// icons over and over, so the pixmaps are kept, a theme's worth at a time.
const QPixmap& icon_pixmap(const QString& body, const QColor& color, int size) {
    static QHash<QString, QPixmap> kept;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = std::max<qreal>(screen != nullptr ? screen->devicePixelRatio() : 1.0, 2.0);
    const QString key = QStringLiteral("%1|%2|%3|").arg(color.rgba()).arg(size).arg(scale) + body;
    const auto found = kept.constFind(key);
    if (found != kept.constEnd()) return *found;
    if (kept.size() >= 64) kept.clear();
    return *kept.insert(key, render_vector_icon(body, color, size, scale));
}

QColor with_alpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

}  // namespace

void paint_diff_icon(QPainter& painter, const QRect& target, const QString& body, const QColor& color, int size) {
    const QPixmap& pixmap = icon_pixmap(body, color, size);
    if (pixmap.isNull()) return;
    painter.drawPixmap(QPoint(target.left() + (target.width() - size) / 2, target.top() + (target.height() - size) / 2),
                       pixmap);
}

QRect paint_icon_button(QPainter& painter, const ThemeTokens& tokens, const QString& body, int x, int y,
                        bool destructive, BtnState state) {
    const QRect button = icon_button_rect(x, y);
    const qreal radius = std::max(tokens.radius, 4) - 2;
    QColor outline = tokens.border;
    QColor icon = tokens.textDim;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (state == BtnState::Hover) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(destructive ? tokens.delBg : tokens.accentDim);
        painter.drawRoundedRect(QRectF(x, y, 28, 22), radius, radius);
        outline = icon = destructive ? tokens.del : tokens.accent;
    } else if (state == BtnState::Disabled) {
        outline = with_alpha(tokens.border, tokens.border.alphaF() * 0.6);
        icon = with_alpha(tokens.textFaint, 0.6);
    }
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(x, y, 28, 22), radius, radius);
    painter.restore();
    const int cx = x + 13;
    const int cy = y + 10;
    paint_diff_icon(painter, QRect(cx - 7, cy - 7, 15, 15), body, icon, 15);
    return button;
}

}  // namespace zun_app
