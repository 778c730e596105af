#include "app/settings_themes/widgets/stepper_control.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "app/settings_themes/widgets/control_painting.h"

namespace zun_app {
namespace {

constexpr int kButtonWidth = 24;
constexpr int kSuffixGap = 2;
constexpr char kMinusGlyph[] = "<path d='M5 12h14'/>";
constexpr char kPlusGlyph[] = "<path d='M12 5v14'/><path d='M5 12h14'/>";

}  // namespace

Stepper::Stepper(QWidget* parent) : QWidget(parent) { init_painted_control(this); }

Stepper::~Stepper() = default;

void Stepper::configure(int minimum, int maximum, int step, const QString& suffix) {
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step < 2 ? 1 : step;
    suffix_ = suffix;
    value_ = clamp_value(value_, minimum_, maximum_);
    updateGeometry();
    update();
}

void Stepper::set_value(int value) {
    const int clamped = clamp_value(value, minimum_, maximum_);
    if (clamped == value_) return;
    value_ = clamped;
    update();
}

void Stepper::set_dimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    show_dimmed(this, dimmed_);
}

QSize Stepper::sizeHint() const {
    const QFontMetrics metrics(pixel_font(13));
    const int text = std::max(26, metrics.horizontalAdvance(QString::number(maximum_) + suffix_));
    return QSize(text + 66, slate_base() ? 26 : 24);
}

QRect Stepper::number_rect() const {
    const QFontMetrics metrics(pixel_font(13));
    const int tw = metrics.horizontalAdvance(QString::number(value_));
    const int sw = suffix_.isEmpty() ? 0 : metrics.horizontalAdvance(suffix_) + kSuffixGap;
    const int x0 = (width() - 1) / 2 - (sw + tw) / 2;
    return QRect(x0, 0, tw, height());
}

QRect Stepper::suffix_rect() const {
    if (suffix_.isEmpty()) return {};
    const QRect number = number_rect();
    const int sw = QFontMetrics(pixel_font(13)).horizontalAdvance(suffix_);
    return QRect(number.right() + 1 + kSuffixGap, 0, sw, height());
}

void Stepper::mousePressEvent(QMouseEvent* event) {
    if (dimmed_) return;
    const int x = mouse_x(event);
    long long next = value_;
    if (x <= kButtonWidth - 1) {
        next -= step_;
    } else if (x >= width() - kButtonWidth) {
        next += step_;
    } else {
        return;
    }
    const int clamped = clamp_value(next, minimum_, maximum_);
    if (clamped == value_) return;
    value_ = clamped;
    update();
    emit changed(value_);
}

void Stepper::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = active_tokens();
    const int r = corner_radius(1);
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (dimmed_) p.setOpacity(kDimmedOpacity);

    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), r, r);
    p.save();
    p.setClipPath(clip);
    p.fillRect(rect(), t.bg);
    p.restore();

    p.setPen(border_pen(t.border));
    p.drawLine(QPointF(kButtonWidth, 0), QPointF(kButtonWidth, h));
    p.drawLine(QPointF(w - kButtonWidth, 0), QPointF(w - kButtonWidth, h));

    paint_glyph(p, QRect(0, 0, kButtonWidth, h), QString::fromLatin1(kMinusGlyph), t.textDim, 14);
    paint_glyph(p, QRect(w - kButtonWidth, 0, kButtonWidth, h), QString::fromLatin1(kPlusGlyph), t.textDim, 14);

    // Both texts are left-aligned from their start; the rects run to the
    // right edge so that nothing is clipped.
    p.setFont(pixel_font(13));
    const QRect number = number_rect();
    p.setPen(t.text);
    p.drawText(QRect(number.left(), 0, w - number.left(), h), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(value_));
    if (!suffix_.isEmpty()) {
        const QRect suffix = suffix_rect();
        p.setPen(t.textFaint);
        p.drawText(QRect(suffix.left(), 0, w - suffix.left(), h), Qt::AlignLeft | Qt::AlignVCenter, suffix_);
    }

    p.setBrush(Qt::NoBrush);
    p.setPen(border_pen(t.border));
    p.drawRoundedRect(outline_rect(*this), r, r);
}

}  // namespace zun_app
