#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/settings_themes/settings/settings_store.h"
#include "app/updates/service/update_service.h"
#include "update_service_test_fixture.h"

namespace {

using namespace zun_app::updates;
using zun_test::UpdateReleaseFixture;

constexpr char kReach[] = "Could not reach the update server (";
constexpr char kUnreadable[] = "Could not read the update list (";
constexpr char kAuthenticity[] =
    "Could not verify the update's authenticity, download cancelled. Try checking for updates later.";

class UpdateServiceTest : public zun_test::UpdateServiceTestBase {
protected:
    int feed_requests() { return release().server().requests(QStringLiteral("/releases.json")); }
    static QTimer* child_timer(int interval) {
        for (QTimer* timer : service().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (timer->interval() == interval) return timer;
        }
        return nullptr;
    }
};

TEST_F(UpdateServiceTest, ChecksEndInTheStateTheFeedCallsFor) {
    using Release = UpdateReleaseFixture::Release;
    struct Case {
        const char* what;
        std::function<void(UpdateReleaseFixture&)> serve;
        State state;
        QString latest;       // latest_version afterwards
        QString requirement;  // os_requirement afterwards
        QString message;      // the start of error_text
    };
    const auto release_with = [](std::function<void(Release&)> change) {
        return [change](UpdateReleaseFixture& f) {
            Release r;
            change(r);
            f.serve(r);
        };
    };
    const auto status = [](int code) {
        return [code](UpdateReleaseFixture& f) {
            zun_test::LoopbackHttpServer::Response response;
            response.status = code;
            response.body = "{\"version\": \"9.9.9\", \"assets\": []}";
            f.server().route(QStringLiteral("/releases.json"), response);
        };
    };
    const Case cases[] = {
        {"the running version", release_with([](Release& r) { r.version = "1.4.3"; }), State::UpToDate, "1.4.3", "",
         ""},
        {"no asset for this platform", release_with([](Release& r) { r.platform = "linux-riscv128"; }),
         State::UpToDate, "2.0.0", "", ""},
        {"a newer C library needed", release_with([](Release& r) { r.min_os = "99.1"; }), State::UpToDate, "2.0.0",
         "glibc 99.1", ""},
        {"a signed newer release", release_with([](Release&) {}), State::Available, "2.0.0", "", ""},
        {"404", status(404), State::Failed, "", "", kReach},
        {"500", status(500), State::Failed, "", "", kReach},
        {"not JSON", [](UpdateReleaseFixture& f) { f.serve_feed("<html>Сервер</html>"); }, State::Failed, "", "",
         QString(kUnreadable) + "manifest is not valid JSON"},
        {"over 1 MiB", [](UpdateReleaseFixture& f) {
             f.serve_feed("{\"version\": \"2.0.0\", \"pad\": \"" + QByteArray((1 << 20) + 10, 'x') + "\"}");
         },
         State::Failed, "", "", QString(kUnreadable) + "the list is larger than 1 MiB"},
        {"an unsigned release", release_with([](Release& r) { r.signed_release = false; }), State::Failed, "", "",
         kAuthenticity},
        {"a signature over another version",
         [](UpdateReleaseFixture& f) {
             Release signed_one;
             const QJsonObject entry = f.asset_entry(signed_one);
             f.serve_feed(QJsonDocument(QJsonObject{{"version", "2.0.1"}, {"assets", QJsonArray{entry}}}).toJson());
         },
         State::Failed, "", "", kAuthenticity},
        {"an asset on https under an http feed",
         release_with([](Release& r) { r.url = "https://127.0.0.1:1/dl/" + r.file; }), State::Failed, "", "",
         kAuthenticity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release().server().route(QStringLiteral("/releases.json"), {});
        c.serve(release());
        const QString before = service().latest_version();
        EXPECT_EQ(UpdateReleaseFixture::check(Trigger::Manual), c.state);
        EXPECT_EQ(service().latest_version(), c.state == State::Failed ? before : c.latest);
        EXPECT_EQ(service().os_requirement(), c.requirement);
        if (c.message.isEmpty()) EXPECT_TRUE(service().error_text().isEmpty()) << service().error_text().toStdString();
        else EXPECT_TRUE(service().error_text().startsWith(c.message)) << service().error_text().toStdString();
        EXPECT_EQ(service().backoff_until_ms(), 0) << "a manual check never backs off";
        EXPECT_EQ(release().server().requests(QStringLiteral("/dl/zun-2.0.0-linux-x86_64.tar.xz")), 0);
        if (c.state == State::Available) {
            EXPECT_EQ(service().asset().size, Release().payload.size());
        }
    }
    EXPECT_TRUE(release().server().last_user_agent().startsWith("Zun/1.4.3 (linux-"));
}

TEST_F(UpdateServiceTest, AnAddressThatIsNotSecureIsRefusedBeforeAnyRequest) {
    for (const char* address : {"http://example.invalid/releases.json", "ftp://127.0.0.1/releases.json", ""}) {
        QSettings().setValue(QStringLiteral("updates/feedUrl"), QString::fromLatin1(address));
        service().check(Trigger::Manual);
        EXPECT_EQ(service().state(), State::Failed) << address;
        EXPECT_EQ(service().error_text(), kAuthenticity) << address;
    }
}

TEST_F(UpdateServiceTest, WithoutAPublisherKeyAnUpdateIsOnlyShownNeverFetched) {
    QSettings().setValue(QStringLiteral("updates/publicKey"), QString());
    UpdateReleaseFixture::Release unsigned_release;
    unsigned_release.signed_release = false;
    release().serve(unsigned_release);
    ASSERT_EQ(UpdateReleaseFixture::check(), State::Available);
    service().download();
    EXPECT_EQ(service().state(), State::Failed);
    EXPECT_EQ(service().error_text(), kAuthenticity);
    EXPECT_EQ(release().server().requests("/dl/" + unsigned_release.file), 0);
}

TEST_F(UpdateServiceTest, ASilentServerTimesOutAfterFifteenSeconds) {
    zun_test::LoopbackHttpServer::Response silent;
    silent.silent = true;
    release().server().route(QStringLiteral("/releases.json"), silent);
    service().check(Trigger::Scheduled);
    EXPECT_EQ(service().state(), State::Checking);
    ASSERT_TRUE(QTest::qWaitFor([] { return service().state() != State::Checking; }, 90000));
    EXPECT_EQ(service().state(), State::Failed);
    EXPECT_TRUE(service().error_text().startsWith(kReach)) << service().error_text().toStdString();
    EXPECT_GT(service().backoff_until_ms(), 0) << "a scheduled failure backs off";
}

TEST_F(UpdateServiceTest, OnlyScheduledFailuresBackOffAndASuccessClearsIt) {
    const int64_t now = 1'800'000'000'000;
    service().set_clock([now] { return now; });
    ASSERT_EQ(UpdateReleaseFixture::check(Trigger::Scheduled), State::Failed) << "no feed served: 404";
    EXPECT_EQ(service().backoff_until_ms(), now + 3'600'000);

    release().serve({});
    ASSERT_EQ(UpdateReleaseFixture::check(Trigger::Manual), State::Available);
    EXPECT_EQ(service().backoff_until_ms(), 0);
    release().server().route(QStringLiteral("/releases.json"), {});
    ASSERT_EQ(UpdateReleaseFixture::check(Trigger::Manual), State::Failed);
    EXPECT_EQ(service().backoff_until_ms(), 0);
    EXPECT_EQ(service().latest_version(), "2.0.0") << "a failure keeps the last version read";
    EXPECT_EQ(service().asset().size, UpdateReleaseFixture::Release().payload.size());
}

TEST_F(UpdateServiceTest, TheScheduledGateWaitsForTheIntervalAndTheBackOff) {
    UpdateReleaseFixture::Release same;
    same.version = "1.4.3";
    release().serve(same);
    int64_t now = 1'800'000'000'000;
    service().set_clock([&now] { return now; });
    ASSERT_EQ(UpdateReleaseFixture::check(Trigger::Manual), State::UpToDate) << "clears any back-off";

    struct Case {
        const char* what;
        qint64 last;  // the stored last check, relative to now; INT64_MIN: none
        const char* interval;
        bool automatic;
        bool runs;
    };
    const qint64 none = std::numeric_limits<qint64>::min();
    const Case cases[] = {
        {"never checked", none, "week", true, true},
        {"automatic updates off", none, "week", false, false},
        {"checked an hour ago", -3'600'000, "week", true, false},
        {"a day and a millisecond ago, daily", -86'400'001, "day", true, true},
        {"a day ago, weekly", -86'400'001, "week", true, false},
        {"a week ago, any other text", -604'800'000, "Weekly", true, true},
        {"29 days ago, monthly", -29LL * 86'400'000, "month", true, false},
        {"a last check in the future", 60'000, "month", true, true},
        {"a last check of zero", 0, "day", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSettings settings;
        if (c.last == none) settings.remove(UpdateService::kLastCheckKey);
        else settings.setValue(UpdateService::kLastCheckKey, c.last == 0 ? 0 : now + c.last);
        zun_app::SettingsStore::instance().setValue("settings/updates/interval", QString::fromLatin1(c.interval));
        zun_app::SettingsStore::instance().setValue("settings/updates/auto", c.automatic);
        const int before = feed_requests();
        service().maybe_check();
        EXPECT_EQ(service().state() == State::Checking, c.runs);
        UpdateReleaseFixture::wait_while(State::Checking);
        EXPECT_EQ(feed_requests() - before, c.runs ? 1 : 0);
    }
    zun_app::SettingsStore::instance().setValue("settings/updates/auto", true);

    // A scheduled failure backs off for exactly an hour.
    QSettings().remove(UpdateService::kLastCheckKey);
    release().server().route(QStringLiteral("/releases.json"), {});
    ASSERT_EQ(UpdateReleaseFixture::check(Trigger::Scheduled), State::Failed);
    const int64_t failed_at = now;
    struct Gate {
        int64_t now;
        bool runs;
    };
    for (const Gate g : {Gate{failed_at, false}, Gate{failed_at - 1, true}, Gate{failed_at + 3'599'999, false},
                         Gate{failed_at + 3'600'000, true}}) {
        now = g.now;
        const int64_t backoff = service().backoff_until_ms();
        service().maybe_check();
        EXPECT_EQ(service().state() == State::Checking, g.runs) << "back-off ahead by " << backoff - now;
        UpdateReleaseFixture::wait_while(State::Checking);
        // Each run fails again and moves the back-off; put it back.
        if (g.runs) {
            now = failed_at;
            ASSERT_EQ(UpdateReleaseFixture::check(Trigger::Scheduled), State::Failed);
        }
    }
}

TEST_F(UpdateServiceTest, TwoWindowsShareOneSchedule) {
    UpdateReleaseFixture::Release same;
    same.version = "1.4.3";
    release().serve(same);
    QSettings().remove(UpdateService::kLastCheckKey);
    service().start_scheduler();
    service().start_scheduler();
    int hourly = 0;
    int first = 0;
    for (QTimer* timer : service().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->interval() == UpdateService::kScheduleMs) hourly += timer->isActive() && !timer->isSingleShot();
        if (timer->interval() == UpdateService::kFirstCheckMs) first += timer->isActive();
    }
    EXPECT_EQ(hourly, 1);
    EXPECT_EQ(first, 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return feed_requests() > 0 && service().state() == State::UpToDate; },
                                60000));
}

TEST_F(UpdateServiceTest, TheLastCheckTimeSurvivesAFreshIniStore) {
    const int64_t now = 1'800'000'123'456;
    service().set_clock([now] { return now; });
    UpdateReleaseFixture::Release same;
    same.version = "1.4.3";
    release().serve(same);
    ASSERT_EQ(UpdateReleaseFixture::check(), State::UpToDate);
    QSettings().sync();
    const QString stored = profile_.file();
    zun_test::TempSettingsProfile reopened;
    QDir().mkpath(QFileInfo(reopened.file()).absolutePath());
    ASSERT_TRUE(QFile::copy(stored, reopened.file()));
    EXPECT_EQ(service().last_check_ms(), now);
}

TEST_F(UpdateServiceTest, SwitchingAutomaticUpdatesOffStopsOnlyAScheduledDownload) {
    UpdateReleaseFixture::Release slow;
    slow.download.drip_bytes = 16;
    slow.download.drip_ms = 200;
    release().serve(slow);
    QSettings().remove(UpdateService::kLastCheckKey);

    service().check(Trigger::Scheduled);
    ASSERT_TRUE(QTest::qWaitFor([] { return service().state() == State::Downloading; }, 60000));
    EXPECT_EQ(service().last_check_ms(), 0) << "stored only when the download ends";
    zun_app::SettingsStore::instance().setValue("settings/updates/auto", false);
    EXPECT_EQ(service().state(), State::Idle);
    EXPECT_GT(service().last_check_ms(), 0);
    EXPECT_TRUE(cached_files().isEmpty()) << cached_files().join(", ").toStdString();

    zun_app::SettingsStore::instance().setValue("settings/updates/auto", true);
    ASSERT_EQ(UpdateReleaseFixture::check(Trigger::Manual), State::Available) << "a manual check only offers it";
    service().download();
    ASSERT_EQ(service().state(), State::Downloading);
    zun_app::SettingsStore::instance().setValue("settings/updates/auto", false);
    EXPECT_EQ(service().state(), State::Downloading);
}

TEST_F(UpdateServiceTest, InstallingEndsByTheWatchdogOrByCancel) {
    service().enter_installing();
    QTimer* watchdog = child_timer(UpdateService::kInstallWatchdogMs);
    ASSERT_NE(watchdog, nullptr);
    EXPECT_TRUE(watchdog->isActive());
    service().check(Trigger::Manual);
    EXPECT_EQ(service().state(), State::Installing) << "a check is refused while installing";
    service().cancel();
    EXPECT_EQ(service().state(), State::Idle);
    EXPECT_FALSE(watchdog->isActive());

    service().enter_installing();
    service().installing_timed_out();
    EXPECT_EQ(service().state(), State::Failed);
    EXPECT_TRUE(service().error_text().startsWith("Installation did not finish with the application closing"));
    EXPECT_FALSE(watchdog->isActive());
    service().installing_timed_out();
    EXPECT_EQ(service().state(), State::Failed);
}

TEST(UpdateIntervals, MapTheSettingsTextExactly) {
    EXPECT_EQ(interval_from_string("day"), Interval::Day);
    EXPECT_EQ(interval_from_string("month"), Interval::Month);
    for (const char* text : {"week", "Day", "", "месяц", " day"}) EXPECT_EQ(interval_from_string(text), Interval::Week);
    EXPECT_EQ(interval_ms(Interval::Month), 2'592'000'000);
}

}  // namespace
