#include "app/sessions/session/session_marks.h"

#include <QSettings>

#include <gtest/gtest.h>

#include "temp_settings_profile.h"

namespace {

using zun_app::session::mark_clean_shutdown;
using zun_app::session::mark_running;

TEST(SessionMarks, ARunIsCleanUntilOneStartsWithoutEnding) {
    zun_test::TempSettingsProfile profile;
    ASSERT_TRUE(profile.valid());
    EXPECT_TRUE(mark_running()) << "a fresh profile has no unclean run";
    EXPECT_FALSE(mark_running()) << "the first run never ended";
    mark_clean_shutdown();
    EXPECT_TRUE(mark_running());
    EXPECT_EQ(QSettings().value("session/cleanShutdown").toString(), QStringLiteral("false"));
}

TEST(SessionMarks, AStoredTextValueIsReadAsABool) {
    zun_test::TempSettingsProfile profile;
    QSettings().setValue("session/cleanShutdown", QStringLiteral("false"));
    EXPECT_FALSE(mark_running());
}

}  // namespace
