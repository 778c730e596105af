// The search history file: reading a file of 1,000 entries, writing 1,000
// entries with and without flushing to storage, and a push with persistence
// on (read, push, write), which runs between Enter and the first result.
// Links: zun_app_search_panel
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "app/search_panel/history/search_history.h"
#include "app/search_panel/history/search_history_store.h"
#include "app/settings_themes/settings/settings_store.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

namespace history = zun_app::search_history;

// Queries of the lengths and scripts people search for.
history::History sample(int count) {
    const QString stems[] = {
        QStringLiteral("TODO(release)"), QStringLiteral("std::unique_ptr<Document>"), QStringLiteral("перенос строки"),
        QStringLiteral("\\bopen_file\\s*\\("), QStringLiteral("שגיאה בקובץ"), QStringLiteral("読み込み失敗 😀"),
    };
    history::History entries;
    for (int i = 0; i < count; ++i) {
        entries.append({stems[i % 6] + QString::number(i), i % 2 == 0, i % 3 == 0, i % 6 == 3});
    }
    return entries;
}

template <class Step>
double median_ms(int rounds, Step step) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        bench::Stopwatch watch;
        step(round);
        times.push_back(watch.ms());
    }
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "history-XXXXXX").string()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp qt(argc, argv);

    const QString path = data_home.filePath(QStringLiteral("thousand.json"));
    const history::History thousand = sample(1000);
    history::save(path, thousand);
    size_t loaded = 0;
    bench::figure("search_history_load_1000_entries", median_ms(51, [&](int) { loaded += history::load(path)->size(); }),
                  "ms");
    if (loaded != 51 * thousand.size()) std::fprintf(stderr, "load read %zu entries\n", loaded);
    bench::figure("search_history_save_1000_entries_fsync",
                  median_ms(21, [&](int) { history::save(path, thousand); }), "ms");
    bench::figure("search_history_save_1000_entries_no_fsync",
                  median_ms(51, [&](int) { history::save(path, thousand, false); }), "ms");

    zun_app::SettingsStore::instance().setValue(zun_app::SearchHistoryStore::kPersistKey, true);
    zun_app::SearchHistoryStore store;
    for (const history::Entry& entry : sample(64)) store.push(entry);
    bench::figure("search_history_push_persistent",
                  median_ms(51, [&](int round) { store.push({QStringLiteral("new query %1").arg(round)}); }), "ms");
    // The same steps (read, push, read and write) with the file left to the
    // kernel's write-back: what the flush to storage adds.
    const QString file = history::file_path();
    bench::figure("search_history_push_persistent_no_fsync", median_ms(51, [&](int round) {
                      const history::History pushed =
                          history::pushed(*history::load(file), {QStringLiteral("other query %1").arg(round)});
                      history::save(file, pushed, false);
                  }),
                  "ms");
    return 0;
}
