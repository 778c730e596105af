// The process-wide service that keeps the file table of every workspace
// folder current and answers which folders each window searches.
//
// Stand-in: it scans, watches and saves nothing yet; it only declares the
// signals the windows listen to and forgets nothing on release.
#pragma once

#include <QObject>
#include <QString>

namespace zun_app {

class FileTableService : public QObject {
    Q_OBJECT

public:
    static FileTableService& instance();

    // Drops the search roots and watchers `window` held. Stand-in: none are
    // held.
    void release(const QObject* window);
    // Stops the watchers and the worker at quit. Stand-in: nothing runs.
    void shutdown();

    // Makes the ".gitignore" of a project's ".zun" folder list the files
    // that stay private to this machine (file tables, the session, index
    // files and reports, the recovery records), appending only the missing
    // lines; the user's own lines stay as they are. True on success.
    static bool ensure_zun_gitignore(const QString& zun_folder);

signals:
    // The file table of `root` could not be written.
    void saveFailed(const QString& root);
    // A project file changed on disk.
    void projectFileChanged(const QString& path);
};

}  // namespace zun_app
