// A GoogleTest fixture around the real update service: a fresh settings
// profile, a signed release on the loopback server, automatic updates on,
// and an installer that records instead of swapping trees and quitting.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <memory>

#include "app/settings_themes/settings/settings_store.h"
#include "app/updates/service/update_service.h"
#include "temp_settings_profile.h"
#include "update_release_fixture.h"

namespace zun_test {

class UpdateServiceTestBase : public ::testing::Test {
protected:
    using State = zun_app::updates::State;
    using Trigger = zun_app::updates::Trigger;
    using UpdateService = zun_app::updates::UpdateService;

    void SetUp() override {
        ASSERT_TRUE(profile_.valid());
        release_ = std::make_unique<UpdateReleaseFixture>();
        ASSERT_TRUE(release_->server().listening());
        saved_ = service().installer();
        service().set_installer({[] { return true; },
                                 [this](const QString& archive, const zun_app::updates::SignedRelease& release,
                                        QString* error) {
                                     launched_archive_ = archive;
                                     launched_version_ = release.version;
                                     if (!launch_result_ && error) *error = launch_error_;
                                     return launch_result_;
                                 },
                                 [this] { ++quits_; }});
        zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/updates/auto"), true);
        UpdateReleaseFixture::reset_service();
        QDir(cache_dir()).removeRecursively();
    }

    void TearDown() override {
        UpdateReleaseFixture::reset_service();
        service().set_installer(saved_);
        service().set_clock([] { return QDateTime::currentMSecsSinceEpoch(); });
        zun_app::SettingsStore::instance().reset_key(QStringLiteral("settings/updates/auto"));
        release_.reset();
    }

    static UpdateService& service() { return UpdateService::instance(); }
    static QString cache_dir() {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
    }
    // Every entry of the download folder, hidden ones included.
    static QStringList cached_files() {
        return QDir(cache_dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    }
    UpdateReleaseFixture& release() { return *release_; }

    TempSettingsProfile profile_;
    std::unique_ptr<UpdateReleaseFixture> release_;
    UpdateService::Installer saved_;
    bool launch_result_ = true;
    QString launch_error_;
    QString launched_archive_;
    QString launched_version_;
    int quits_ = 0;
};

}  // namespace zun_test
