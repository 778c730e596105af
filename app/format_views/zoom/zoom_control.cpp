#include "app/format_views/zoom/zoom_control.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include "app/format_views/zoom/zoom_glyphs.h"
#include "app/format_views/zoom/zoom_menu.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

constexpr char kStyle[] =
    "QWidget#zoomControl { border:1px solid %1; border-radius:%2px; background:transparent; }"
    "QToolButton#zoomOut, QToolButton#zoomIn { border:none; background:transparent; }"
    "QToolButton#zoomOut:hover, QToolButton#zoomIn:hover { background:%3; }"
    "QToolButton#zoomPct { border:none; background:%4; color:%5; font-family:%6; font-size:11px; min-width:32px; "
    "padding:0 8px; }"
    "QFrame#zoomDiv { color:%7; }";

constexpr int kMenuGap = 6;

QToolButton* make_button(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame* make_divider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setObjectName(QStringLiteral("zoomDiv"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    return divider;
}

}  // namespace

ZoomControl::ZoomControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zoomControl"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    zoom_out_ = make_button(this, "zoomOut");
    zoom_out_->setFixedWidth(26);
    zoom_out_->setIconSize(QSize(13, 13));
    zoom_out_->setToolTip(tr("Zoom out · Ctrl −"));
    zoom_pct_ = make_button(this, "zoomPct");
    zoom_pct_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The chevron follows the number.
    zoom_pct_->setLayoutDirection(Qt::RightToLeft);
    zoom_pct_->setIconSize(QSize(12, 12));
    zoom_pct_->setText(QStringLiteral("100%"));
    zoom_pct_->setToolTip(tr("Zoom level"));
    zoom_in_ = make_button(this, "zoomIn");
    zoom_in_->setFixedWidth(26);
    zoom_in_->setIconSize(QSize(13, 13));
    zoom_in_->setToolTip(tr("Zoom in · Ctrl +"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(zoom_out_);
    layout->addWidget(make_divider(this));
    layout->addWidget(zoom_pct_);
    layout->addWidget(make_divider(this));
    layout->addWidget(zoom_in_);

    // Without a model the percentage button opens nothing (open_menu).
    connect(zoom_pct_, &QToolButton::clicked, this, &ZoomControl::toggle_menu);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ZoomControl::apply_theme);
    apply_theme();
}

void ZoomControl::bind(ZoomModel* model) {
    if (model == nullptr || model_ == model) return;
    model_ = model;
    connect(zoom_out_, &QToolButton::clicked, model, &ZoomModel::step_down);
    connect(zoom_in_, &QToolButton::clicked, model, &ZoomModel::step_up);
    connect(model, &ZoomModel::changed, this, &ZoomControl::on_model_changed);
    on_model_changed(model->zoom_percent(), model->fit());
}

void ZoomControl::on_model_changed(int zoom, FitMode fit) {
    zoom_pct_->setText(QStringLiteral("%1%").arg(zoom));
    const int percent = model_ != nullptr ? model_->zoom_percent() : zoom;
    zoom_out_->setEnabled(percent > ZoomModel::kMinPercent);
    zoom_in_->setEnabled(percent < ZoomModel::kMaxPercent);
    if (menu_ != nullptr && menu_->isVisible()) menu_->set_state(zoom, fit);
}

void ZoomControl::toggle_menu() {
    if (menu_open_) {
        close_menu();
        return;
    }
    if (since_close_.isValid() && since_close_.elapsed() < kReopenGuardMs) return;
    open_menu();
}

void ZoomControl::open_menu() {
    if (model_ == nullptr) return;
    if (menu_ == nullptr) {
        menu_ = new ZoomMenu(this);
        connect(menu_, &ZoomMenu::stepUp, model_, &ZoomModel::step_up);
        connect(menu_, &ZoomMenu::stepDown, model_, &ZoomModel::step_down);
        connect(menu_, &ZoomMenu::actualSize, model_, &ZoomModel::actual_size);
        connect(menu_, &ZoomMenu::presetChosen, model_, &ZoomModel::set_zoom);
        connect(menu_, &ZoomMenu::fitChosen, model_, &ZoomModel::request_fit);
        connect(menu_, &ZoomMenu::dismissed, this, &ZoomControl::menu_closed);
    }
    menu_->set_state(model_->zoom_percent(), model_->fit());
    const QPoint corner = mapToGlobal(QPoint(width(), height() + kMenuGap));
    menu_->move(corner.x() - menu_->width(), corner.y());
    menu_->show();
    menu_open_ = true;
    apply_theme();
}

void ZoomControl::close_menu() {
    if (menu_ != nullptr) menu_->close();
    menu_closed();
}

void ZoomControl::menu_closed() {
    menu_open_ = false;
    since_close_.restart();
    apply_theme();
}

void ZoomControl::apply_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QString frame = menu_open_ ? t.accent.name(QColor::HexRgb) : css_rgba(t.border);
    const QString pct_background = menu_open_ ? css_rgba(t.accentDim) : QStringLiteral("transparent");
    const QString pct_text = menu_open_ ? t.accent.name(QColor::HexRgb) : t.text.name(QColor::HexRgb);
    setStyleSheet(QString::fromLatin1(kStyle)
                      .arg(frame, QString::number(t.radius - 1), css_rgba(t.accentDim), pct_background, pct_text,
                           css_font_families(t.mono), css_rgba(t.border)));
    retint_icons();
}

void ZoomControl::retint_icons() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    zoom_out_->setIcon(zoom_icon(ZoomGlyph::Minus, t.textDim, 13));
    zoom_in_->setIcon(zoom_icon(ZoomGlyph::Plus, t.textDim, 13));
    zoom_pct_->setIcon(zoom_icon(ZoomGlyph::ChevronDown, menu_open_ ? t.accent : t.textFaint, 12));
}

}  // namespace zun_app
