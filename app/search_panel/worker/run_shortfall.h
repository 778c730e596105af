// What left one find-in-files run incomplete, gathered from the engine's
// outcomes and the worker's own cuts, and the note the finish report
// carries: one translated line per reason, empty for a complete run.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace editor {
struct FileSearchOutcome;
}

namespace zun_app {

struct RunShortfall {
    QStringList roots_not_searched;  // one line per root, with why
    bool query_unusable = false;
    bool regex = false;  // the query was a regular expression
    uint64_t unlistable_folders = 0;
    uint64_t unreadable_files = 0;
    uint64_t partial_results = 0;  // files cut at the per-file cap or searched in windows
    uint64_t rich_too_large = 0;
    uint64_t kept_out = 0;  // documents that crashed their reader in an earlier run
    bool cut = false;       // the result cap stopped the run
    uint64_t cut_at = 0;    // matches when it did

    // Counts one engine call for `root` (a path in "/" form, or empty for a
    // list of files); `query_usable`: whether the engine could use the query.
    void add(const editor::FileSearchOutcome& outcome, const QString& root, bool query_usable);

    // Nothing but per-file cuts: a stricter repeat over the matched files
    // misses nothing this run could see (the cut files are read again).
    bool refinable() const;

    QString note() const;
};

}  // namespace zun_app
