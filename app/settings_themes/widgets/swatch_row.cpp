#include "app/settings_themes/widgets/swatch_row.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

#include "app/settings_themes/widgets/control_painting.h"

namespace zun_app {
namespace {

constexpr int kPitch = 29;
constexpr int kCell = 28;
constexpr int kDot = 20;
constexpr char kCheckGlyph[] = "<path d='M5 12.5l4.5 4.5L19 7'/>";

}  // namespace

SwatchRow::SwatchRow(QWidget* parent) : QWidget(parent) { init_painted_control(this); }

SwatchRow::~SwatchRow() = default;

void SwatchRow::set_colors(const QStringList& colors) {
    colors_ = colors;
    if (index_ >= colors_.size()) index_ = 0;
    updateGeometry();
    update();
}

void SwatchRow::set_index(int index) {
    if (index < 0 || index >= colors_.size() || index == index_) return;
    index_ = index;
    update();
}

QSize SwatchRow::sizeHint() const {
    const int count = static_cast<int>(colors_.size());
    return QSize(count > 0 ? count * kPitch - 1 : 20, 28);
}

int SwatchRow::swatch_at(int x) const {
    if (x < 0) return -1;
    const int i = x / kPitch;
    if (i >= colors_.size() || x >= kPitch * i + kCell) return -1;
    return i;
}

void SwatchRow::mousePressEvent(QMouseEvent* event) {
    if (colors_.isEmpty()) return;
    const int hit = swatch_at(mouse_x(event));
    if (hit < 0 || hit == index_) return;
    index_ = hit;
    update();
    emit changed(hit);
}

void SwatchRow::paintEvent(QPaintEvent*) {
    if (colors_.isEmpty()) return;
    const ThemeTokens& t = active_tokens();
    const int y = height() / 2 - 10;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    if (index_ >= 0 && index_ < colors_.size()) {
        const int x = 4 + kPitch * index_;
        p.setBrush(QColor::fromString(colors_[index_]));
        p.drawEllipse(QRectF(x - 4, y - 4, 28, 28));
        p.setBrush(t.bg);
        p.drawEllipse(QRectF(x - 2, y - 2, 24, 24));
    }
    for (int i = 0; i < colors_.size(); ++i) {
        p.setBrush(QColor::fromString(colors_[i]));
        p.drawEllipse(QRectF(4 + kPitch * i, y, kDot, kDot));
    }
    if (index_ >= 0 && index_ < colors_.size()) {
        paint_glyph(p, QRect(4 + kPitch * index_, y, kDot, kDot), QString::fromLatin1(kCheckGlyph),
                    QColor(0xff, 0xff, 0xff), 13);
    }
}

}  // namespace zun_app
