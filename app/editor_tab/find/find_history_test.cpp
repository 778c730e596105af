#include "app/editor_tab/find/find_history.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include "temp_settings_profile.h"

namespace zun_app {
namespace {

TEST(FindHistory, NewestFirstNoDuplicatesCaseSensitiveAtMost64) {
    QList<QString> list;
    FindHistory::push(list, QString());
    EXPECT_TRUE(list.isEmpty()) << "an empty text is never recorded";

    for (const char* text : {"alpha", "Straße", "alpha", "ALPHA", "日本語", "Straße"}) {
        FindHistory::push(list, QString::fromUtf8(text));
    }
    EXPECT_EQ(list, (QList<QString>{"Straße", "日本語", "ALPHA", "alpha"}));

    QList<QString> full;
    for (int i = 1; i <= 64; ++i) FindHistory::push(full, QStringLiteral("needle %1").arg(i));
    ASSERT_EQ(full.size(), 64);
    EXPECT_EQ(full.last(), QStringLiteral("needle 1"));
    FindHistory::push(full, QStringLiteral("needle 65"));
    ASSERT_EQ(full.size(), 64);
    EXPECT_EQ(full.first(), QStringLiteral("needle 65"));
    EXPECT_EQ(full.last(), QStringLiteral("needle 2")) << "the oldest falls off";
    // Moving an old entry up makes no room and drops nothing.
    FindHistory::push(full, QStringLiteral("needle 2"));
    EXPECT_EQ(full.size(), 64);
    EXPECT_EQ(full.first(), QStringLiteral("needle 2"));
    EXPECT_EQ(full.last(), QStringLiteral("needle 3"));
}

TEST(FindHistory, OneSharedInstanceKeptInMemoryOnly) {
    zun_test::TempSettingsProfile profile;
    FindHistory& history = FindHistory::instance();
    EXPECT_EQ(&history, &FindHistory::instance());
    FindHistory::push(history.needles, QStringLiteral("secret token"));
    FindHistory::push(history.replacements, QStringLiteral("redacted"));
    EXPECT_EQ(FindHistory::instance().needles.first(), QStringLiteral("secret token"));
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
    EXPECT_TRUE(QDir(profile.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    history.needles.clear();
    history.replacements.clear();
}

}  // namespace
}  // namespace zun_app
