// The open-attempt journal's cost per open on the GUI thread, with a
// settings store of 50 and of 300 other keys (each sync rewrites the whole
// store): an attempt that ends without a tab (written and synced, then
// cleared and synced), and one whose tab opened (written and synced, its
// hold's end left to the store's next write, here the next attempt's).
// Links: zun_app_sessions
#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "app/sessions/journal/open_journal.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

constexpr int kRounds = 200;

using bench::median;

void fill_store(int keys) {
    QSettings settings;
    settings.clear();
    for (int i = 0; i < keys; ++i) {
        settings.setValue(QStringLiteral("bench/key%1").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("a value of about the length settings usually have, number %1").arg(i));
    }
    settings.sync();
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const QString path = QStringLiteral("/home/user/projects/zun/src/some_folder/a_file_being_opened.cpp");
    for (const int keys : {50, 300}) {
        fill_store(keys);
        std::vector<double> samples;
        for (int i = 0; i < kRounds; ++i) {
            bench::Stopwatch clock;
            { zun_app::journal::OpenAttempt attempt(path); }
            samples.push_back(clock.ms());
        }
        std::vector<double> held;
        for (int i = 0; i < kRounds; ++i) {
            bench::Stopwatch clock;
            {
                zun_app::journal::OpenAttempt attempt(path);
                attempt.released = true;
            }
            zun_app::journal::clear_pending(path);
            held.push_back(clock.ms());
        }
        zun_app::journal::clear_pending_on_quit();
        // The floor under it: the same two writes and syncs on one store
        // object, which is what the disk alone costs.
        std::vector<double> floor;
        QSettings settings;
        for (int i = 0; i < kRounds; ++i) {
            bench::Stopwatch clock;
            settings.setValue(QStringLiteral("session/pendingOpen"), QStringList{path});
            settings.sync();
            settings.remove(QStringLiteral("session/pendingOpen"));
            settings.sync();
            floor.push_back(clock.ms());
        }
        const std::string name = "journal_per_open_" + std::to_string(keys) + "_keys";
        bench::figure((name + "_median_ms").c_str(), median(samples), "ms");
        bench::figure((name + "_max_ms").c_str(), *std::max_element(samples.begin(), samples.end()), "ms");
        bench::figure(("journal_per_shown_open_" + std::to_string(keys) + "_keys_median_ms").c_str(), median(held),
                      "ms");
        bench::figure(("two_settings_syncs_" + std::to_string(keys) + "_keys_median_ms").c_str(), median(floor), "ms");
    }
    return 0;
}
