// Self-update: the release feed check, the download and the install.
//
// Stand-in: the service stays Idle and checks and downloads nothing; the
// feed, the signature check and the installer it will drive are real
// (app/updates/feed, app/updates/install).
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <string_view>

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

enum class Trigger { Scheduled = 0, Manual = 1 };

// How often the scheduler checks ("settings/updates/interval").
enum class Interval { Day = 0, Week = 1, Month = 2 };

// "day" and "month" (exact); every other text, "week" included, is a week.
Interval interval_from_string(std::string_view text);

class UpdateService : public QObject {
    Q_OBJECT

public:
    static UpdateService& instance();

    // The settings key of the last successful check's time.
    static constexpr char kLastCheckKey[] = "updates/lastCheckMs";

    State state() const { return state_; }
    // The version the last feed read named; empty when none was read.
    QString latest_version() const { return version_; }
    // Download progress in percent.
    int progress() const { return percent_; }
    // The newer system a newer release needs; empty when none.
    QString os_requirement() const { return os_requirement_; }
    // The message of the last failure.
    QString error_text() const { return error_text_; }
    // When the feed was last read, in ms since the epoch; 0 when never.
    int64_t last_check_ms() const;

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
    // Sets the texts shown beside the state, and the progress (emitting
    // progressChanged when it differs), for tests.
    void set_details_for_test(int percent, const QString& os_requirement, const QString& error_text);
    // How often download, install_and_restart and check were called, and
    // the trigger of the last check, for tests.
    int download_calls() const { return download_calls_; }
    int install_calls() const { return install_calls_; }
    int check_calls() const { return check_calls_; }
    Trigger last_trigger() const { return trigger_; }

signals:
    void stateChanged(zun_app::updates::State state);
    void progressChanged(int percent);

public slots:
    // Reads the release feed. Stand-in: counted, nothing is read.
    void check(zun_app::updates::Trigger trigger);

private:
    State state_ = State::Idle;
    Trigger trigger_ = Trigger::Scheduled;
    QString version_;
    int percent_ = 0;
    QString os_requirement_;
    QString error_text_;
    int download_calls_ = 0;
    int install_calls_ = 0;
    int check_calls_ = 0;
};

}  // namespace zun_app::updates
