// The help search over the articles as they ship: the first query, which
// reads, converts and folds all 36 articles into the index (target: 100 ms),
// then one figure per kind of query a keystroke makes (target: 10 ms each):
// two letters, a long query of the full 200 units, a word found nowhere, a
// word of one article's title, and a word every article holds. English
// first, then Russian and Spanish (Cyrillic and accented queries, typed in
// capitals or without their marks) where their trees hold articles, each
// figure named with its language beside the English one. Each later figure
// is the worst of 50 runs, a keystroke's worst case.
// Links: zun_app_help zun_help
#include <QString>

#include <algorithm>
#include <vector>

#include "app/help/contents/toc.h"
#include "app/help/search/help_search.h"
#include "bench_support.h"

namespace {

using zun_app::help::search;

volatile qsizetype sink = 0;

struct Times {
    double median;
    double worst;
};

Times query_ms(const QString& language, const QString& query) {
    std::vector<double> runs;
    for (int i = 0; i < 50; ++i) {
        bench::Stopwatch watch;
        sink = sink + search(language, query).size();
        runs.push_back(watch.ms());
    }
    return {bench::median(runs), *std::max_element(runs.begin(), runs.end())};
}

struct Query {
    const char* kind;
    QString text;
};

// The figures of one language; `prefix` is "help_articles_" for English,
// which keeps its names, and "help_articles_<language>_" for the others.
void run_language(const QString& language, const QString& first, const std::vector<Query>& queries) {
    const std::string prefix =
        language == QLatin1String("en") ? std::string("help_articles_") : "help_articles_" + language.toStdString() + "_";
    {
        bench::Stopwatch watch;
        const qsizetype hits = search(language, first).size();
        bench::figure((prefix + "first_query_ms").c_str(), watch.ms(), "ms");
        bench::figure((prefix + "first_query_hits").c_str(), double(hits), "articles");
    }
    for (const Query& query : queries) {
        const Times times = query_ms(language, query.text);
        const std::string base = prefix + "query_" + query.kind;
        bench::figure((base + "_ms").c_str(), times.median, "ms");
        bench::figure((base + "_worst_ms").c_str(), times.worst, "ms");
        bench::figure((base + "_hits").c_str(), double(search(language, query.text).size()), "articles");
    }
}

bool has_articles(const QString& language) {
    for (const zun_app::help::TocSection& section : zun_app::help::load_toc(language))
        if (!section.items.isEmpty()) return true;
    return false;
}

}  // namespace

int main() {
    run_language(QStringLiteral("en"), QStringLiteral("clangd"),
                 {{"two_letters", QStringLiteral("fi")},
                  {"long_200_units",
                   QStringLiteral("the unsaved changes from the last session no longer fit the file on disk ").repeated(3).left(200)},
                  {"absent", QStringLiteral("xyzzyplugh")},
                  {"title_word", QStringLiteral("glossary")},
                  {"every_article", QStringLiteral("the")}});
    if (has_articles(QStringLiteral("ru"))) {
        run_language(QStringLiteral("ru"), QStringLiteral("clangd"),
                     {{"two_letters", QStringLiteral("фа")},
                      {"long_200_units",
                       QStringLiteral("несохранённые изменения прошлого сеанса больше не подходят к файлу на диске ").repeated(3).left(200)},
                      {"absent", QStringLiteral("щъюэжзхыф")},
                      {"title_word", QStringLiteral("СЛОВАРЬ")},
                      {"yo_as_ye", QStringLiteral("темная")},
                      {"every_article", QStringLiteral("не")}});
    }
    if (has_articles(QStringLiteral("es"))) {
        run_language(QStringLiteral("es"), QStringLiteral("clangd"),
                     {{"two_letters", QStringLiteral("co")},
                      {"long_200_units",
                       QStringLiteral("los cambios sin guardar de la última sesión ya no encajan en el archivo del disco ").repeated(3).left(200)},
                      {"absent", QStringLiteral("xyzzyplugh")},
                      {"accented", QStringLiteral("CODIFICACIÓN")},
                      {"unaccented", QStringLiteral("codificacion")},
                      {"every_article", QStringLiteral("de")}});
    }
    return sink < 0 ? 1 : 0;
}
