#include "app/help/search/help_search.h"

#include <QHash>

#include <algorithm>
#include <limits>

#include "app/help/articles/article.h"
#include "app/help/articles/help_resource.h"
#include "app/help/contents/toc.h"
#include "app/help/search/fold.h"
#include "app/help/search/plain_text.h"

namespace zun_app::help {

namespace {

constexpr qsizetype kMaxQuery = 200;
constexpr qsizetype kMinQuery = 2;
constexpr qsizetype kSnippetBefore = 40;
constexpr qsizetype kSnippetLength = 120;
constexpr char16_t kEllipsis = 0x2026;

// One article as the search reads it.
struct Indexed {
    QString slug;
    QString title;
    QString section;
    QString text;
    QString folded_text;
    QString folded_title;
};

QList<Indexed> build_index(const QString& language) {
    QList<Indexed> entries;
    for (const TocSection& section : load_toc(language)) {
        const QString label = section.number + QLatin1String(". ") + section.title;
        for (const TocItem& item : section.items) {
            const std::optional<Article> article = load_article(language, item.slug);
            if (!article) continue;
            Indexed entry{item.slug, article->meta.title, label, plain_text(article->markdown), {}, {}};
            entry.folded_text = fold(entry.text);
            entry.folded_title = fold(entry.title);
            entries.append(std::move(entry));
        }
    }
    return entries;
}

// The index of each language searched so far, built on its first search.
const QList<Indexed>& indexed(const QString& language) {
    static QHash<QString, QList<Indexed>> languages;
    auto it = languages.find(language);
    if (it == languages.end()) it = languages.insert(language, build_index(language));
    return it.value();
}

QString snippet_at(const QString& text, qsizetype first) {
    const qsizetype start = first < kSnippetBefore ? 0 : first - kSnippetBefore;
    QString snippet = text.mid(start, kSnippetLength).simplified();
    if (first > kSnippetBefore) snippet.prepend(QChar(kEllipsis));
    if (start + kSnippetLength < text.size()) snippet.append(QChar(kEllipsis));
    return snippet;
}

int saturated(qsizetype n) { return int(std::min<qsizetype>(n, std::numeric_limits<int>::max())); }

}  // namespace

QList<HelpHit> search(const QString& language, const QString& query) {
    if (!is_help_language(language)) return {};
    const QString needle = fold(query.trimmed().left(kMaxQuery));
    if (needle.size() < kMinQuery) return {};

    struct Ranked {
        bool title_match;
        HelpHit hit;
    };
    QList<Ranked> ranked;
    for (const Indexed& entry : indexed(language)) {
        qsizetype first = -1;
        qsizetype count = 0;
        for (qsizetype at = entry.folded_text.indexOf(needle); at >= 0;
             at = entry.folded_text.indexOf(needle, at + needle.size())) {
            if (first < 0) first = at;
            ++count;
        }
        const bool title_match = entry.folded_title.contains(needle);
        if (count == 0 && !title_match) continue;
        Ranked result{title_match, HelpHit{entry.slug, entry.title, entry.section, 0, QString(), 0}};
        if (count > 0) {
            result.hit.count = saturated(count);
            result.hit.snippet = snippet_at(entry.text, first);
            result.hit.position = saturated(first);
        }
        ranked.append(std::move(result));
    }
    // Title matches first, then more matches first; ties keep contents order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.title_match != b.title_match) return a.title_match;
        return a.hit.count > b.hit.count;
    });
    QList<HelpHit> hits;
    hits.reserve(ranked.size());
    for (Ranked& result : ranked) hits.append(std::move(result.hit));
    return hits;
}

}  // namespace zun_app::help
