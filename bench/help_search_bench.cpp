// The help search over a generated help tree of the help's own size (three
// languages of 36 articles, bench/CMakeLists.txt): the first query of a
// language, which reads, converts and folds every article once (target:
// under 100 ms), and the later queries, which only scan the kept texts
// (target: under 5 ms), for a common word, a two-letter query that matches
// everywhere, a word found nowhere and a query of the full 200 units.
// Links: zun_app_help
#include <QString>

#include <vector>

#include "app/help/search/help_search.h"
#include "bench_support.h"

namespace {

using zun_app::help::search;

volatile qsizetype sink = 0;

double first_query_ms(const QString& language, const QString& query) {
    bench::Stopwatch watch;
    sink = sink + search(language, query).size();
    return watch.ms();
}

double later_query_ms(const QString& language, const QString& query) {
    std::vector<double> runs;
    for (int i = 0; i < 50; ++i) {
        bench::Stopwatch watch;
        sink = sink + search(language, query).size();
        runs.push_back(watch.ms());
    }
    return bench::median(runs);
}

}  // namespace

int main() {
    bench::figure("help_search_first_query_en_ms", first_query_ms("en", "index"), "ms");
    bench::figure("help_search_first_query_ru_ms", first_query_ms("ru", "ИНДЕКС"), "ms");
    bench::figure("help_search_first_query_es_ms", first_query_ms("es", "indice"), "ms");
    bench::figure("help_search_hits_en", double(search("en", "index").size()), "articles");

    bench::figure("help_search_word_ms", later_query_ms("en", "documents"), "ms");
    bench::figure("help_search_two_letters_ms", later_query_ms("ru", "ть"), "ms");
    bench::figure("help_search_no_hit_ms", later_query_ms("es", "zzzz"), "ms");
    const QString long_query = QStringLiteral("Abra el archivo desde la lista reciente ").repeated(6);
    bench::figure("help_search_200_units_ms", later_query_ms("es", long_query), "ms");
    return sink < 0 ? 1 : 0;
}
