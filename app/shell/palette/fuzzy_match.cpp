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

// Where the folded query begins a word of the text (the text's start or a
// character after a word separator), the first such place; -1 when none.
qsizetype word_prefix_at(const QString& needle, const QString& text) {
    if (needle.isEmpty() || needle.size() > text.size()) return -1;
    for (qsizetype i = 0; i + needle.size() <= text.size(); ++i) {
        if (i > 0 && !starts_word_after(text[i - 1])) continue;
        qsizetype k = 0;
        while (k < needle.size() && folded(text[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return -1;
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
    const QString needle = query.toCaseFolded();
    // A label with a word that begins with the whole query ranks above every
    // label whose match is scattered over words, whatever their scores: a
    // user typing the start of a word means that word.
    QList<Command> kept;
    QList<bool> prefixed;
    for (const Command& command : commands) {
        std::optional<FuzzyMatch> match = fuzzy_match(query, command.label);
        if (!match) continue;
        Command shown = command;
        shown.score = match->score;
        shown.positions = std::move(match->positions);
        const qsizetype at = word_prefix_at(needle, command.label);
        if (at >= 0) {
            shown.positions.clear();
            for (qsizetype k = 0; k < needle.size(); ++k) shown.positions.append(static_cast<int>(at + k));
        }
        kept.append(std::move(shown));
        prefixed.append(at >= 0);
    }
    QList<qsizetype> order(kept.size());
    for (qsizetype k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (prefixed[a] != prefixed[b]) return bool(prefixed[a]);
        return kept[a].score > kept[b].score;
    });
    QList<Command> sorted;
    sorted.reserve(kept.size());
    for (const qsizetype k : order) sorted.append(std::move(kept[k]));
    return sorted;
}

}  // namespace zun_app
