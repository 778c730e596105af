// Self-update: the process-wide state machine that checks the release feed
// on a schedule or on request, downloads and verifies a newer release for
// this machine, and hands the verified archive to the installer.
//
// Everything runs on the GUI thread, driven by timers and network replies.
// Every failure ends in `Failed` with a translated message; nothing throws.
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "app/updates/feed/release_manifest.h"
#include "app/updates/install/platform_switches.h"
#include "app/updates/install/sha256.h"
#include "app/updates/install/update_signature.h"

class QNetworkReply;
class QTimer;

namespace zun_app::updates {

enum class State : int {
    Idle = 0,            // nothing known yet, or the last operation was cancelled
    Checking = 1,        // a feed request is in flight
    UpToDate = 2,        // nothing newer can be installed here
    Available = 3,       // a newer release for this platform; `asset` is set
    Downloading = 4,     // the asset is being downloaded
    ReadyToInstall = 5,  // the asset is on disk and verified
    Installing = 6,      // the installer runs; the program is quitting
    Failed = 7,          // the last operation failed; `error_text` says why
};

enum class Trigger : int { Scheduled = 0, Manual = 1 };

// How often the scheduler checks ("settings/updates/interval").
enum class Interval : int { Day = 0, Week = 1, Month = 2 };

// "day" and "month" (exact); every other text, "week" included, is a week.
Interval interval_from_string(std::string_view text);
int64_t interval_ms(Interval interval);

class UpdateService : public QObject {
    Q_OBJECT

public:
    enum class ArmBackoff : int { Yes = 0, No = 1 };

    // What installing needs of the platform; the real installer by default.
    // Tests replace it so that nothing is swapped and no process quits.
    struct Installer {
        std::function<bool()> can_install;
        std::function<bool(const QString& archive, const SignedRelease& release, QString* error)> launch;
        // Queues the application's quit once the installer runs.
        std::function<void()> quit;
    };

    static UpdateService& instance();
    ~UpdateService() override;

    // The settings key of the last successful check's time (outside the
    // "settings/" catalogue).
    static constexpr char kLastCheckKey[] = "updates/lastCheckMs";
    static constexpr int kScheduleMs = 3'600'000;
    static constexpr int kFirstCheckMs = 10'000;
    static constexpr int64_t kBackoffMs = 3'600'000;
    static constexpr int kRequestTimeoutMs = 15'000;
    static constexpr int kInstallWatchdogMs = 120'000;
    // A longer release feed is refused unread.
    static constexpr qint64 kFeedLimit = 1 << 20;

    State state() const { return state_; }
    // The version the last feed read named; empty when none was read.
    QString latest_version() const { return latest_version_; }
    // The message of the last failure.
    QString error_text() const { return error_text_; }
    // The newer system a newer release needs ("glibc 2.40"); else empty.
    QString os_requirement() const { return os_requirement_; }
    // Download progress in percent.
    int progress() const { return percent_; }
    // The asset the last check that found an update chose.
    const Asset& asset() const { return asset_; }
    // The verified download; empty unless an update is ready.
    QString ready_path() const { return ready_path_; }
    // When the feed was last read, in ms since the epoch; 0 when never.
    int64_t last_check_ms() const;

    // Starts the hourly schedule and a first check 10 s from now; once.
    void start_scheduler();
    // Removes every file in the download folder (start-up clean-up).
    void discard_cached_downloads();
    // Installing, with the watchdog started.
    void enter_installing();

    // Whether this program can install an update itself (else the user is
    // pointed to the download page).
    bool can_install() const;
    void set_installer(Installer installer);
    Installer installer() const { return installer_; }
    // The wall clock in ms since the epoch; the system's by default.
    void set_clock(std::function<int64_t()> clock);
    // Scheduled checks wait until then; 0 = no back-off.
    int64_t backoff_until_ms() const { return backoff_until_ms_; }

signals:
    void stateChanged(zun_app::updates::State state);
    void progressChanged(int percent);
    void updateReady(const QString& version);

public slots:
    void check(zun_app::updates::Trigger trigger);
    void download();
    bool install_and_restart();
    void cancel();
    void maybe_check();
    void installing_timed_out();

private:
    UpdateService();

    // Why a release whose authenticity cannot be checked is not fetched.
    static QString authenticity_refusal();
    void remember_check_time();
    bool auto_enabled() const;
    QString cache_dir() const;
    void set_state(State state);
    void fail(const QString& message, ArmBackoff arm);
    void finish_check(QNetworkReply* finished);
    void read_feed_chunk(QNetworkReply* from);
    void on_setting_changed(const QString& key);

    void abort_transfer();
    void discard_sink();
    bool write_chunk(const QByteArray& bytes);
    void finish_download(QNetworkReply* finished);
    bool verify_ready_file();
    QNetworkRequest request_for(const QUrl& url) const;
    int64_t now_ms() const { return clock_(); }

    QNetworkAccessManager network_;
    QUrl feed_url_;
    QTimer* schedule_timer_ = nullptr;
    QTimer* install_watchdog_ = nullptr;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> sink_;
    State state_ = State::Idle;
    Trigger trigger_ = Trigger::Scheduled;
    QString latest_version_;
    QString error_text_;
    QString os_requirement_;
    QString ready_path_;
    Asset asset_;
    Sha256 hasher_;
    int64_t received_ = 0;
    // How much of the download was handed to the disk already.
    int64_t written_back_ = 0;
    int percent_ = 0;
    int64_t backoff_until_ms_ = 0;
    // The body of the feed reply in flight, read as it arrives.
    QByteArray feed_body_;
    Installer installer_;
    std::function<int64_t()> clock_;
};

}  // namespace zun_app::updates
