// The update service's download of the chosen asset into the cache
// folder, its verification, and the hand-over to the installer.
#include <fcntl.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

#include "app/updates/install/update_settings.h"
#include "app/updates/service/update_service.h"

namespace zun_app::updates {

namespace {

constexpr int kInactivityMs = 15'000;
// The network layer holds at most this much of the download at a time.
constexpr qint64 kReadBuffer = 1 << 20;
// The written data goes to disk in windows of this size while the download
// runs, so that the final commit, which syncs the file, finds little left
// to write and does not hold the GUI thread up.
constexpr qint64 kWritebackWindow = 8 << 20;

// Starts writing [from, to) of `fd` to disk and waits for the window two
// before it, which has had two windows' time to get there (waiting for the
// one just before would wait for the disk).
void write_behind(int fd, qint64 from, qint64 to) {
    ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
    if (from >= 2 * kWritebackWindow) {
        ::sync_file_range(fd, from - 2 * kWritebackWindow, kWritebackWindow,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
}


// Every plain file of `folder`, hidden ones included; folders stay.
void remove_files_in(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile::remove(dir.filePath(name));
    }
}

}  // namespace

QString UpdateService::cache_dir() const {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}

void UpdateService::discard_cached_downloads() { remove_files_in(cache_dir()); }

void UpdateService::discard_sink() { sink_.reset(); }

void UpdateService::abort_transfer() {
    QNetworkReply* old = reply_;
    reply_ = nullptr;
    if (old) old->abort();
    discard_sink();
}

void UpdateService::download() {
    if (state_ != State::Available) return;
    if (asset_.url.isEmpty()) {
        fail(tr("Could not start the download: the update details do not include a file address. Check for "
                        "updates again."),
             ArmBackoff::Yes);
        return;
    }
    // Only a release whose signature can be checked is worth fetching.
    if (public_key().isEmpty()) {
        fail(authenticity_refusal(), ArmBackoff::Yes);
        return;
    }
    const QString folder = cache_dir();
    if (!QDir().mkpath(folder)) {
        fail(tr("Could not create the download folder. Check the free disk space and permissions."),
             ArmBackoff::No);
        return;
    }
    remove_files_in(folder);
    ready_path_.clear();

    const QString name = asset_.file.section(u'/', -1);
    sink_ = std::make_unique<QSaveFile>(QDir(folder).filePath(name));
    if (!sink_->open(QIODevice::WriteOnly)) {
        sink_.reset();
        fail(tr("Could not write the file to the download folder. Check the free disk space and permissions."),
             ArmBackoff::No);
        return;
    }
    hasher_.reset();
    received_ = 0;
    written_back_ = 0;
    percent_ = 0;
    set_state(State::Downloading);

    QNetworkReply* sent = network_.get(request_for(QUrl(asset_.url, QUrl::StrictMode)));
    sent->setReadBufferSize(kReadBuffer);
    reply_ = sent;
    auto* inactivity = new QTimer(sent);
    inactivity->setSingleShot(true);
    connect(inactivity, &QTimer::timeout, sent, [sent] {
        if (!sent->isRunning()) return;
        sent->setProperty("timedOutFromInactivity", true);
        sent->abort();
    });
    inactivity->start(kInactivityMs);
    connect(sent, &QNetworkReply::readyRead, this, [this, sent, inactivity] {
        inactivity->start(kInactivityMs);
        if (sent == reply_ && sink_) write_chunk(sent->readAll());
    });
    connect(sent, &QNetworkReply::finished, this, [this, sent] { finish_download(sent); });
}

bool UpdateService::write_chunk(const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    if (asset_.size >= 1 && received_ + bytes.size() > asset_.size) {
        abort_transfer();
        fail(tr("The downloaded file turned out to be larger than expected, download stopped. Try again later."),
             ArmBackoff::Yes);
        return false;
    }
    if (sink_ && sink_->write(bytes) == bytes.size()) {
        hasher_.add(bytes);
        received_ += bytes.size();
        if (received_ - written_back_ >= kWritebackWindow && sink_->flush()) {
            write_behind(sink_->handle(), written_back_, received_);
            written_back_ = received_;
        }
        const int percent = asset_.size < 1 ? 0 : static_cast<int>(received_ * 100 / asset_.size);
        if (percent != percent_) {
            percent_ = percent;
            emit progressChanged(percent);
        }
        return true;
    }
    abort_transfer();
    fail(tr("Could not write the update to disk. Check that there is enough free space."), ArmBackoff::No);
    return false;
}

void UpdateService::finish_download(QNetworkReply* finished) {
    finished->deleteLater();
    if (finished != reply_) return;
    reply_ = nullptr;

    if (finished->error() != QNetworkReply::NoError) {
        discard_sink();
        fail(finished->property("timedOutFromInactivity").toBool()
                 ? tr("The download stalled and was stopped. Check your Internet connection and try again.")
                 : tr("The download did not finish (%1). Check your Internet connection and try again.")
                       .arg(finished->errorString()),
             ArmBackoff::Yes);
        return;
    }
    if (!write_chunk(finished->readAll())) return;
    if (!sink_) return;

    const QString digest = hasher_.hex();
    const bool size_matches = received_ == asset_.size;
    const bool digest_matches = digest.compare(asset_.sha256, Qt::CaseInsensitive) == 0;
    if (size_matches && digest_matches) {
        const QString target = sink_->fileName();
        const bool committed = sink_->commit();
        sink_.reset();
        if (!committed) {
            fail(tr("Could not finish writing the update. Check the free disk space and try again."),
                 ArmBackoff::No);
            return;
        }
        ready_path_ = target;
        remember_check_time();
        percent_ = 100;
        emit progressChanged(100);
        set_state(State::ReadyToInstall);
        emit updateReady(latest_version_);
        return;
    }
    discard_sink();
    fail(size_matches ? tr("The downloaded update failed its integrity check. Try downloading it again.")
                      : tr("The downloaded file has the wrong size. Try downloading it again."),
         ArmBackoff::Yes);
}

bool UpdateService::verify_ready_file() {
    if (ready_path_.isEmpty()) return false;
    const std::optional<FileDigest> digest = file_sha256(ready_path_);
    if (!digest || digest->size != asset_.size) return false;
    if (digest->sha256.compare(asset_.sha256, Qt::CaseInsensitive) != 0) return false;
    return signature_is_valid(release_statement({latest_version_, asset_}), asset_.signature, public_key(), nullptr);
}

void UpdateService::enter_installing() {
    set_state(State::Installing);
    install_watchdog_->start(kInstallWatchdogMs);
}

bool UpdateService::install_and_restart() {
    if (state_ != State::ReadyToInstall || ready_path_.isEmpty()) return false;
    if (!verify_ready_file()) {
        QFile::remove(ready_path_);
        ready_path_.clear();
        error_text_ =
            tr("Could not verify the update's authenticity, the file was deleted. Download the update again.");
        set_state(State::Failed);
        return false;
    }
    QString message;
    if (installer_.launch && installer_.launch(ready_path_, {latest_version_, asset_}, &message)) {
        enter_installing();
        if (installer_.quit) installer_.quit();
        return true;
    }
    if (!message.isEmpty()) {
        error_text_ = message;
        set_state(State::Failed);
    }
    return false;
}

}  // namespace zun_app::updates
