#include "app/settings_themes/settings/recent_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "temp_settings_profile.h"

namespace zun_app {
namespace {

class RecentFilesTest : public ::testing::Test {
protected:
    static QStringList stored() { return QSettings().value("recent/files").toStringList(); }
    static void store(const QStringList& list) { QSettings().setValue("recent/files", list); }

    zun_test::TempSettingsProfile profile;
};

TEST_F(RecentFilesTest, PushMovesToTheFrontAndDropsTheOldest) {
    store({"a", "b", "c"});
    RecentFiles list("recent/files");
    QSignalSpy spy(&list, &RecentFiles::changed);
    list.push("c");
    EXPECT_EQ(list.items(), QStringList({"c", "a", "b"}));
    list.push("d");
    EXPECT_EQ(list.items(), QStringList({"d", "c", "a", "b"}));
    list.push("d");  // already first: still written and signalled
    EXPECT_EQ(spy.count(), 3);
    list.push("e");
    list.push("f");
    EXPECT_EQ(list.items(), QStringList({"f", "e", "d", "c", "a"}));
    // Written shortly after, the whole burst at once.
    EXPECT_TRUE(list.write_pending());
    QElapsedTimer clock;
    clock.start();
    while (stored() != list.items() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(stored(), list.items());
    EXPECT_FALSE(list.write_pending());
    list.push("");
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(list.items().size(), 5);
}

// A change that waits is written before the list goes, and before a load
// reads the store again.
TEST_F(RecentFilesTest, AWaitingChangeIsWrittenOnLoadAndWhenTheListGoes) {
    {
        RecentFiles list("recent/files");
        list.push("/home/ана/заметки.txt");
        list.push("/srv/日本/メモ.md");
        EXPECT_TRUE(list.write_pending());
    }
    EXPECT_EQ(stored(), QStringList({"/srv/日本/メモ.md", "/home/ана/заметки.txt"}));
    RecentFiles list("recent/files");
    list.push("/tmp/שלום.txt");
    list.load();
    EXPECT_FALSE(list.write_pending());
    EXPECT_EQ(list.items(), QStringList({"/tmp/שלום.txt", "/srv/日本/メモ.md", "/home/ана/заметки.txt"}));
    EXPECT_EQ(stored(), list.items());
}

TEST_F(RecentFilesTest, PathsDifferingInCaseAreDifferentEntries) {
    RecentFiles list("recent/files");
    list.push("/tmp/Notes.txt");
    list.push("/tmp/notes.txt");
    EXPECT_EQ(list.items(), QStringList({"/tmp/notes.txt", "/tmp/Notes.txt"}));
}

TEST_F(RecentFilesTest, AMaximumOfZeroStopsPushAndEmptiesTheList) {
    store({"a", "b"});
    RecentFiles list("recent/files");
    QSignalSpy spy(&list, &RecentFiles::changed);
    list.set_max(0);
    EXPECT_TRUE(list.items().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(spy.count(), 1);
    list.push("x");
    EXPECT_TRUE(list.items().isEmpty());
    EXPECT_EQ(spy.count(), 1);
    list.set_max(-3);
    EXPECT_EQ(list.max(), 0);
}

TEST_F(RecentFilesTest, ALargerMaximumSignalsButWritesNothing) {
    store({"a"});
    RecentFiles list("recent/files");
    QSettings().remove("recent/files");  // any write would bring it back
    QSignalSpy spy(&list, &RecentFiles::changed);
    list.set_max(9);
    EXPECT_EQ(spy.count(), 1);
    list.set_max(9);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(QSettings().contains("recent/files"));
    EXPECT_EQ(list.max(), 9);
}

TEST_F(RecentFilesTest, RemoveAndClearSignalOnlyWhenSomethingWent) {
    store({"a", "b", "a"});
    RecentFiles list("recent/files");
    QSignalSpy spy(&list, &RecentFiles::changed);
    list.remove("zzz");
    EXPECT_EQ(spy.count(), 0);
    list.remove("a");
    EXPECT_EQ(list.items(), QStringList({"b"}));
    EXPECT_EQ(stored(), QStringList({"b"}));
    list.clear();
    list.clear();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(RecentFilesTest, AStoredListLongerThanTheMaximumIsCutOnLoadWithoutARewrite) {
    QSettings().setValue("settings/file/recentFilesMax", QStringLiteral("3"));
    store({"1", "2", "3", "4", "5", "6"});
    RecentFiles list("recent/files");
    EXPECT_EQ(list.max(), 3);
    EXPECT_EQ(list.items(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(stored().size(), 6);
    list.push("2");
    list.flush();
    EXPECT_EQ(stored(), QStringList({"2", "1", "3"}));
}

TEST_F(RecentFilesTest, ANegativeStoredMaximumLoadsAsZero) {
    QSettings().setValue("settings/file/recentFilesMax", -4);
    store({"a"});
    RecentFiles list("recent/files");
    EXPECT_EQ(list.max(), 0);
    EXPECT_TRUE(list.items().isEmpty());
}

TEST_F(RecentFilesTest, TheTwoListsKeepTheirOwnKeys) {
    RecentFiles files("recent/files");
    RecentFiles projects("recent/projects");
    files.push("/a.txt");
    projects.push("/p/.zun/.zunproject");
    files.flush();
    projects.flush();
    EXPECT_EQ(stored(), QStringList({"/a.txt"}));
    EXPECT_EQ(QSettings().value("recent/projects").toStringList(), QStringList({"/p/.zun/.zunproject"}));
}

}  // namespace
}  // namespace zun_app
