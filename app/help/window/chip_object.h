// The inline "chips" of a help page's header: one object character whose
// format carries a label and a value, drawn as a rounded pill in the theme's
// colours at four fifths of the page's font, so they follow the page zoom.
#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace zun_app::help {

// The object type and the format properties a chip's character carries.
inline constexpr int kChipObjectType = QTextFormat::UserObject + 1;
inline constexpr int kChipLabelProperty = QTextFormat::UserProperty + 1;
inline constexpr int kChipValueProperty = QTextFormat::UserProperty + 2;

class ChipObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

    // The document's default font at 0.8 of its point size, or of its pixel
    // size (rounded half away from zero) when it has no point size.
    static QFont chip_font(const QTextDocument* document);
};

}  // namespace zun_app::help
