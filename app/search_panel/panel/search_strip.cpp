#include "app/search_panel/panel/search_strip.h"

#include <QPainter>

#include <algorithm>

namespace zun_app {

SearchStrip::SearchStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searchStrip"));
    setFixedHeight(2);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Showing and hiding the strip never moves what lies below it.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setProperty("fraction", -1.0);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &SearchStrip::tick);
    hide();
}

SearchStrip::~SearchStrip() = default;

void SearchStrip::set_color(const QColor& color) {
    color_ = color;
    update();
}

void SearchStrip::set_fraction(double fraction) {
    fraction_ = fraction;
    setProperty("fraction", fraction);
    update();
    apply_animation();
}

void SearchStrip::set_active(bool active) {
    active_ = active;
    apply_animation();
}

QRect SearchStrip::bar_rect() const {
    const int w = width();
    if (fraction_ >= 0) return QRect(0, 0, int(std::min(fraction_, 1.0) * w), height());
    const int segment = int(w * 0.25);
    const int right = int((w + segment) * phase_);
    return QRect(right - segment, 0, segment, height());
}

void SearchStrip::paintEvent(QPaintEvent*) {
    if (!color_.isValid()) return;
    QPainter painter(this);
    painter.fillRect(bar_rect().intersected(rect()), color_);
}

void SearchStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    apply_animation();
}

void SearchStrip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    apply_animation();
}

void SearchStrip::apply_animation() {
    const bool wanted = active_ && fraction_ < 0 && isVisible();
    if (wanted && !timer_.isActive()) timer_.start();
    if (!wanted) timer_.stop();
}

void SearchStrip::tick() {
    phase_ += kPhaseStep;
    if (phase_ > 1.0) phase_ = 0.0;
    update();
}

}  // namespace zun_app
