#include "app/help/window/chip_object.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app::help {

namespace {

constexpr qreal kLabelGap = 5;
constexpr qreal kTextInset = 8;
constexpr qreal kTrailingGap = 6;

}  // namespace

QFont ChipObject::chip_font(const QTextDocument* document) {
    QFont font = document->defaultFont();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * 0.8);
    } else {
        font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * 0.8)));
    }
    return font;
}

QSizeF ChipObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
    const QFontMetricsF metrics(chip_font(document));
    const QString label = format.stringProperty(kChipLabelProperty);
    qreal width = metrics.horizontalAdvance(format.stringProperty(kChipValueProperty));
    if (!label.isEmpty()) width += metrics.horizontalAdvance(label) + kLabelGap;
    return {width + 2 * kTextInset + kTrailingGap, metrics.height() + 6};
}

void ChipObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                            const QTextFormat& format) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QRectF pill = rect.adjusted(0.5, 0.5, -(kTrailingGap + 0.5), -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(tokens.border);
    painter->setBrush(tokens.chrome2);
    painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2, Qt::AbsoluteSize);

    const QFont font = chip_font(document);
    painter->setFont(font);
    QRectF text = pill.adjusted(kTextInset, 0, -kTextInset, 0);
    const QString label = format.stringProperty(kChipLabelProperty);
    if (!label.isEmpty()) {
        painter->setPen(tokens.textFaint);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
        text.setLeft(text.left() + QFontMetricsF(font).horizontalAdvance(label) + kLabelGap);
    }
    painter->setPen(tokens.textDim);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, format.stringProperty(kChipValueProperty));
    painter->restore();
}

}  // namespace zun_app::help
