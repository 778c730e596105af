// The one text form of each global rule file, written by the rule-file
// service, its default copies and the settings blocks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "app/search_panel/rules/user_set.h"

namespace zun_app::rule_files {

// Nothing for no lines, else the lines joined by line feeds plus a final
// line feed, in UTF-8.
QByteArray exclude_text(const QStringList& lines);
// The lines of an exclude file's data: split at line feeds, one trailing
// carriage return chopped from each, blank and comment lines kept; a final
// line feed ends the last line rather than starting an empty one.
QStringList exclude_lines(const QByteArray& data);

// "{}\n" for no sets; else one line per set between "{" and "}", each
// `  "name": ["pattern",...]` with compact JSON strings, separated by commas.
// Names are trimmed, blank ones skipped; a name that is a built-in id
// (ignoring case) is written as that id. Overrides of built-in sets come
// first in built-in order, then the user's sets by name ignoring case; equal
// keys keep their order and nothing is de-duplicated.
QByteArray file_set_text(const QList<file_sets::UserSet>& sets);

}  // namespace zun_app::rule_files
