#include "app/settings_themes/widgets/picker_control.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/settings_themes/widgets/control_painting.h"

namespace zun_app {
namespace {

constexpr char kChevronGlyph[] = "<path d='M6 9l6 6 6-6'/>";

}  // namespace

int ScrollableMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* data) const {
    if (hint == QStyle::SH_Menu_Scrollable) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
}

Picker::Picker(QWidget* parent) : QWidget(parent) { init_painted_control(this); }

Picker::~Picker() = default;

void Picker::set_items(const QStringList& items) {
    items_ = items;
    if (!items_.isEmpty() && !items_.contains(value_, Qt::CaseSensitive)) value_ = items_.first();
    update();
}

void Picker::set_value(const QString& value) {
    if (value == value_) return;
    value_ = value;
    update();
}

QSize Picker::sizeHint() const { return QSize(188, slate_base() ? 28 : 26); }

void Picker::mousePressEvent(QMouseEvent*) {
    if (items_.isEmpty()) return;
    QPointer<QMenu> menu = new QMenu(this);
    auto* style = new ScrollableMenuStyle;
    style->setParent(menu);
    menu->setStyle(style);
    for (const QString& item : std::as_const(items_)) {
        QAction* action = menu->addAction(item);
        action->setCheckable(true);
        action->setChecked(item == value_);
    }

    // The menu runs a nested event loop, and whatever is delivered inside
    // it (a queued rebuild of the settings page) may delete this picker and
    // the menu with it.
    QPointer<Picker> self(this);
    QAction* chosen = menu->exec(mapToGlobal(QPoint(0, height())));
    if (!self) return;
    const bool picked = chosen != nullptr && menu;
    const QString text = picked ? chosen->text() : QString();
    delete menu.data();

    if (!picked || text == value_) return;
    value_ = text;
    update();
    emit changed(value_);
}

void Picker::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = active_tokens();
    const int r = corner_radius(2);
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    p.setBrush(t.bg);
    p.setPen(border_pen(t.borderStrong));
    p.drawRoundedRect(outline_rect(*this), r, r);

    paint_glyph(p, QRect(w - 21, (h - 14) / 2, 14, 14), QString::fromLatin1(kChevronGlyph), t.textDim, 14);

    const QFont font = pixel_font(13);
    p.setFont(font);
    p.setPen(t.text);
    const QString shown = QFontMetrics(font).elidedText(value_, Qt::ElideRight, w - 40);
    p.drawText(QRect(11, 0, w - 40, h), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace zun_app
