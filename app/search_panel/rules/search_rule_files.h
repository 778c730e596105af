// The process-wide owner of the two global search rule files in the user's
// configuration folder: the excludes ("search-excludes.gitignore", gitignore
// patterns applied to every search root) and the file sets
// ("file-sets.json"). It reads both at start, watches them and reads them
// again 250 ms after the last change on disk, holds the last read error of
// each, writes both in one fixed text form, keeps a default copy of each and
// resets a file to its factory content. GUI thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/search_panel/rules/rule_file.h"
#include "app/search_panel/rules/user_set.h"

class QFileSystemWatcher;
class QTimer;

namespace zun_app {

// The engine's default exclude list, in its order: the excludes while no
// exclude file exists.
QStringList factory_excludes();

class SearchRuleFiles : public QObject {
    Q_OBJECT

public:
    // Created on first use; it outlives the application object, after which
    // it no longer watches.
    static SearchRuleFiles& instance();

    QString path(RuleFile file) const;
    QString default_path(RuleFile file) const;
    // The bare file name of `file` ("search-excludes.gitignore", ...).
    static QString file_name(RuleFile file);

    QStringList excludes() const { return excludes_; }
    // The sets as "file-sets.json" lists them, in its order: names that
    // differ only in case and overrides of built-in sets included.
    QList<file_sets::UserSet> stored_sets() const { return stored_sets_; }
    // The error of the last read of `file`, none after a successful read.
    std::optional<RuleFileError> error(RuleFile file) const;
    // What writing the current content of `file` would write.
    QByteArray current_text(RuleFile file) const;

    // Reads `file` now: on success replaces its content (and clears its
    // error), on failure keeps the content and holds the error.
    void read(RuleFile file);
    // Both reads, then watch_files.
    void reload();
    // Watches each rule file that exists and is not watched yet.
    void watch_files();

    // Write the text form of the given content; on success the file is read
    // back and watched. False leaves the content as it was.
    bool write_excludes(const QStringList& lines);
    bool write_sets(const QList<file_sets::UserSet>& sets);
    // When no regular file is there, writes the current content to it. The
    // path, or nothing when that write failed.
    QString ensure_file(RuleFile file);

    bool has_default(RuleFile file) const;
    // Copies the user's file byte for byte to the default copy, or writes the
    // current content there when the file is missing. A file that cannot be
    // read whole (larger than the read cap, not a regular file) is refused:
    // false, and its read error is held and reported.
    bool save_default(RuleFile file);
    // Copies the default copy over the user's file and reads it; false when
    // there is no copy or it cannot be read whole or written.
    bool restore_default(RuleFile file);
    // Removes the user's file and reads again, so the factory content
    // applies; the default copy stays. False when the removal fails.
    bool reset_factory(RuleFile file);

signals:
    // The content of `file` changed, or its read error was cleared.
    void changed(zun_app::RuleFile file);
    // A read failed with an error other than the one held for its file.
    void readFailed(const zun_app::RuleFileError& error);

private:
    SearchRuleFiles();

    // Holds `error` for `file`; reported only when it differs from the held one.
    void hold_error(RuleFile file, const RuleFileError& error);
    // Writes `text` to `target`; a failure is logged with its reason.
    static bool write_text(const QString& target, const QByteArray& text);

    QString config_folder_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* reread_timer_ = nullptr;
    QStringList excludes_;
    QList<file_sets::UserSet> stored_sets_;
    std::optional<RuleFileError> errors_[2];
    // What the last successful read of each file found (none: the file was
    // missing), so that reading the same bytes again parses nothing.
    std::optional<QByteArray> read_bytes_[2];
};

}  // namespace zun_app
