#include "app/shell/palette/fuzzy_match.h"

#include <algorithm>

namespace zun_app {
namespace {

constexpr int kWordStartScore = 11;
constexpr int kInWordScore = 1;
constexpr int kRunBonus = 5;

bool starts_word_after(QChar previous) {
    switch (previous.unicode()) {
        case u' ':
        case u'(':
        case u'-':
        case u'.':
        case u'/':
        case u':': return true;
        default: return false;
    }
}

// The first unit of the character's full case folding.
QChar folded(QChar c) {
    if (c.unicode() < 0x80) return c.toCaseFolded();
    const QString full = QString(c).toCaseFolded();
    return full.isEmpty() ? c : full.front();
}

}  // namespace

std::optional<FuzzyMatch> fuzzy_match(const QString& query, const QString& text) {
    if (query.isEmpty()) return FuzzyMatch{};
    const QString needle = query.toCaseFolded();
    if (text.isEmpty()) return std::nullopt;

    FuzzyMatch match;
    qsizetype j = 0;
    bool previous_matched = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (j == needle.size()) break;
        if (folded(text[i]) != needle[j]) {
            previous_matched = false;
            continue;
        }
        if (i == 0) {
            match.score += kWordStartScore;
        } else {
            match.score += starts_word_after(text[i - 1]) ? kWordStartScore : kInWordScore;
            if (previous_matched) match.score += kRunBonus;
        }
        match.positions.append(static_cast<int>(i));
        ++j;
        previous_matched = true;
    }
    if (j != needle.size()) return std::nullopt;
    return match;
}

QList<Command> filter_commands(const QList<Command>& commands, const QString& query) {
    if (query.isEmpty()) return commands;
    QList<Command> kept;
    for (const Command& command : commands) {
        std::optional<FuzzyMatch> match = fuzzy_match(query, command.label);
        if (!match) continue;
        Command shown = command;
        shown.score = match->score;
        shown.positions = std::move(match->positions);
        kept.append(std::move(shown));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Command& a, const Command& b) { return a.score > b.score; });
    return kept;
}

}  // namespace zun_app
