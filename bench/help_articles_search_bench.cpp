// The help search over the English articles as they ship: the first query,
// which reads, converts and folds all 36 articles into the index (target:
// 100 ms), then one figure per kind of query a keystroke makes (target:
// 10 ms each): two letters, a long query of the full 200 units, a word found
// nowhere, a word of one article's title, and a word every article holds.
// Each later figure is the worst of 50 runs, a keystroke's worst case.
// Links: zun_app_help zun_help
#include <QString>

#include <algorithm>
#include <vector>

#include "app/help/search/help_search.h"
#include "bench_support.h"

namespace {

using zun_app::help::search;

volatile qsizetype sink = 0;

struct Times {
    double median;
    double worst;
};

Times query_ms(const QString& query) {
    std::vector<double> runs;
    for (int i = 0; i < 50; ++i) {
        bench::Stopwatch watch;
        sink = sink + search(QStringLiteral("en"), query).size();
        runs.push_back(watch.ms());
    }
    return {bench::median(runs), *std::max_element(runs.begin(), runs.end())};
}

}  // namespace

int main() {
    {
        bench::Stopwatch watch;
        const qsizetype hits = search(QStringLiteral("en"), QStringLiteral("clangd")).size();
        bench::figure("help_articles_first_query_ms", watch.ms(), "ms");
        bench::figure("help_articles_first_query_hits", double(hits), "articles");
    }

    const QString long_query =
        QStringLiteral("the unsaved changes from the last session no longer fit the file on disk ").repeated(3).left(200);
    const std::pair<const char*, QString> queries[] = {
        {"two_letters", QStringLiteral("fi")},
        {"long_200_units", long_query},
        {"absent", QStringLiteral("xyzzyplugh")},
        {"title_word", QStringLiteral("glossary")},
        {"every_article", QStringLiteral("the")},
    };
    for (const auto& [name, query] : queries) {
        const Times times = query_ms(query);
        const std::string base = std::string("help_articles_query_") + name;
        bench::figure((base + "_ms").c_str(), times.median, "ms");
        bench::figure((base + "_worst_ms").c_str(), times.worst, "ms");
        bench::figure((base + "_hits").c_str(), double(search(QStringLiteral("en"), query).size()), "articles");
    }
    return sink < 0 ? 1 : 0;
}
