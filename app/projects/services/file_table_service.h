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

    // The ".zun" folder's ignore file (zun_gitignore.h), for the service's
    // own writes.
    static bool ensure_zun_gitignore(const QString& zun_folder);

signals:
    // The file table of `root` could not be written.
    void saveFailed(const QString& root);
    // A project file changed on disk.
    void projectFileChanged(const QString& path);
};

}  // namespace zun_app
