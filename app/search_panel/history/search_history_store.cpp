#include "app/search_panel/history/search_history_store.h"

#include <QFileInfo>

#include "app/settings_themes/settings/settings_store.h"

namespace zun_app {

SearchHistoryStore& SearchHistoryStore::instance() {
    static SearchHistoryStore store;
    return store;
}

SearchHistoryStore::SearchHistoryStore(QObject* parent) : QObject(parent) {
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kPersistKey)) persistence_changed();
    });
}

search_history::History SearchHistoryStore::entries() {
    refresh();
    return history_;
}

void SearchHistoryStore::refresh() {
    if (!persistent()) return;
    const QString path = search_history::file_path();
    // No file (none written yet, or its write failed) knows nothing newer
    // than this run: the history in memory stays.
    if (!QFileInfo::exists(path)) return;
    if (std::optional<search_history::History> stored = search_history::load(path)) history_ = std::move(*stored);
}

void SearchHistoryStore::push(const search_history::Entry& entry) {
    refresh();
    history_ = search_history::pushed(std::move(history_), entry);
    commit();
}

void SearchHistoryStore::remove(const search_history::Entry& entry) {
    refresh();
    if (history_.removeAll(entry) > 0) commit();
}

void SearchHistoryStore::clear() {
    history_.clear();
    commit();
}

void SearchHistoryStore::commit() {
    if (persistent()) search_history::save(search_history::file_path(), history_);
    emit changed();
}

void SearchHistoryStore::persistence_changed() {
    if (!persistent()) {
        search_history::erase(search_history::file_path());
        return;
    }
    const search_history::History this_run = history_;
    refresh();
    for (auto entry = this_run.crbegin(); entry != this_run.crend(); ++entry) {
        history_ = search_history::pushed(std::move(history_), *entry);
    }
    commit();
}

bool SearchHistoryStore::persistent() { return SettingsStore::instance().value(QLatin1String(kPersistKey)).toBool(); }

}  // namespace zun_app
