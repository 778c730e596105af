#include "app/text_view/measure/tab_expansion.h"

#include <cstdint>

namespace zun_app {

QString expand_tabs(const QString& line, int tab_width) {
    const int64_t tab = tab_width < 1 ? 1 : tab_width;
    QString out;
    out.reserve(line.size());
    int64_t column = 0;
    for (const QChar unit : line) {
        if (unit == QLatin1Char('\t')) {
            const int64_t spaces = tab - column % tab;
            out.append(QString(static_cast<qsizetype>(spaces), QLatin1Char(' ')));
            column += spaces;
        } else {
            out.append(unit);
            ++column;
        }
    }
    return out;
}

}  // namespace zun_app
