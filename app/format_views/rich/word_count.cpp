#include "app/format_views/rich/word_count.h"

#include <climits>

namespace zun_app {

int count_words(QStringView text) {
    int words = 0;
    bool in_word = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool space = u == u' ' || (u >= u'\t' && u <= u'\r');
        if (!space && !in_word && words < INT_MAX) ++words;
        in_word = !space;
    }
    return words;
}

}  // namespace zun_app
