// Links: zun_app_updates zun_app_settings_themes Qt6::Network Qt6::Test
// The update service against a feed and downloads on a loopback server:
// a check of the feed until UpToDate (target: 50 ms), with curl fetching the
// same feed beside it; a 100 MB download streamed, hashed and committed
// (target: 2.5 × curl -o of the same address plus openssl dgst -sha256 of
// its file); the verification of the ready file before installing (target:
// 1.5 × openssl dgst -sha256; sha256sum beside it); and a 256 MiB download:
// peak resident memory growth (target: 32 MiB), progress signals (target:
// 102) and the longest gap of a 10 ms probe timer on the GUI thread
// (target: 50 ms).
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include "../tests/support/update_release_fixture.h"
#include "app/updates/install/sha256.h"
#include "app/updates/service/update_service.h"
#include "bench_support.h"
#include "qt_bench_events.h"

namespace {

using zun_app::updates::State;
using zun_app::updates::Trigger;
using zun_app::updates::UpdateService;
using zun_test::UpdateReleaseFixture;

constexpr double kLongMs = 600'000;

double run_ms(const QString& program, const QStringList& arguments) {
    bench::Stopwatch clock;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Served by the server's own thread; the loop only has to wait.
    process.waitForFinished(static_cast<int>(kLongMs));
    return clock.ms();
}

// A sparse file of `size` bytes: read back as zeros at memory speed.
QString sparse_file(const QString& path, qint64 size) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.resize(size);
    return path;
}


// The release of the file at `path`, served from that file.
UpdateReleaseFixture::Release release_of(const QString& path, const QString& name) {
    UpdateReleaseFixture::Release release;
    release.file = name;
    release.payload.clear();
    release.download.file = path;
    const std::optional<zun_app::updates::FileDigest> digest = zun_app::updates::file_sha256(path);
    release.size = digest ? digest->size : 0;
    release.sha256 = digest ? digest->sha256 : QString();
    return release;
}

bool download(UpdateReleaseFixture& feed, const UpdateReleaseFixture::Release& release) {
    UpdateReleaseFixture::reset_service();
    feed.serve(release);
    if (UpdateReleaseFixture::check() != State::Available) return false;
    UpdateService::instance().download();
    return bench::pump_until([] { return UpdateService::instance().state() != State::Downloading; }, kLongMs) &&
           UpdateService::instance().state() == State::ReadyToInstall;
}

}  // namespace

int main(int argc, char** argv) {
    bench::ScratchFolder scratch_shm("update-bench");
    const QString home = QDir::tempPath() + QStringLiteral("/update-bench-") + QString::number(::getpid());
    QDir().mkpath(home + "/config");
    QDir().mkpath(home + "/cache");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/cache"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setOrganizationName(QStringLiteral("Pellor"));
    QApplication::setApplicationName(QStringLiteral("Zun"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.3"));
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + "/config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + "/config");

    UpdateService& service = UpdateService::instance();
    service.set_installer({[] { return false; },
                           [](const QString&, const zun_app::updates::SignedRelease&, QString*) { return false; },
                           [] {}});
    UpdateReleaseFixture feed;

    // The check.
    {
        UpdateReleaseFixture::Release same;
        same.version = QStringLiteral("1.4.3");
        feed.serve(same);
        std::vector<double> checks;
        for (int i = 0; i < 30; ++i) {
            UpdateReleaseFixture::reset_service();
            bench::Stopwatch clock;
            service.check(Trigger::Manual);
            bench::pump_until([&service] { return service.state() != State::Checking; }, kLongMs);
            checks.push_back(clock.ms());
            if (service.state() != State::UpToDate) std::fprintf(stderr, "the check did not end UpToDate\n");
        }
        std::vector<double> curls;
        for (int i = 0; i < 5; ++i) curls.push_back(run_ms("curl", {"-s", "-o", "/dev/null", feed.feed_url().toString()}));
        bench::figure("update_check_to_up_to_date_ms (target <= 50)", bench::median(checks), "ms");
        bench::figure("update_check_curl_same_feed_ms", bench::median(curls), "ms");
    }

    // 100 MB: download, hash and commit against curl -o plus openssl dgst.
    {
        const QString source = sparse_file(QString::fromStdString(scratch_shm.path().string()) + "/payload-100", 100'000'000);
        const UpdateReleaseFixture::Release release = release_of(source, "zun-2.0.0-linux-x86_64.tar.xz");
        const QString curl_out = home + "/cache/curl-copy";
        std::vector<double> ours, theirs, verify, dgst, sums;
        for (int round = 0; round < 3; ++round) {
            bench::Stopwatch clock;
            const bool ok = download(feed, release);
            ours.push_back(clock.ms());
            if (!ok) std::fprintf(stderr, "the download failed: %s\n", qPrintable(service.error_text()));
            const double fetch = run_ms("curl", {"-s", "-o", curl_out, feed.asset_url(release).toString()});
            theirs.push_back(fetch + run_ms("openssl", {"dgst", "-sha256", curl_out}));

            // Verification before installing: the installer declines at once.
            clock.restart();
            service.install_and_restart();
            verify.push_back(clock.ms());
            if (service.state() != State::ReadyToInstall) std::fprintf(stderr, "the ready file did not verify\n");
            dgst.push_back(run_ms("openssl", {"dgst", "-sha256", service.ready_path()}));
            sums.push_back(run_ms("sha256sum", {service.ready_path()}));
            QFile::remove(curl_out);
        }
        const double download_ms = bench::median(ours);
        const double reference_ms = bench::median(theirs);
        bench::figure("update_download_100mb_ms", download_ms, "ms");
        bench::figure("update_download_100mb_curl_plus_openssl_ms", reference_ms, "ms");
        bench::figure("update_download_100mb_ratio (target <= 2.5)", download_ms / reference_ms, "x");
        bench::figure("update_verify_ready_100mb_ms", bench::median(verify), "ms");
        bench::figure("update_verify_openssl_dgst_100mb_ms", bench::median(dgst), "ms");
        bench::figure("update_verify_sha256sum_100mb_ms", bench::median(sums), "ms");
        bench::figure("update_verify_ratio (target <= 1.5)", bench::median(verify) / bench::median(dgst), "x");
    }

    // 256 MiB: memory, progress signals and the GUI thread's gaps.
    {
        const QString source =
            sparse_file(QString::fromStdString(scratch_shm.path().string()) + "/payload-256", 256LL << 20);
        const UpdateReleaseFixture::Release release = release_of(source, "zun-2.1.0-linux-x86_64.tar.xz");
        UpdateReleaseFixture::reset_service();
        feed.serve(release);
        UpdateReleaseFixture::check();
        int signals_seen = 0;
        QObject::connect(&service, &UpdateService::progressChanged, [&signals_seen] { ++signals_seen; });
        bench::reset_peak_rss();
        const long before = bench::status_kib("VmRSS:");
        bench::GapProbe probe;
        service.download();
        bench::pump_until([&service] { return service.state() != State::Downloading; }, kLongMs);
        const double gap = probe.largest();
        const long peak = bench::status_kib("VmHWM:");
        if (service.state() != State::ReadyToInstall) std::fprintf(stderr, "the 256 MiB download failed\n");
        bench::figure("update_download_256mib_peak_rss_growth_mib (target <= 32)", (peak - before) / 1024.0, "MiB");
        bench::figure("update_download_256mib_progress_signals (target <= 102)", signals_seen, "signals");
        bench::figure("update_download_256mib_longest_gui_gap_ms (target <= 50)", gap, "ms");
    }
    UpdateReleaseFixture::reset_service();
    service.discard_cached_downloads();
    QDir(home).removeRecursively();
    return 0;
}
