// A folder source for tests of the folders tree: listings and existence
// answers set by the test per path, calls counted, and gates at which a
// listing or a check of a path waits until the test opens them (a mount
// that does not answer). Paths without a script fall through to the disk.
#pragma once

#include <QHash>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/projects/panels/folder_source.h"

namespace zun_test {

class ScriptedFolderSource : public zun_app::FolderSource {
public:
    zun_app::FolderListing list(const QString& folder) const override {
        std::optional<zun_app::FolderListing> scripted;
        {
            std::unique_lock lock(mutex_);
            ++list_calls_[folder];
            changed_.notify_all();
            changed_.wait(lock, [&] { return !closed_.value(folder, false); });
            if (const auto it = listings_.constFind(folder); it != listings_.constEnd()) {
                if (!it->empty()) {
                    scripted = it->front();
                    if (it->size() > 1) listings_[folder].erase(listings_[folder].begin());
                }
            }
        }
        return scripted ? *scripted : zun_app::disk_folder_source()->list(folder);
    }

    bool exists(const QString& path) const override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !closed_.value(path, false); });
        if (const auto it = existing_.constFind(path); it != existing_.constEnd()) return *it;
        lock.unlock();
        return zun_app::disk_folder_source()->exists(path);
    }

    // The next listings of `folder`, one per call; the last one repeats.
    void script(const QString& folder, std::vector<zun_app::FolderListing> listings) {
        std::lock_guard lock(mutex_);
        listings_[folder] = std::move(listings);
    }
    void set_exists(const QString& path, bool exists) {
        std::lock_guard lock(mutex_);
        existing_[path] = exists;
    }
    // Listings and checks of `path` wait while it is closed.
    void close(const QString& path) {
        std::lock_guard lock(mutex_);
        closed_[path] = true;
    }
    void open(const QString& path) {
        {
            std::lock_guard lock(mutex_);
            closed_[path] = false;
        }
        changed_.notify_all();
    }
    void open_all() {
        {
            std::lock_guard lock(mutex_);
            closed_.clear();
        }
        changed_.notify_all();
    }
    int list_calls(const QString& folder) const {
        std::lock_guard lock(mutex_);
        return list_calls_.value(folder, 0);
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable QHash<QString, std::vector<zun_app::FolderListing>> listings_;
    QHash<QString, bool> existing_;
    QHash<QString, bool> closed_;
    mutable QHash<QString, int> list_calls_;
};

// Entries of a scripted listing: names ending in '/' are folders.
inline zun_app::FolderListing listing_of(std::initializer_list<const char*> names) {
    zun_app::FolderListing listing;
    for (const char* raw : names) {
        QString name = QString::fromUtf8(raw);
        const bool dir = name.endsWith(QLatin1Char('/'));
        if (dir) name.chop(1);
        listing.entries.push_back({name, dir});
    }
    return listing;
}

}  // namespace zun_test
