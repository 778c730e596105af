#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/updates/service/update_service.h"
#include "update_service_test_fixture.h"

namespace {

using namespace zun_app::updates;
using zun_test::UpdateReleaseFixture;
using Release = UpdateReleaseFixture::Release;

class UpdateDownloadTest : public zun_test::UpdateServiceTestBase {
protected:
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Serves `r`, checks and downloads, and waits for the download's end.
    State download(const Release& r) {
        release().serve(r);
        if (UpdateReleaseFixture::check() != State::Available) return service().state();
        service().download();
        UpdateReleaseFixture::wait_while(State::Downloading);
        return service().state();
    }
};

TEST_F(UpdateDownloadTest, ADownloadIsKeptOnlyWhenSizeAndDigestMatch) {
    struct Case {
        const char* what;
        std::function<void(Release&)> change;
        State state;
        QString message;  // the start of error_text
    };
    const QByteArray payload = Release().payload;
    const Case cases[] = {
        {"as the feed says", [](Release&) {}, State::ReadyToInstall, ""},
        {"the digest written in upper case", [&](Release& r) {
             r.sha256 = QString::fromLatin1(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex())
                            .toUpper();
         },
         State::ReadyToInstall, ""},
        {"one byte over the size", [&](Release& r) {
             // The right bytes first, then one more in a chunk of its own.
             r.download.body = payload + "!";
             r.download.drip_bytes = static_cast<int>(payload.size());
             r.download.drip_ms = 300;
         },
         State::Failed, "The downloaded file turned out to be larger than expected, download stopped."},
        {"a short body", [&](Release& r) { r.download.body = payload.left(payload.size() - 7); }, State::Failed,
         "The downloaded file has the wrong size. Try downloading it again."},
        {"another digest", [](Release& r) { r.sha256 = QString(64, u'0'); }, State::Failed,
         "The downloaded update failed its integrity check. Try downloading it again."},
        {"not on the server", [](Release& r) { r.download.status = 404; r.download.body = "gone"; }, State::Failed,
         "The download did not finish ("},
        {"a stall of fifteen seconds", [](Release& r) { r.download.stall_after = 1000; }, State::Failed,
         "The download stalled and was stopped. Check your Internet connection and try again."},
        {"a drip every four seconds, longer than the stall limit", [&](Release& r) {
             r.download.drip_bytes = static_cast<int>(payload.size() / 5 + 1);
             r.download.drip_ms = 4000;
         },
         State::ReadyToInstall, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateReleaseFixture::reset_service();
        Release r;
        c.change(r);
        QSignalSpy progress(&service(), &UpdateService::progressChanged);
        QSignalSpy ready(&service(), &UpdateService::updateReady);
        EXPECT_EQ(download(r), c.state);
        if (c.message.isEmpty()) EXPECT_TRUE(service().error_text().isEmpty()) << service().error_text().toStdString();
        else EXPECT_TRUE(service().error_text().startsWith(c.message)) << service().error_text().toStdString();
        EXPECT_EQ(service().backoff_until_ms(), 0) << "the download followed a manual check";
        int highest = 0;
        for (const QList<QVariant>& signal : progress) highest = std::max(highest, signal.value(0).toInt());
        EXPECT_LE(highest, 100);
        const QString target = cache_dir() + "/" + r.file;
        if (c.state == State::ReadyToInstall) {
            EXPECT_EQ(service().ready_path(), target);
            EXPECT_EQ(read(target), payload);
            EXPECT_EQ(cached_files(), QStringList{r.file});
            ASSERT_EQ(ready.size(), 1);
            EXPECT_EQ(ready.front().value(0).toString(), "2.0.0");
            ASSERT_GE(progress.size(), 2);
            EXPECT_EQ(progress.back().value(0).toInt(), 100);
            EXPECT_EQ(progress.at(progress.size() - 2).value(0).toInt(), 100) << "the last chunk, then the end";
            EXPECT_LE(progress.size(), 102);
        } else {
            EXPECT_TRUE(cached_files().isEmpty()) << cached_files().join(", ").toStdString();
            EXPECT_TRUE(service().ready_path().isEmpty());
            EXPECT_TRUE(ready.isEmpty());
        }
    }
}

TEST_F(UpdateDownloadTest, AScheduledDownloadFailureBacksOff) {
    Release r;
    r.download.body = r.payload.left(10);
    release().serve(r);
    service().check(Trigger::Scheduled);
    UpdateReleaseFixture::wait_while(State::Checking);
    UpdateReleaseFixture::wait_while(State::Downloading);
    EXPECT_EQ(service().state(), State::Failed);
    EXPECT_GT(service().backoff_until_ms(), 0);
    EXPECT_EQ(service().last_check_ms(), 0) << "a failed download stores no check time";
}

TEST_F(UpdateDownloadTest, CancelDropsThePartialFileAndIgnoresTheAbortedReply) {
    Release r;
    r.download.drip_bytes = 100;
    r.download.drip_ms = 100;
    release().serve(r);
    ASSERT_EQ(UpdateReleaseFixture::check(), State::Available);
    service().download();
    QSignalSpy progress(&service(), &UpdateService::progressChanged);
    ASSERT_TRUE(progress.wait(60000)) << "some bytes arrived";
    QSignalSpy states(&service(), &UpdateService::stateChanged);
    service().cancel();
    EXPECT_EQ(service().state(), State::Idle);
    EXPECT_GT(service().last_check_ms(), 0);
    // The aborted reply's end and its deletion come on later turns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), 1);
    EXPECT_EQ(service().state(), State::Idle);
    EXPECT_TRUE(cached_files().isEmpty()) << cached_files().join(", ").toStdString();
    service().download();
    EXPECT_EQ(service().state(), State::Idle) << "download acts only in Available";
    EXPECT_FALSE(service().install_and_restart()) << "nothing is ready";
    EXPECT_EQ(states.size(), 1);
}

TEST_F(UpdateDownloadTest, InstallingHandsTheVerifiedFileToTheInstaller) {
    ASSERT_EQ(download(Release()), State::ReadyToInstall);
    const QString ready = service().ready_path();
    EXPECT_TRUE(service().install_and_restart());
    EXPECT_EQ(service().state(), State::Installing);
    EXPECT_EQ(launched_archive_, ready);
    EXPECT_EQ(launched_version_, "2.0.0");
    EXPECT_EQ(quits_, 1);
}

TEST_F(UpdateDownloadTest, AnInstallerFailureKeepsTheFile) {
    ASSERT_EQ(download(Release()), State::ReadyToInstall);
    launch_result_ = false;
    launch_error_ = "No write permission for \"/opt/Zün\", so the update cannot be installed.";
    EXPECT_FALSE(service().install_and_restart());
    EXPECT_EQ(service().state(), State::Failed);
    EXPECT_EQ(service().error_text(), launch_error_);
    EXPECT_TRUE(QFile::exists(service().ready_path()));
    EXPECT_EQ(quits_, 0);
}

TEST_F(UpdateDownloadTest, AReadyFileThatNoLongerMatchesIsDeleted) {
    const char* message = "Could not verify the update's authenticity, the file was deleted. Download the update again.";
    struct Case {
        const char* what;
        std::function<void(const QString& path)> spoil;
    };
    const Case cases[] = {
        {"one byte changed", [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(5);
             file.write("X");
         }},
        {"cut short", [](const QString& path) { QFile(path).resize(100); }},
        {"removed", [](const QString& path) { QFile::remove(path); }},
        {"signed by another key", [](const QString&) {
             QSettings().setValue("updates/publicKey", QString::fromLatin1(QByteArray(32, '\x07').toBase64()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateReleaseFixture::reset_service();
        QSettings().setValue("updates/publicKey", release().public_key());
        ASSERT_EQ(download(Release()), State::ReadyToInstall);
        const QString path = service().ready_path();
        c.spoil(path);
        EXPECT_FALSE(service().install_and_restart());
        EXPECT_EQ(service().state(), State::Failed);
        EXPECT_EQ(service().error_text(), message);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(service().ready_path().isEmpty());
        EXPECT_TRUE(launched_archive_.isEmpty()) << "the installer never saw it";
        EXPECT_FALSE(service().install_and_restart()) << "a second install has nothing to install";
    }
}

TEST_F(UpdateDownloadTest, TheDownloadFolderIsEmptiedAtStartAndBeforeADownload) {
    const QStringList leftovers = {"zun-1.9.0-linux-x86_64.tar.xz", ".zun-2.0.0.tar.xz.partial", "заметка 📝.txt"};
    const auto plant = [&] {
        QDir().mkpath(cache_dir() + "/a folder");
        for (const QString& name : leftovers) {
            QFile file(cache_dir() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
    };
    plant();
    service().discard_cached_downloads();
    EXPECT_EQ(cached_files(), QStringList{"a folder"}) << "folders stay";
    EXPECT_EQ(service().state(), State::Idle);

    plant();
    ASSERT_EQ(download(Release()), State::ReadyToInstall);
    EXPECT_EQ(cached_files(), (QStringList{"a folder", Release().file}));
    service().discard_cached_downloads();
    EXPECT_EQ(cached_files(), QStringList{"a folder"}) << "a committed download that was never installed";
}

}  // namespace
