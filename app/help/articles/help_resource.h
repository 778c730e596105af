// Where the help articles live and how they are named: one resource tree per
// help language under ":/help/<language>/", linked into the program from the
// resource collection "zun_help" (test programs link a fixture tree in its
// place). For the help model's own files; callers use load_article,
// load_home and load_toc.
#pragma once

#include <QString>

class QRegularExpression;

namespace zun_app::help {

// "en", "ru" or "es", exactly; no other code, not even "EN", names a help
// language, and no language stands in for another.
bool is_help_language(const QString& language);

// The whole text of ":/help/<language>/<file>" decoded as UTF-8 (malformed
// bytes become U+FFFD); a null string when it cannot be opened.
QString read_resource(const QString& language, const QString& file);

// The article slug rule: a section folder of two digits, a hyphen and lower
// case ASCII letters, digits or hyphens, one slash, then the article name of
// the same characters, and nothing else (no trailing line feed either).
const QRegularExpression& slug_re();

}  // namespace zun_app::help
