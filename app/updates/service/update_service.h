// Self-update: the release feed check, the download and the install.
//
// Stand-in: the service stays Idle and checks and downloads nothing; the
// feed, the signature check and the installer it will drive are real
// (app/updates/feed, app/updates/install).
#pragma once

#include <QObject>
#include <QString>

#include "app/updates/install/platform_switches.h"

namespace zun_app::updates {

enum class State {
    Idle = 0,
    Checking = 1,
    UpToDate = 2,
    Available = 3,
    Downloading = 4,
    ReadyToInstall = 5,
    Installing = 6,
    Failed = 7,
};

class UpdateService : public QObject {
    Q_OBJECT

public:
    static UpdateService& instance();

    State state() const { return state_; }
    // The version of the update that is available or ready; empty when none.
    QString ready_version() const { return version_; }

    // Starts the hourly feed check. Stand-in: nothing is checked.
    void start_scheduler();
    // Removes the cached downloads. Stand-in: nothing is downloaded.
    void discard_cached_downloads();
    // Downloads the available update. Stand-in: nothing to download.
    void download();
    // Installs a ready update. Stand-in: false, nothing is ever ready.
    bool install_and_restart();

    // Moves the service to `state` with `version` and emits stateChanged;
    // the stand-in's only way to change state, for the windows' tests.
    void set_state_for_test(State state, const QString& version);
    // How often download and install_and_restart were called, for tests.
    int download_calls() const { return download_calls_; }
    int install_calls() const { return install_calls_; }

signals:
    void stateChanged(zun_app::updates::State state);

private:
    State state_ = State::Idle;
    QString version_;
    int download_calls_ = 0;
    int install_calls_ = 0;
};

}  // namespace zun_app::updates
