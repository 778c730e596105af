#include "app/settings_themes/widgets/segmented_control.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "app/settings_themes/widgets/control_painting.h"

namespace zun_app {
namespace {

constexpr int kLabelPadding = 22;

int label_width(const QString& label) {
    return QFontMetrics(pixel_font(12)).horizontalAdvance(label) + kLabelPadding;
}

}  // namespace

Segmented::Segmented(QWidget* parent) : QWidget(parent) { init_painted_control(this); }

Segmented::~Segmented() = default;

void Segmented::set_options(const QStringList& options) {
    options_ = options;
    if (index_ >= options_.size()) index_ = 0;
    updateGeometry();
    update();
}

void Segmented::set_index(int index) {
    if (index < 0 || index >= options_.size() || index == index_) return;
    index_ = index;
    update();
}

void Segmented::set_dimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    show_dimmed(this, dimmed_);
}

int Segmented::segment_left(int i) const {
    int x = 1;
    for (int j = 0; j < i && j < options_.size(); ++j) x += label_width(options_[j]);
    return x;
}

int Segmented::segment_width(int i) const {
    return i >= 0 && i < options_.size() ? label_width(options_[i]) : 0;
}

QSize Segmented::sizeHint() const {
    int width = 2 + std::max<int>(0, static_cast<int>(options_.size()) - 1);
    for (const QString& option : options_) width += label_width(option);
    return QSize(width, slate_base() ? 26 : 24);
}

void Segmented::mousePressEvent(QMouseEvent* event) {
    if (dimmed_ || options_.isEmpty()) return;
    const int x = mouse_x(event);
    int left = 1;
    for (int i = 0; i < options_.size(); ++i) {
        const int right = left + label_width(options_[i]);
        if (right > x) {
            if (i == index_) return;
            index_ = i;
            update();
            emit changed(i);
            return;
        }
        left = right;
    }
}

void Segmented::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = active_tokens();
    const int r = corner_radius(1);
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (dimmed_) p.setOpacity(kDimmedOpacity);

    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), r, r);
    p.setClipPath(clip);

    const QFont normal = pixel_font(12);
    const QFont bold = pixel_font(12, QFont::DemiBold);
    int x = 1;
    for (int i = 0; i < options_.size(); ++i) {
        const int w = label_width(options_[i]);
        const QRect segment(x, 0, w, h);
        if (i == index_) p.fillRect(segment, t.accentDim);
        if (i > 0) {
            p.setPen(border_pen(t.border));
            p.drawLine(QPointF(x, 0), QPointF(x, h));
        }
        p.setFont(i == index_ ? bold : normal);
        p.setPen(i == index_ ? t.accent : t.textDim);
        p.drawText(segment, Qt::AlignCenter, options_[i]);
        x += w;
    }

    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(border_pen(t.border));
    p.drawRoundedRect(outline_rect(*this), r, r);
}

}  // namespace zun_app
