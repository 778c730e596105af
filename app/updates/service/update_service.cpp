#include "app/updates/service/update_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

#include "app/settings_themes/settings/settings_store.h"
#include "app/updates/feed/versions.h"
#include "app/updates/install/update_installer.h"
#include "app/updates/install/update_settings.h"
#include "app/updates/service/update_addresses.h"

namespace zun_app::updates {

namespace {

constexpr char kAutoKey[] = "settings/updates/auto";
constexpr char kIntervalKey[] = "settings/updates/interval";

}  // namespace

Interval interval_from_string(std::string_view text) {
    if (text == "day") return Interval::Day;
    if (text == "month") return Interval::Month;
    return Interval::Week;
}

int64_t interval_ms(Interval interval) {
    switch (interval) {
    case Interval::Day: return 86'400'000;
    case Interval::Month: return 2'592'000'000;
    case Interval::Week: break;
    }
    return 604'800'000;
}

QString UpdateService::authenticity_refusal() {
    return tr("Could not verify the update's authenticity, download cancelled. Try checking for updates later.");
}

UpdateService& UpdateService::instance() {
    static UpdateService service;
    return service;
}

UpdateService::UpdateService()
    : installer_{[] { return updates::can_install(); },
                 [](const QString& archive, const SignedRelease& release, QString* error) {
                     return launch_installer(archive, release, error);
                 },
                 [] { QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit); }},
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    install_watchdog_ = new QTimer(this);
    install_watchdog_->setSingleShot(true);
    connect(install_watchdog_, &QTimer::timeout, this, &UpdateService::installing_timed_out);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, &UpdateService::on_setting_changed);
}

UpdateService::~UpdateService() {
    abort_transfer();
}

void UpdateService::set_installer(Installer installer) { installer_ = std::move(installer); }

void UpdateService::set_clock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

int64_t UpdateService::last_check_ms() const {
    return QSettings().value(QLatin1String(kLastCheckKey)).toLongLong();
}

void UpdateService::remember_check_time() { QSettings().setValue(QLatin1String(kLastCheckKey), static_cast<qlonglong>(now_ms())); }

bool UpdateService::auto_enabled() const {
    return SettingsStore::instance().value(QLatin1String(kAutoKey)).toBool();
}

bool UpdateService::can_install() const { return installer_.can_install && installer_.can_install(); }

void UpdateService::set_state(State state) {
    if (state == state_) return;
    if (state_ == State::Installing) install_watchdog_->stop();
    state_ = state;
    emit stateChanged(state);
}

void UpdateService::fail(const QString& message, ArmBackoff arm) {
    error_text_ = message;
    if (arm == ArmBackoff::Yes && trigger_ != Trigger::Manual) backoff_until_ms_ = now_ms() + kBackoffMs;
    set_state(State::Failed);
}

void UpdateService::start_scheduler() {
    if (schedule_timer_) return;
    schedule_timer_ = new QTimer(this);
    schedule_timer_->setInterval(kScheduleMs);
    connect(schedule_timer_, &QTimer::timeout, this, &UpdateService::maybe_check);
    schedule_timer_->start();
    auto* first = new QTimer(this);
    first->setSingleShot(true);
    first->setInterval(kFirstCheckMs);
    connect(first, &QTimer::timeout, this, &UpdateService::maybe_check);
    connect(first, &QTimer::timeout, first, &QObject::deleteLater);
    first->start();
}

void UpdateService::maybe_check() {
    if (!auto_enabled()) return;
    if (state_ == State::Checking || state_ == State::Downloading || state_ == State::ReadyToInstall) return;
    const int64_t now = now_ms();
    const int64_t ahead = backoff_until_ms_ - now;
    if (ahead > 0 && ahead < kBackoffMs + 1) return;
    const std::string interval_text =
        SettingsStore::instance().value(QLatin1String(kIntervalKey)).toString().toStdString();
    const int64_t interval = interval_ms(interval_from_string(interval_text));
    const int64_t last = last_check_ms();
    if (last > 0 && now >= last && now - last < interval) return;
    check(Trigger::Scheduled);
}

QNetworkRequest UpdateService::request_for(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Zun/%1 (%2)").arg(QCoreApplication::applicationVersion(), current_platform_id()));
    return request;
}

void UpdateService::check(Trigger trigger) {
    if (state_ == State::Checking || state_ == State::Downloading || state_ == State::ReadyToInstall ||
        state_ == State::Installing) {
        return;
    }
    trigger_ = trigger;
    error_text_.clear();
    os_requirement_.clear();
    set_state(State::Checking);

    feed_url_ = QUrl(feed_url(), QUrl::StrictMode);
    if (!is_secure_update_address(feed_url_)) {
        fail(authenticity_refusal(), ArmBackoff::Yes);
        return;
    }
    QNetworkRequest request = request_for(feed_url_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    feed_body_.clear();
    QNetworkReply* sent = network_.get(request);
    reply_ = sent;
    QTimer::singleShot(kRequestTimeoutMs, sent, [sent] {
        if (sent->isRunning()) sent->abort();
    });
    connect(sent, &QNetworkReply::metaDataChanged, this, [this, sent] {
        const QVariant length = sent->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kFeedLimit) {
            sent->setProperty("feedTooLarge", true);
            sent->abort();
        }
    });
    connect(sent, &QNetworkReply::readyRead, this, [this, sent] { read_feed_chunk(sent); });
    connect(sent, &QNetworkReply::finished, this, [this, sent] { finish_check(sent); });
}

void UpdateService::read_feed_chunk(QNetworkReply* from) {
    if (from != reply_ || from->property("feedTooLarge").toBool()) return;
    const QByteArray chunk = from->readAll();
    if (feed_body_.size() + chunk.size() > kFeedLimit) {
        from->setProperty("feedTooLarge", true);
        feed_body_.clear();
        from->abort();
        return;
    }
    feed_body_.append(chunk);
}

void UpdateService::finish_check(QNetworkReply* finished) {
    finished->deleteLater();
    if (finished != reply_) return;
    if (!finished->property("feedTooLarge").toBool() && finished->error() == QNetworkReply::NoError) {
        read_feed_chunk(finished);
    }
    reply_ = nullptr;
    const QByteArray body = std::exchange(feed_body_, QByteArray());

    if (finished->property("feedTooLarge").toBool()) {
        fail(tr("Could not read the update list (%1). Try checking for updates later.")
                 .arg(tr("the list is larger than 1 MiB")),
             ArmBackoff::Yes);
        return;
    }
    if (finished->error() != QNetworkReply::NoError) {
        fail(tr("Could not reach the update server (%1). Check your Internet connection and try again later.")
                 .arg(finished->errorString()),
             ArmBackoff::Yes);
        return;
    }

    QString parse_error;
    const std::optional<Manifest> manifest = parse_manifest(body, &parse_error);
    if (!manifest) {
        fail(tr("Could not read the update list (%1). Try checking for updates later.").arg(parse_error),
             ArmBackoff::Yes);
        return;
    }

    const auto up_to_date = [this, &manifest](const QString& requirement) {
        backoff_until_ms_ = 0;
        latest_version_ = manifest->version;
        remember_check_time();
        os_requirement_ = requirement;
        set_state(State::UpToDate);
    };
    const QString running = QCoreApplication::applicationVersion();
    if (compare_versions(manifest->version.toStdU16String(), running.toStdU16String()) <= 0) {
        up_to_date(QString());
        return;
    }
    const Asset* chosen = manifest->asset_for(current_platform_id().toStdU16String());
    if (!chosen) {
        up_to_date(QString());
        return;
    }
    if (!os_meets_minimum(chosen->min_os.toStdU16String(), current_system_version())) {
        up_to_date(QStringLiteral("glibc ") + chosen->min_os);
        return;
    }

    // The asset must come over the same kind of secure address as the feed,
    // and the publisher must have signed exactly this release for this
    // platform. Without a publisher key nothing can be installed here, and
    // the user is only pointed to the download page.
    const QUrl asset_url(chosen->url, QUrl::StrictMode);
    const QString key = public_key();
    QString reason;
    if (asset_url.scheme() != feed_url_.scheme() || !is_secure_update_address(asset_url) ||
        (!key.isEmpty() && !signature_is_valid(release_statement({manifest->version, *chosen}), chosen->signature,
                                               key, &reason))) {
        if (!reason.isEmpty()) qWarning("[updates] the release is refused: %s", qUtf8Printable(reason));
        fail(authenticity_refusal(), ArmBackoff::Yes);
        return;
    }

    backoff_until_ms_ = 0;
    latest_version_ = manifest->version;
    asset_ = *chosen;
    set_state(State::Available);
    if (can_install() && auto_enabled() && trigger_ == Trigger::Scheduled) {
        download();
    } else {
        remember_check_time();
    }
}

void UpdateService::cancel() {
    if (state_ == State::Downloading) remember_check_time();
    abort_transfer();
    set_state(State::Idle);
}

void UpdateService::on_setting_changed(const QString& key) {
    if (key != QLatin1String(kAutoKey)) return;
    if (state_ == State::Downloading && trigger_ == Trigger::Scheduled && !auto_enabled()) cancel();
}

void UpdateService::installing_timed_out() {
    if (state_ != State::Installing) return;
    error_text_ = tr(
        "Installation did not finish with the application closing as expected. The installer may have hit an error "
        "or may still be running in the background. Check the version (Help → About) and, if the update was not "
        "applied, try installing it again.");
    set_state(State::Failed);
}

}  // namespace zun_app::updates
