// Lines of cell text in one font: how wide each is, and drawing one in a box
// as QPainter::drawText with a rectangle does (vertically centred, left- or
// right-aligned, clipped to the box), but from shaped text kept for the
// texts met lately, so that a screen of about a thousand cells, most of them
// repeated values, is not shaped again at every scroll. Printable ASCII in a
// fixed-pitch font is measured by counting, and drawn without a clip where
// it fits.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

namespace zun_app {

class CsvCellLines {
public:
    explicit CsvCellLines(const QFont& font = QFont());

    const QFont& font() const { return font_; }
    qreal advance(const QString& text);
    // Draws `text` in `box` with the painter's pen; the painter's font must
    // be font().
    void draw(QPainter& painter, const QRect& box, const QString& text, bool right_aligned);

private:
    // The advance when it is known by counting; -1 otherwise.
    qreal counted_advance(const QString& text) const;
    const QStaticText& shaped(const QString& text);

    QFont font_;
    QFontMetricsF metrics_;
    qreal ascii_advance_;  // of every printable ASCII character; -1 when the font is not fixed-pitch
    QHash<QString, QStaticText> shaped_;
};

}  // namespace zun_app
