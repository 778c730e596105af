// The command palette's filter: a case-folded, greedy subsequence match that
// rewards word starts and runs of consecutive letters, and the stable sort
// of the matching commands by that score.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "app/shell/palette/command.h"

namespace zun_app {

struct FuzzyMatch {
    int score = 0;
    QList<int> positions;  // indexes into the text, ascending
};

// Empty when the text does not hold the query as a subsequence; an empty
// query matches everything with score 0.
std::optional<FuzzyMatch> fuzzy_match(const QString& query, const QString& text);

// The commands whose labels match: first those with a word that begins with
// the whole query (their positions are that word's start), then the others,
// each group highest score first and equal scores in their given order; an
// empty query gives the list unchanged.
QList<Command> filter_commands(const QList<Command>& commands, const QString& query);

}  // namespace zun_app
