// Searching the help: every article the contents of a language list, matched
// under `fold`, ranked, each hit with a snippet around its first match.
#pragma once

#include <QList>
#include <QString>

namespace zun_app::help {

struct HelpHit {
    QString slug;
    QString title;    // the article's own title (its header), not the contents title
    QString section;  // "3. Search": the section's number and title
    int count = 0;    // non-overlapping matches in the text; 0 when only the title matches
    QString snippet;  // up to 120 characters around the first match, "…" where cut; empty for a title-only hit
    int position = 0; // the first match in the article's plain text; 0 for a title-only hit

    bool operator==(const HelpHit&) const = default;
};

// The articles of `language` that hold `query`, trimmed and cut to its first
// 200 UTF-16 units, in their text or title: hits whose title matches first,
// then by falling count, then in contents order. Nothing for a query that
// folds to fewer than 2 units or a language other than "en", "ru" or "es".
//
// The first search of a language reads and folds all its articles once; the
// result is kept for the life of the process (the articles are compiled in).
// GUI thread only: the kept index is not locked.
QList<HelpHit> search(const QString& language, const QString& query);

}  // namespace zun_app::help
