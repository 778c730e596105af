#include "app/help/search/fold.h"

#include <QChar>

namespace zun_app::help {

namespace {

constexpr char16_t kYo = 0x0451;
constexpr char16_t kYe = 0x0435;

// A unit of the Latin-1 Supplement and Latin Extended-A/B blocks to its base
// letter, in lower case: U+0130, whose lower case Qt gives only as two units
// and so leaves as it is, decomposes to a capital I.
char16_t strip_diacritic(char16_t unit) {
    if (unit < 0x00C0 || unit > 0x024F) return unit;
    const QString decomposition = QChar(unit).decomposition();
    if (decomposition.isEmpty()) return unit;
    const QChar first = decomposition.front();
    const bool ascii_letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
    if (ascii_letter || (first.unicode() > 0x7F && first.isLetter())) return first.toLower().unicode();
    return unit;
}

}  // namespace

QString fold(const QString& text) {
    QString folded = text;
    char16_t* units = reinterpret_cast<char16_t*>(folded.data());
    const qsizetype size = folded.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (QChar::isHighSurrogate(units[i]) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(units[i], units[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                units[i] = QChar::highSurrogate(lower);
                units[i + 1] = QChar::lowSurrogate(lower);
            }
            ++i;
            continue;
        }
        char16_t unit = units[i];
        const char32_t lower = QChar::toLower(char32_t(unit));
        if (!QChar::requiresSurrogates(lower)) unit = char16_t(lower);
        if (unit == kYo) unit = kYe;
        units[i] = strip_diacritic(unit);
    }
    return folded;
}

}  // namespace zun_app::help
