#include "app/text_view/measure/font_traits.h"

#include <QFontMetricsF>
#include <QtGlobal>

#include <cmath>

namespace zun_app {

void disable_ligatures(QFont& font) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    font.setFeature(QFont::Tag("liga"), 0);
    font.setFeature(QFont::Tag("clig"), 0);
    font.setFeature(QFont::Tag("calt"), 0);
    font.setFeature(QFont::Tag("dlig"), 0);
#else
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
#endif
}

bool is_monospace(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double i = metrics.horizontalAdvance(QLatin1Char('i'));
    return std::abs(i - metrics.horizontalAdvance(QLatin1Char('W'))) < 0.01 &&
           std::abs(i - metrics.horizontalAdvance(QLatin1Char(' '))) < 0.01;
}

}  // namespace zun_app
