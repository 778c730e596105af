// Cutting a text from outside (a query, a list of patterns) to a length
// that fits a popup row.
#pragma once

#include <QString>

namespace zun_app {

// `text` when it has at most `keep` characters, else its first `keep`
// characters followed by "…". Characters are grapheme clusters, so an emoji,
// a flag or a letter with its marks is never split.
QString shortened_text(const QString& text, int keep);

}  // namespace zun_app
