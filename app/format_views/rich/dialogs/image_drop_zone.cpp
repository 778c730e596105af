#include "app/format_views/rich/dialogs/image_drop_zone.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/format_views/rich/glyphs/doc_glyphs.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

constexpr int kIconSize = 20;
constexpr int kStripeWidth = 10;

QLabel* centred_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

ImageDropZone::ImageDropZone(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    icon_ = centred_label(this);
    text_ = centred_label(this);
    text_->setTextFormat(Qt::RichText);
    QFont text_font = text_->font();
    text_font.setPixelSize(12);
    text_->setFont(text_font);
    hint_ = centred_label(this);
    hint_->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    hint_->setFont(mono);
    column->addStretch(1);
    column->addWidget(icon_, 0, Qt::AlignCenter);
    column->addWidget(text_, 0, Qt::AlignCenter);
    column->addWidget(hint_, 0, Qt::AlignCenter);
    column->addStretch(1);
    apply_theme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ImageDropZone::apply_theme);
}

void ImageDropZone::apply_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    icon_->setPixmap(doc_icon(DocGlyph::Image, t.textFaint, kIconSize).pixmap(kIconSize, kIconSize));
    text_->setText(QStringLiteral("<span style='color:%1'>%2 </span><span style='color:%3'>%4</span>")
                       .arg(t.textDim.name(QColor::HexRgb), tr("Drag a file here or").toHtmlEscaped(),
                            t.accent.name(QColor::HexRgb), tr("browse for one").toHtmlEscaped()));
    hint_->setStyleSheet(QStringLiteral("color:%1;").arg(t.textFaint.name(QColor::HexRgb)));
    hint_->setText(tr("png · jpeg · webp · svg — embedded in the file (fb2 base64 / epub resource)"));
    update();
}

void ImageDropZone::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0.75, 0.75, width() - 1.5, height() - 1.5);
    const qreal radius = t.radius - 1;
    QPainterPath outline;
    outline.addRoundedRect(area, radius, radius);

    painter.save();
    painter.setClipPath(outline);
    painter.translate(area.center());
    painter.rotate(45);
    painter.setPen(Qt::NoPen);
    const qreal e = area.width() + area.height();
    bool first = true;
    for (qreal x = -e; x < e; x += kStripeWidth) {
        painter.setBrush(first ? t.placeholderStripe : t.placeholderStripeAlt);
        painter.drawRect(QRectF(x, -e, kStripeWidth, 2 * e));
        first = !first;
    }
    painter.restore();

    QPen pen(t.border, 1.5);
    pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void ImageDropZone::mousePressEvent(QMouseEvent* event) {
    if (on_click_) on_click_();
    event->accept();
}

}  // namespace zun_app
