// The process-wide history of find-in-files searches. With
// "settings/search/persistHistory" off it lives in memory for the run; on,
// every change is written to search-history.json and the file is read back
// before every use, so that windows and runs share one history.
#pragma once

#include <QObject>

#include "app/search_panel/history/search_history.h"

namespace zun_app {

class SearchHistoryStore : public QObject {
    Q_OBJECT

public:
    static constexpr char kPersistKey[] = "settings/search/persistHistory";

    // The process-wide store, created on first use. GUI thread only.
    static SearchHistoryStore& instance();

    // Follows the persistence setting of SettingsStore::instance().
    explicit SearchHistoryStore(QObject* parent = nullptr);

    // `refresh`, then the history, newest first.
    search_history::History entries();
    // With persistence on, the file's history replaces the one in memory
    // when there is a file and it can be read.
    void refresh();
    void push(const search_history::Entry& entry);
    // Removes every equal entry; writes and signals only when there was one.
    void remove(const search_history::Entry& entry);
    void clear();
    // Writes the history when persistence is on (a failure is silent), then
    // emits `changed`.
    void commit();
    // Off: deletes the file and keeps this run's history in memory. On:
    // puts this run's entries on top of the file's and writes them.
    void persistence_changed();

signals:
    void changed();

private:
    static bool persistent();

    search_history::History history_;
};

}  // namespace zun_app
