// A release feed and its download on the loopback server, signed with a
// publisher key made for the run, and the settings that point the update
// service at them. Lets a test drive the real update service into any state.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "app/updates/feed/release_manifest.h"
#include "app/updates/service/update_service.h"
#include "loopback_http_server.h"

namespace zun_test {

// One release on offer: its feed entry and how its download is served.
struct UpdateRelease {
    QString version = QStringLiteral("2.0.0");
    QByteArray payload = QByteArray("Обновление · تحديث · 更新 · 🚀\r\n").repeated(200);
    QString platform = zun_app::updates::current_platform_id();
    QString file = QStringLiteral("zun-2.0.0-linux-x86_64.tar.xz");
    QString min_os;
    bool signed_release = true;
    qint64 size = -1;       // the feed's "size"; -1: the payload's
    QString sha256;         // the feed's "sha256"; empty: the payload's
    QString url;            // the feed's "url"; empty: the served path
    LoopbackHttpServer::Response download;  // how the asset is served; body = payload unless set
};

class UpdateReleaseFixture {
public:
    static constexpr int kWaitMs = 60000;

    using Release = UpdateRelease;

    UpdateReleaseFixture() {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        key_pem_ = temp_.filePath(QStringLiteral("publisher.pem"));
        run({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
             QStringLiteral("-out"), key_pem_});
        const QByteArray der = run({QStringLiteral("pkey"), QStringLiteral("-in"), key_pem_,
                                    QStringLiteral("-pubout"), QStringLiteral("-outform"), QStringLiteral("DER")});
        public_key_ = QString::fromLatin1(der.right(32).toBase64());
        QSettings settings;
        settings.setValue(QStringLiteral("updates/feedUrl"), feed_url().toString());
        settings.setValue(QStringLiteral("updates/publicKey"), public_key_);
    }

    ~UpdateReleaseFixture() {
        QSettings settings;
        settings.remove(QStringLiteral("updates/feedUrl"));
        settings.remove(QStringLiteral("updates/publicKey"));
    }

    LoopbackHttpServer& server() { return server_; }
    QUrl feed_url() const { return server_.url(QStringLiteral("/releases.json")); }
    const QString& public_key() const { return public_key_; }

    // Serves `feed` as the release feed.
    void serve_feed(const QByteArray& feed) {
        LoopbackHttpServer::Response response;
        response.body = feed;
        server_.route(QStringLiteral("/releases.json"), response);
    }

    // The feed's asset entry for `release`, signed unless asked otherwise.
    QJsonObject asset_entry(const Release& release) {
        const QString sha = release.sha256.isEmpty()
                                ? QString::fromLatin1(QCryptographicHash::hash(release.payload,
                                                                               QCryptographicHash::Sha256).toHex())
                                : release.sha256;
        const qint64 size = release.size >= 0 ? release.size : release.payload.size();
        QJsonObject entry{{"platform", release.platform},
                          {"file", release.file},
                          {"url", release.url.isEmpty() ? asset_url(release).toString() : release.url},
                          {"sha256", sha},
                          {"size", size}};
        if (!release.min_os.isEmpty()) entry.insert("minOs", release.min_os);
        if (release.signed_release) entry.insert("signature", sign(statement(release, size, sha.toLower())));
        return entry;
    }

    // Serves the feed of `release` and its asset.
    void serve(const Release& release) {
        LoopbackHttpServer::Response download = release.download;
        if (download.body.isEmpty() && download.file.isEmpty()) download.body = release.payload;
        server_.route(QStringLiteral("/dl/") + release.file, download);
        serve_feed(QJsonDocument(QJsonObject{{"version", release.version},
                                             {"assets", QJsonArray{asset_entry(release)}}})
                       .toJson());
    }

    QUrl asset_url(const Release& release) const { return server_.url(QStringLiteral("/dl/") + release.file); }

    // The service back in Idle.
    static void reset_service() { zun_app::updates::UpdateService::instance().cancel(); }

    // Runs a check with `trigger` and waits for its end.
    static zun_app::updates::State check(zun_app::updates::Trigger trigger = zun_app::updates::Trigger::Manual) {
        auto& service = zun_app::updates::UpdateService::instance();
        service.check(trigger);
        wait_while(zun_app::updates::State::Checking);
        return service.state();
    }

    // Checks, downloads and waits until the update is ready (or failed).
    static zun_app::updates::State make_ready() {
        auto& service = zun_app::updates::UpdateService::instance();
        if (check() != zun_app::updates::State::Available) return service.state();
        service.download();
        wait_while(zun_app::updates::State::Downloading);
        return service.state();
    }

    // Brings the real service into `target` over the loopback server with
    // `r` as the release on offer (from Idle; Installing without a real
    // install). Downloading stays in its drip; Checking gets no answer.
    bool reach(zun_app::updates::State target, Release r = Release()) {
        using zun_app::updates::State;
        auto& service = zun_app::updates::UpdateService::instance();
        reset_service();
        switch (target) {
        case State::Idle: break;
        case State::Checking: {
            LoopbackHttpServer::Response silent;
            silent.silent = true;
            server_.route(QStringLiteral("/releases.json"), silent);
            service.check(zun_app::updates::Trigger::Manual);
            break;
        }
        case State::Failed: {
            LoopbackHttpServer::Response error;
            error.status = 500;
            server_.route(QStringLiteral("/releases.json"), error);
            check();
            break;
        }
        case State::UpToDate:
        case State::Available: serve(r); check(); break;
        case State::Downloading:
            if (r.download.drip_bytes == 0 && r.download.stall_after < 0) {
                r.download.drip_bytes = 1;
                r.download.drip_ms = 1000;
            }
            serve(r);
            if (check() == State::Available) service.download();
            break;
        case State::ReadyToInstall: serve(r); make_ready(); break;
        case State::Installing: service.enter_installing(); break;
        }
        return service.state() == target;
    }

    static bool wait_while(zun_app::updates::State busy) {
        auto& service = zun_app::updates::UpdateService::instance();
        return QTest::qWaitFor([&service, busy] { return service.state() != busy; }, kWaitMs);
    }

    // The release statement of update_signature.h, for a signature.
    static QByteArray statement(const Release& release, qint64 size, const QString& sha) {
        return ("zun-update-v1\n" + release.platform + '\n' + release.version + '\n' + release.file + '\n' +
                QString::number(size) + '\n' + sha + '\n')
            .toUtf8();
    }

    QString sign(const QByteArray& message) {
        const QString path = temp_.filePath(QStringLiteral("statement"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(message);
        file.close();
        return QString::fromLatin1(run({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                                        QStringLiteral("-inkey"), key_pem_, QStringLiteral("-in"), path})
                                       .toBase64());
    }

private:
    static QByteArray run(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("openssl"), arguments);
        process.waitForFinished(kWaitMs);
        return process.readAllStandardOutput();
    }

    QTemporaryDir temp_;
    LoopbackHttpServer server_;
    QString key_pem_;
    QString public_key_;
};

}  // namespace zun_test
