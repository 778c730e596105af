// The searchable text of the HTML a rich-document reader hands back: block
// ends become line breaks, tags go, character references and the common
// named entities are decoded once, and runs of blank lines shrink.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace zun_app {

// Safe on any number of threads at once: the expressions it uses are built
// once and only read afterwards.
QString html_to_search_text(const QString& html);

// Replaces every match of `pattern` in `text` by the code point its first
// capture names in `base`. A value that does not fit 32 bits, 0, a
// surrogate (U+D800 to U+DFFF) or one above U+10FFFF is dropped.
void decode_numeric(QString& text, const QRegularExpression& pattern, int base);

}  // namespace zun_app
