#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/updates/dialog/update_dialog.h"
#include "app/updates/service/update_service.h"
#include "update_service_test_fixture.h"
#include "url_catcher.h"

namespace {

using namespace zun_app::updates;
using zun_test::UpdateReleaseFixture;
using Release = UpdateReleaseFixture::Release;

class UpdateDialogTest : public zun_test::UpdateServiceTestBase {
protected:
    struct Parts {
        QLabel* text;
        QProgressBar* progress;
        QPushButton* primary;
        QPushButton* secondary;
    };
    static Parts parts(UpdateDialog& dialog) {
        return {dialog.findChild<QLabel*>("udText"), dialog.findChild<QProgressBar*>("udProgress"),
                dialog.findChild<QPushButton*>("udPrimary"), dialog.findChild<QPushButton*>("udSecondary")};
    }
    static bool wait_for(State state) {
        return QTest::qWaitFor([state] { return service().state() == state; }, UpdateReleaseFixture::kWaitMs);
    }
};

TEST_F(UpdateDialogTest, ShowsEachStateWithItsNextStep) {
    struct Case {
        const char* what;
        std::function<void()> reach;  // brings the service into the state with the dialog open
        State state;
        QString text;
        QString primary;  // empty: hidden
        QString secondary;
        bool bar;
    };
    const Case cases[] = {
        {"checking", [this] {
             zun_test::LoopbackHttpServer::Response silent;
             silent.silent = true;
             release().server().route("/releases.json", silent);
         },
         State::Checking, "Checking for updates…", "", "Cancel", false},
        {"up to date", [this] {
             Release r;
             r.version = "1.4.3";
             release().serve(r);
         },
         State::UpToDate, "The latest version is already installed — 1.4.3.", "", "Close", false},
        {"a newer C library needed", [this] {
             Release r;
             r.min_os = "2.99";
             release().serve(r);
         },
         State::UpToDate, "Version 2.0.0 requires glibc 2.99 or later.", "", "Close", false},
        {"available: the size in IEC units, the version as plain text", [this] {
             Release r;
             r.version = "2.0.<b>9</b>";
             r.size = 12'939'428;
             release().serve(r);
         },
         State::Available, "Version 2.0.<b>9</b> is available · 12.34 MiB", "Download", "Later", false},
        {"downloading", [this] {
             Release r;
             r.download.drip_bytes = 1000;
             r.download.drip_ms = 300;
             release().serve(r);
             UpdateReleaseFixture::check();
             service().download();
         },
         State::Downloading, "Downloading version 2.0.0…", "", "Cancel", true},
        {"ready", [this] {
             release().serve(Release());
             UpdateReleaseFixture::make_ready();
         },
         State::ReadyToInstall,
         "Version 2.0.0 is ready to install. The application will close and start again automatically, already "
         "updated.",
         "Install and Restart", "Later", false},
        {"installing", [] { service().enter_installing(); }, State::Installing,
         "Installation is already underway. The application will close shortly and start again automatically, "
         "already updated.",
         "", "Close", false},
        {"failed: the message verbatim", [this] { release().server().route("/releases.json", {}); }, State::Failed,
         "Could not read the update list (manifest is not valid JSON: illegal value). Try checking for updates later.",
         "Retry", "Close", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateReleaseFixture::reset_service();
        c.reach();
        UpdateDialog dialog;
        const Parts p = parts(dialog);
        ASSERT_TRUE(p.text && p.progress && p.primary && p.secondary);
        if (c.state != State::Checking) {
            ASSERT_TRUE(wait_for(c.state)) << int(service().state());
        }
        EXPECT_EQ(p.text->text(), c.text);
        EXPECT_EQ(p.text->textFormat(), Qt::PlainText);
        EXPECT_EQ(p.primary->isVisibleTo(&dialog), !c.primary.isEmpty());
        if (!c.primary.isEmpty()) {
            EXPECT_EQ(p.primary->text(), c.primary);
        }
        EXPECT_EQ(p.secondary->text(), c.secondary);
        EXPECT_EQ(p.progress->isVisibleTo(&dialog), c.bar);
        EXPECT_EQ(dialog.windowTitle(), "Update");
        EXPECT_GE(dialog.minimumWidth(), 420);
    }
}

TEST_F(UpdateDialogTest, OpenedAfterAnOutcomeItChecksAgainAtOnce) {
    Release same;
    same.version = "1.4.3";
    release().serve(same);
    for (State before : {State::UpToDate, State::Failed}) {
        if (before == State::Failed) release().server().route("/releases.json", {});
        ASSERT_EQ(UpdateReleaseFixture::check(), before);
        const int requests = release().server().requests("/releases.json");
        UpdateDialog dialog;
        EXPECT_EQ(parts(dialog).text->text(), "Checking for updates…");
        EXPECT_EQ(service().state(), State::Checking);
        UpdateReleaseFixture::wait_while(State::Checking);
        EXPECT_EQ(release().server().requests("/releases.json"), requests + 1);
    }
    // In Available the dialog starts nothing.
    release().serve(Release());
    ASSERT_EQ(UpdateReleaseFixture::check(), State::Available);
    const int requests = release().server().requests("/releases.json");
    UpdateDialog dialog;
    EXPECT_EQ(service().state(), State::Available);
    EXPECT_EQ(release().server().requests("/releases.json"), requests);
}

TEST_F(UpdateDialogTest, ButtonsDriveTheServiceAndEscapeCancelsOnlyWork) {
    Release slow;
    slow.download.drip_bytes = static_cast<int>(slow.payload.size() / 3 + 1);
    slow.download.drip_ms = 1500;
    release().serve(slow);
    {
        UpdateDialog dialog;
        ASSERT_TRUE(wait_for(State::Available));
        QTest::mouseClick(parts(dialog).primary, Qt::LeftButton);
        EXPECT_EQ(service().state(), State::Downloading);
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts(dialog).progress->value() > 0; }, 60000));
        EXPECT_EQ(parts(dialog).progress->value(), service().progress());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(service().state(), State::Idle);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(cached_files().isEmpty());
    }
    release().serve(Release());
    ASSERT_EQ(UpdateReleaseFixture::make_ready(), State::ReadyToInstall);
    {
        UpdateDialog dialog;
        QSignalSpy install(&dialog, &UpdateDialog::installRequested);
        QTest::mouseClick(parts(dialog).primary, Qt::LeftButton);
        EXPECT_EQ(install.size(), 1);
        EXPECT_TRUE(parts(dialog).primary->isEnabled()) << "nothing installed: the button is offered again";
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(service().state(), State::ReadyToInstall) << "a ready update stays ready";
        EXPECT_TRUE(QFile::exists(service().ready_path()));
    }
    UpdateReleaseFixture::reset_service();
    release().server().route("/releases.json", {});
    {
        UpdateDialog dialog;
        ASSERT_TRUE(wait_for(State::Failed));
        release().serve(Release());
        QTest::mouseClick(parts(dialog).primary, Qt::LeftButton);
        EXPECT_EQ(service().state(), State::Checking) << "Retry checks again";
        ASSERT_TRUE(wait_for(State::Available));
        EXPECT_EQ(service().backoff_until_ms(), 0);
    }
}

TEST_F(UpdateDialogTest, WithoutAnInstallableTreeItOffersTheDownloadPage) {
    service().set_installer({[] { return false; }, {}, {}});
    QSettings().setValue("updates/downloadPageUrl", "https://downloads.example.invalid/zun/");
    zun_test::UrlCatcher browser;
    release().serve(Release());
    UpdateDialog dialog;
    ASSERT_TRUE(wait_for(State::Available));
    QPushButton* primary = parts(dialog).primary;
    EXPECT_EQ(primary->text(), "Open Download Page");
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.front(), QUrl("https://downloads.example.invalid/zun/"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(service().state(), State::Available);
    QSettings().remove("updates/downloadPageUrl");
}

}  // namespace
