#include "app/editor_tab/tabbar/editor_tab_bar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "app/settings_themes/widgets/file_type_marks.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

constexpr int kChromeWidth = 57;  // mark, gaps and the end of the tab around the title
constexpr int kTitleMax = 143;
constexpr int kMinWidth = 60;
constexpr qsizetype kRememberedTitles = 512;
constexpr int kTitleLeft = 31;
constexpr int kMarkLeft = 12;

QString without_one_star(QString text) {
    if (text.endsWith(QLatin1Char('*'))) text.chop(1);
    return text;
}

// The extension the mark is chosen by: from the file name of the path (or
// title), every trailing "*" removed.
QString mark_extension(QString name) {
    while (name.endsWith(QLatin1Char('*'))) name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

int centre_line(const QRect& r) { return (r.top() + r.bottom()) / 2; }

QColor with_alpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

}  // namespace

EditorTabBar::EditorTabBar(QWidget* parent) : QTabBar(parent) {
    setExpanding(false);
    setDrawBase(false);
    setMovable(true);
    setAttribute(Qt::WA_MouseTracking);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize EditorTabBar::tabSizeHint(int index) const {
    const QString title = without_one_star(tabText(index));
    if (measured_in_ != font() || title_advances_.size() > kRememberedTitles) {
        title_advances_.clear();
        measured_in_ = font();
    }
    auto known = title_advances_.constFind(title);
    if (known == title_advances_.constEnd())
        known = title_advances_.insert(title, QFontMetrics(font()).horizontalAdvance(title));
    const int advance = *known;
    const int width = advance < 4 ? kMinWidth : kChromeWidth + std::min(advance, kTitleMax);
    return {width, ThemeManager::instance().tokens().tabH};
}

QSize EditorTabBar::sizeHint() const {
    const QSize base = QTabBar::sizeHint();
    if (count() > 0) return base;
    return {base.width(), ThemeManager::instance().tokens().tabH};
}

QRect EditorTabBar::closeRect(int index) const {
    const QRect r = tabRect(index);
    if (!r.isValid()) return {};
    const int cy = centre_line(r);
    return QRect(QPoint(r.right() - 26, cy - 7), QPoint(r.right() - 13, cy + 6));
}

bool EditorTabBar::over_current_close(const QPoint& pos) const {
    return currentIndex() >= 0 && closeRect(currentIndex()).contains(pos);
}

void EditorTabBar::mousePressEvent(QMouseEvent* event) {
    // QTabBar selects on the press; a press on another tab's dot therefore
    // must not become a close on the release.
    if (event->button() == Qt::LeftButton) press_on_close_ = over_current_close(event->position().toPoint());
    QTabBar::mousePressEvent(event);
}

void EditorTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool close = press_on_close_ && over_current_close(event->position().toPoint());
        press_on_close_ = false;
        if (close) {
            const int index = currentIndex();
            QTabBar::mouseReleaseEvent(event);  // ends QTabBar's own press and move bookkeeping
            if (index >= 0 && index < count()) emit tabCloseRequested(index);
            return;
        }
    }
    QTabBar::mouseReleaseEvent(event);
}

void EditorTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && tabAt(event->position().toPoint()) < 0) {
        emit newTabRequested();
        return;
    }
    QTabBar::mouseDoubleClickEvent(event);
}

void EditorTabBar::mouseMoveEvent(QMouseEvent* event) {
    const bool hover = over_current_close(event->position().toPoint());
    if (hover != close_hover_) {
        close_hover_ = hover;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void EditorTabBar::leaveEvent(QEvent* event) {
    if (close_hover_) {
        close_hover_ = false;
        update();
    }
    QTabBar::leaveEvent(event);
}

void EditorTabBar::paintEvent(QPaintEvent*) {
    const ThemeManager& theme = ThemeManager::instance();
    const ThemeTokens& t = theme.tokens();
    const bool mac = t.chromeKind == QLatin1String("mac");
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), t.chrome);
    const QFontMetrics metrics(font());

    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        if (!r.isValid() || !r.intersects(rect())) continue;
        const bool current = i == currentIndex();
        const int cy = centre_line(r);
        p.save();
        if (current) p.fillRect(r, t.bg);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), t.border);
        if (current) p.fillRect(QRect(r.left(), mac ? r.top() : r.bottom() - 1, r.width(), 2), t.accent);

        const QString tip = tabToolTip(i);
        draw_file_type_mark(p, r.left() + kMarkLeft, cy, mark_extension(tip.isEmpty() ? tabText(i) : tip),
                            theme.mode(), t);

        const QColor title_color = current ? t.text : t.textDim;
        const QString title = without_one_star(tabText(i));
        const int room = std::max(0, r.width() - kChromeWidth);
        p.setFont(font());
        p.setPen(title_color);
        p.drawText(QRect(r.left() + kTitleLeft, r.top(), room, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.horizontalAdvance(title) > room ? metrics.elidedText(title, Qt::ElideRight, room) : title);

        const bool dirty = tabData(i).toBool();
        const bool cross = current && (!dirty || close_hover_);
        if (cross) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(with_alpha(t.textDim, 0.6), 1.4));
            p.drawLine(QPoint(r.right() - 23, cy - 4), QPoint(r.right() - 16, cy + 3));
            p.drawLine(QPoint(r.right() - 16, cy - 4), QPoint(r.right() - 23, cy + 3));
        } else if (dirty) {
            const int cx = (2 * r.right() - 39) / 2, dy = (2 * cy - 1) / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(title_color);
            p.drawEllipse(QRect(QPoint(cx - 3, dy - 3), QPoint(cx + 2, dy + 2)));
        }
        p.restore();
    }
}

}  // namespace zun_app
