// The help window: `open_help` on a new window until the first frame of the
// largest English article is painted (target: 200 ms), navigating from it to
// another article until painted (reported), and the search of one keystroke,
// the results page rebuilt, over the English articles with the index built
// (target: 10 ms); the first search, which builds the index, on its own.
// Then, for each help language whose tree holds articles (English, Russian,
// Spanish side by side), a new window of that language showing the article
// that is largest in English (the same page in each language) until painted
// (target: 200 ms) and the keystroke search with Cyrillic or accented
// letters typed (target: 10 ms).
// Painted offscreen; medians of 15 runs, with the worst beside them.
// Links: zun_app_help zun_help zun_app_settings_themes
#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextBrowser>

#include <algorithm>
#include <vector>

#include "app/help/window/help_window.h"
#include "app/help/window/help_window_probe.h"
#include "bench_support.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

namespace help = zun_app::help;

constexpr int kRuns = 15;

// Runs the event loop until `widget` paints (at most 10 s).
bool wait_painted(QWidget* widget) {
    bench::PaintCounter counter;
    widget->installEventFilter(&counter);
    return bench::pump_until([&] { return counter.paints > 0; }, 10000);
}

QString largest_article(const QString& language) {
    QString largest;
    qint64 size = -1;
    QDirIterator it(QStringLiteral(":/help/") + language, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("/README.md"))) continue;
        if (QFileInfo(path).size() > size) {
            size = QFileInfo(path).size();
            largest = path;
        }
    }
    return largest.isEmpty() ? QString() : largest.mid(QStringLiteral(":/help/%1/").arg(language).size()).chopped(3);
}

void report(const char* name, const std::vector<double>& runs) {
    bench::figure(name, bench::median(runs), "ms");
    bench::figure((std::string(name).substr(0, std::string(name).size() - 3) + "_worst_ms").c_str(),
                  *std::max_element(runs.begin(), runs.end()), "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const QString largest = largest_article(QStringLiteral("en"));
    const help::HelpTarget other{QStringLiteral("20-search/find-replace"), QString()};
    std::vector<double> opens;
    std::vector<double> navigations;
    std::vector<double> builds;
    for (int i = 0; i < kRuns; ++i) {
        {
            bench::Stopwatch build;
            help::HelpWindow alone(QStringLiteral("en"));
            builds.push_back(build.ms());
        }
        bench::Stopwatch watch;
        help::open_help({largest, QString()});
        help::HelpWindowProbe probe{help::HelpWindow::instance()};
        if (!wait_painted(probe.browser()->viewport())) return 1;
        opens.push_back(watch.ms());

        bench::Stopwatch step;
        probe.window->navigate(other, 0);
        if (!wait_painted(probe.browser()->viewport())) return 1;
        navigations.push_back(step.ms());
        delete probe.window;
    }
    bench::figure("help_window_largest_article", double(QFileInfo(":/help/en/" + largest + ".md").size()), "bytes");
    report("help_window_open_first_frame_ms", opens);
    report("help_window_navigate_ms", navigations);
    report("help_window_build_ms", builds);

    help::HelpWindow window(QStringLiteral("en"));
    window.show();
    help::HelpWindowProbe probe{&window};
    window.show_target(other);
    {
        probe.search_edit()->setText(QStringLiteral("clangd"));
        bench::Stopwatch watch;
        window.run_search();
        bench::figure("help_window_first_search_ms", watch.ms(), "ms");
    }
    std::vector<double> keystrokes;
    const QString typed = QStringLiteral("unsaved changes");
    for (int round = 0; round < 3; ++round) {
        for (qsizetype n = 2; n <= typed.size(); ++n) {
            probe.search_edit()->setText(typed.left(n));
            bench::Stopwatch watch;
            window.run_search();
            keystrokes.push_back(watch.ms());
        }
    }
    report("help_window_search_keystroke_ms", keystrokes);

    const std::pair<const char*, QString> typed_by_language[] = {
        {"en", QStringLiteral("unsaved changes")},
        {"ru", QStringLiteral("НЕСОХРАНЁННЫЕ изменения")},
        {"es", QStringLiteral("CODIFICACIÓN de línea")},
    };
    for (const auto& [code, words] : typed_by_language) {
        const QString language = QString::fromLatin1(code);
        if (largest_article(language).isEmpty()) continue;  // a placeholder tree: no articles yet
        const QString& article = largest;
        const std::string prefix = std::string("help_window_") + code + "_";
        bench::figure((prefix + "article").c_str(),
                      double(QFileInfo(QStringLiteral(":/help/%1/%2.md").arg(language, article)).size()), "bytes");
        std::vector<double> frames;
        for (int i = 0; i < kRuns; ++i) {
            bench::Stopwatch watch;
            auto* shown = new help::HelpWindow(language);
            shown->show();
            help::HelpWindowProbe shown_probe{shown};
            shown->show_target({article, QString()});
            if (!wait_painted(shown_probe.browser()->viewport())) return 1;
            frames.push_back(watch.ms());
            delete shown;
        }
        report((prefix + "open_first_frame_ms").c_str(), frames);

        help::HelpWindow searched(language);
        searched.show();
        help::HelpWindowProbe searched_probe{&searched};
        searched_probe.search_edit()->setText(words.left(2));
        searched.run_search();  // builds the language's index
        std::vector<double> strokes;
        for (int round = 0; round < 3; ++round) {
            for (qsizetype n = 2; n <= words.size(); ++n) {
                searched_probe.search_edit()->setText(words.left(n));
                bench::Stopwatch watch;
                searched.run_search();
                strokes.push_back(watch.ms());
            }
        }
        report((prefix + "search_keystroke_ms").c_str(), strokes);
    }
    return 0;
}
