#include "app/settings_themes/widgets/slider_control.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/settings_themes/widgets/control_painting.h"

namespace zun_app {
namespace {

constexpr int kTrackLeft = 7;
constexpr int kTrackHeight = 4;
constexpr int kKnob = 14;
constexpr int kSuffixWidth = 46;

}  // namespace

Slider::Slider(QWidget* parent) : QWidget(parent) { init_painted_control(this); }

Slider::~Slider() = default;

void Slider::configure(int minimum, int maximum, const QString& suffix) {
    minimum_ = minimum;
    // At INT_MAX there is no minimum + 1: the range stays empty.
    maximum_ = minimum < INT_MAX ? std::max(maximum, minimum + 1) : INT_MAX;
    suffix_ = suffix;
    value_ = clamp_value(value_, minimum_, maximum_);
    update();
}

void Slider::set_value(int value) {
    const int clamped = clamp_value(value, minimum_, maximum_);
    if (clamped == value_) return;
    value_ = clamped;
    update();
}

int Slider::track_length() const { return width() - 72; }

int Slider::knob_offset() const {
    const double span = static_cast<double>(maximum_) - minimum_;
    const double f = maximum_ > minimum_ ? (static_cast<double>(value_) - minimum_) / span : 0.0;
    return static_cast<int>(std::lround(f * track_length()));
}

QSize Slider::sizeHint() const { return QSize(236, 18); }

void Slider::move_to(int x) {
    const int length = track_length();
    if (length < 1) return;
    const double t = std::clamp((static_cast<double>(x) - kTrackLeft) / length, 0.0, 1.0);
    const double span = static_cast<double>(maximum_) - minimum_;
    const int next = clamp_value(minimum_ + std::llround(span * t), minimum_, maximum_);
    if (next == value_) return;
    value_ = next;
    update();
    emit changed(value_);
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    move_to(mouse_x(event));
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move_to(mouse_x(event));
}

void Slider::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = active_tokens();
    const int h = height();
    const int top = h / 2 - 2;
    const int k = knob_offset();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(Qt::NoPen);
    p.setBrush(t.border);
    p.drawRoundedRect(QRectF(kTrackLeft, top, track_length(), kTrackHeight), 2, 2);
    p.setBrush(t.accent);
    p.drawRoundedRect(QRectF(kTrackLeft, top, k, kTrackHeight), 2, 2);

    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.setPen(border_pen(t.borderStrong));
    p.drawEllipse(QRectF(k, h * 0.5 - kKnob / 2.0, kKnob, kKnob));

    p.setFont(pixel_font(12));
    p.setPen(t.text);
    p.drawText(QRect(width() - kSuffixWidth, 0, kSuffixWidth, h), Qt::AlignRight | Qt::AlignVCenter, suffix_);
}

}  // namespace zun_app
