#include "app/sessions/session/session_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/sessions/session/record_cache.h"
#include "app/sessions/session/session_marks.h"
#include "app/sessions/session/session_object.h"
#include "app/sessions/session/session_plan.h"
#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

using namespace zun_app::session;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

TabRecord file_tab(const QString& path) { return TabRecord{path, {}, false, {}, {}}; }

// A project folder /…/p with its ".zun" folder and session file target.
class ProjectRecord : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile.valid());
        root = qpath(scratch.path()) + QStringLiteral("/p");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/.zun")));
        target = Target{root + QStringLiteral("/.zun/.zunsession")};
    }

    QByteArray file_bytes() const {
        QFile file(target.path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject stored() const { return QJsonDocument::fromJson(file_bytes()).object(); }
    void write_file(const QByteArray& bytes) const {
        QFile file(target.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    QString root;
    Target target;
};

TEST_F(ProjectRecord, PathsAreStoredRelativeToTheProjectFolderAndReadBackAbsolute) {
    SessionState state;
    state.tabs = {file_tab(root + QStringLiteral("/a/b.txt")), file_tab(QStringLiteral("relative/c.txt")),
                  file_tab(QStringLiteral("C:\\work\\d.txt")),
                  file_tab(root + QStringLiteral("/Ünïcødé/日本語 ملف 🎉.txt"))};
    state.active_index = 3;
    state.active_root = root + QStringLiteral("/a");
    ASSERT_TRUE(save(target, state));

    const QJsonObject object = stored();
    EXPECT_TRUE(file_bytes().startsWith("{\n")) << "indented, no byte-order mark";
    EXPECT_EQ(object.value("version").toInt(), 1);
    const QJsonArray tabs = object.value("tabs").toArray();
    ASSERT_EQ(tabs.size(), 4);
    EXPECT_EQ(tabs[0].toObject().value("path").toString(), QStringLiteral("a/b.txt"));
    EXPECT_EQ(tabs[1].toObject().value("path").toString(), QString()) << "a relative path is stored empty";
    EXPECT_EQ(tabs[2].toObject().value("path").toString(), QStringLiteral("C:/work/d.txt"));
    EXPECT_EQ(tabs[3].toObject().value("path").toString(), QStringLiteral("Ünïcødé/日本語 ملف 🎉.txt"));
    EXPECT_EQ(tabs[0].toObject().keys(), QStringList{"path"});
    EXPECT_EQ(object.value("activeRoot").toString(), QStringLiteral("a"));

    const SessionState back = load(target);
    ASSERT_EQ(back.tabs.size(), 3) << "the element without path and recovery is skipped";
    EXPECT_EQ(back.tabs[0].path, root + QStringLiteral("/a/b.txt"));
    EXPECT_EQ(back.tabs[1].path, QStringLiteral("C:/work/d.txt"));
    EXPECT_EQ(back.tabs[2].path, root + QStringLiteral("/Ünïcødé/日本語 ملف 🎉.txt"));
    EXPECT_EQ(back.active_index, 2);
    EXPECT_EQ(back.active_root, root + QStringLiteral("/a"));
}

TEST_F(ProjectRecord, AnUntitledTabIsStoredWithItsRecoveryIdAndTitleOnly) {
    SessionState state;
    state.tabs = {TabRecord{{}, {}, true, QStringLiteral("X"), QStringLiteral("Notes")}};
    state.active_index = 0;
    ASSERT_TRUE(save(target, state));
    const QJsonObject tab = stored().value("tabs").toArray()[0].toObject();
    EXPECT_EQ(tab, (QJsonObject{{"path", ""}, {"recovery", "X"}, {"title", "Notes"}, {"resolved", true}}))
        << "resolved is written for project records";
    EXPECT_EQ(tab_key(state.tabs[0]), QStringLiteral("recovery:X"));
    EXPECT_EQ(tab_key(file_tab("/a")), QStringLiteral("/a"));
    EXPECT_EQ(tab_key(TabRecord{}), QString());
}

TEST_F(ProjectRecord, ActiveIndexFollowsTheKeptElements) {
    struct Case {
        int stored_active;
        int loaded_active;
    };
    for (const Case& c : {Case{2, 1}, Case{1, -1}, Case{0, 0}, Case{7, -1}}) {
        write_file(QJsonDocument(QJsonObject{{"version", 1},
                                             {"tabs", QJsonArray{QJsonObject{{"path", "A"}}, QJsonObject{},
                                                                 QJsonObject{{"path", "B"}}}},
                                             {"activeIndex", c.stored_active}})
                       .toJson());
        const SessionState state = load(target);
        ASSERT_EQ(state.tabs.size(), 2);
        EXPECT_EQ(state.tabs[1].path, root + QStringLiteral("/B"));
        EXPECT_EQ(state.active_index, c.loaded_active) << "stored " << c.stored_active;
    }
}

TEST_F(ProjectRecord, ReadingTakesWrongTypesAsDefaultsAndSkipsAByteOrderMark) {
    write_file(QByteArray("\xEF\xBB\xBF") +
               QJsonDocument(QJsonObject{{"tabs", QJsonArray{QJsonObject{{"path", "a.txt"},
                                                                         {"encoding", 5},
                                                                         {"resolved", "yes"},
                                                                         {"recovery", "R"}}}},
                                         {"activeIndex", 0.5}})
                   .toJson());
    const SessionState state = load(target);
    ASSERT_EQ(state.tabs.size(), 1) << "a missing version reads";
    EXPECT_EQ(state.tabs[0].path, root + QStringLiteral("/a.txt"));
    EXPECT_TRUE(state.tabs[0].encoding.isEmpty());
    EXPECT_FALSE(state.tabs[0].resolved);
    EXPECT_EQ(state.tabs[0].recovery, QStringLiteral("R"));
    EXPECT_EQ(state.active_index, -1);
}

TEST_F(ProjectRecord, VersionRuleDiffersBetweenProjectAndGlobalRecords) {
    struct Case {
        QJsonValue version;
        bool project_reads;
        bool global_reads;
    };
    const Case cases[] = {
        {QJsonValue(1), true, true},         {QJsonValue(2), false, false},
        {QJsonValue(1.5), false, true},      {QJsonValue("x"), false, true},
        {QJsonValue(QJsonValue::Null), false, true}, {QJsonValue(0), true, true},
    };
    for (const Case& c : cases) {
        const QJsonObject object{{"version", c.version}, {"tabs", QJsonArray{QJsonObject{{"path", "/q/a"}}}}};
        write_file(QJsonDocument(object).toJson());
        QSettings().setValue(kTabsKey, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        EXPECT_EQ(load(target).tabs.size(), c.project_reads ? 1 : 0) << c.version.toVariant().toString().toStdString();
        EXPECT_EQ(load().tabs.size(), c.global_reads ? 1 : 0) << c.version.toVariant().toString().toStdString();
    }
}

TEST_F(ProjectRecord, MalformedOrMissingRecordsReadAsEmpty) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("{"), QByteArray("[1,2]"), QByteArray("null")}) {
        write_file(bytes);
        const SessionState state = load(target);
        EXPECT_TRUE(state.tabs.isEmpty());
        EXPECT_EQ(state.active_index, -1);
    }
    QFile::remove(target.path);
    EXPECT_TRUE(load(target).tabs.isEmpty());
}

TEST_F(ProjectRecord, SavingKeepsForeignKeysAndRemovesAnEmptyActiveRoot) {
    write_file(QJsonDocument(QJsonObject{{"version", 1}, {"layout", QJsonObject{{"split", 3}}}, {"activeRoot", "x"}})
                   .toJson());
    SessionState state;
    state.tabs = {file_tab(root + QStringLiteral("/a.txt"))};
    ASSERT_TRUE(save(target, state));
    const QJsonObject object = stored();
    EXPECT_EQ(object.value("layout").toObject(), (QJsonObject{{"split", 3}}));
    EXPECT_FALSE(object.contains("activeRoot"));
    EXPECT_EQ(object.value("activeIndex").toInt(), -1);
}

TEST_F(ProjectRecord, ANewerRecordIsNeverOverwrittenAndTheRefusalIsLoggedOnce) {
    const QByteArray newer = QJsonDocument(QJsonObject{{"version", 2}, {"future", true}}).toJson();
    write_file(newer);
    SessionState state;
    state.tabs = {file_tab(root + QStringLiteral("/a.txt"))};
    zun_test::QtMessageCapture log;
    EXPECT_FALSE(save(target, state));
    EXPECT_FALSE(save(target, state));
    EXPECT_EQ(file_bytes(), newer);
    EXPECT_EQ(log.all().filter("later version").size(), 1);
}

TEST_F(ProjectRecord, AFailedWriteIsReportedNotCachedAndRetried) {
    SessionState state;
    state.tabs = {file_tab(root + QStringLiteral("/a.txt"))};
    RecordCache cache;
    // A folder where the session file belongs cannot be replaced, not even by root.
    ASSERT_TRUE(QDir().mkdir(target.path));
    zun_test::QtMessageCapture log;
    EXPECT_FALSE(cache.save(target, state));
    EXPECT_FALSE(cache.save(target, state));
    EXPECT_FALSE(cache.holds(target));
    EXPECT_EQ(log.all().filter("not written").size(), 1) << "one warning per target";
    ASSERT_TRUE(QDir().rmdir(target.path));
    EXPECT_TRUE(cache.save(target, state)) << "the same state is tried again";
    EXPECT_EQ(load(target), state);
}

TEST_F(ProjectRecord, ASessionFileBehindALinkIsReplacedAtItsTargetWithItsMode) {
    const QString real = qpath(scratch.path()) + QStringLiteral("/elsewhere.json");
    write_file(QByteArray());
    ASSERT_TRUE(QFile::rename(target.path, real));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(real, target.path));
    SessionState state;
    state.tabs = {file_tab(root + QStringLiteral("/a.txt"))};
    ASSERT_TRUE(save(target, state));
    EXPECT_TRUE(QFileInfo(target.path).isSymLink()) << "the link stays a link";
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(QFile::encodeName(real).toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(load(target), state);
    EXPECT_TRUE(QDir(root + QStringLiteral("/.zun")).entryList({QStringLiteral("*.tmp")}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(ProjectRecord, TheCacheWritesEachChangedStateOnce) {
    SessionState state;
    state.tabs = {file_tab(root + QStringLiteral("/a.txt"))};
    RecordCache cache;
    EXPECT_TRUE(cache.save(target, state));
    EXPECT_FALSE(cache.save(target, state));
    state.active_index = 0;
    EXPECT_TRUE(cache.save(target, state));
    cache.forget(target);
    EXPECT_TRUE(cache.save(target, state));
    cache.note(target, SessionState{});
    EXPECT_FALSE(cache.save(target, SessionState{}));
}

TEST_F(ProjectRecord, ClearDeletesTheSessionFileOrTheGlobalKey) {
    ASSERT_TRUE(save(target, SessionState{}));
    ASSERT_TRUE(save(SessionState{}));
    clear(target);
    EXPECT_FALSE(QFile::exists(target.path));
    clear();
    EXPECT_FALSE(QSettings().contains(kTabsKey));
}

// drop_tabs on both kinds of record: the given paths, what stays, the active index.
TEST_F(ProjectRecord, DropTabsKeepsOrderAndMovesTheActiveIndex) {
    struct Case {
        QStringList tabs;
        int active;
        QStringList drop;
        bool changed;
        QStringList left;
        int left_active;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, 1, {"B"}, true, {"A", "C"}, 1},
        {{"A", "B"}, 1, {"B"}, true, {"A"}, 0},
        {{"B"}, 0, {"B"}, true, {}, -1},
        {{"A", "B"}, 0, {}, false, {"A", "B"}, 0},
        {{"A", "B"}, 0, {"Z"}, false, {"A", "B"}, 0},
        {{"A", "B", "A"}, 2, {"A"}, true, {"B"}, 0},
    };
    for (const bool global : {false, true}) {
        const Target where = global ? Target{} : target;
        const QString base = global ? QStringLiteral("/g/") : root + QStringLiteral("/");
        for (const Case& c : cases) {
            SessionState state;
            for (const QString& name : c.tabs) state.tabs.append(file_tab(base + name));
            state.active_index = c.active;
            ASSERT_TRUE(save(where, state));
            QStringList drop;
            for (const QString& name : c.drop) drop.append(base + name);
            EXPECT_EQ(drop_tabs(where, drop), c.changed);
            const SessionState left = load(where);
            QStringList names;
            for (const TabRecord& tab : left.tabs) {
                if (!tab.path.isEmpty()) names.append(tab.path.mid(base.size()));
            }
            EXPECT_EQ(names, c.left) << (global ? "global " : "project ") << c.tabs.join(',').toStdString();
            EXPECT_EQ(left.active_index, c.left_active) << c.tabs.join(',').toStdString();
        }
    }
}

TEST_F(ProjectRecord, DropTabsKeepsTabsWithoutAPath) {
    SessionState state;
    state.tabs = {TabRecord{{}, {}, false, QStringLiteral("R"), QStringLiteral("untitled")},
                  file_tab(root + QStringLiteral("/a"))};
    state.active_index = 1;
    ASSERT_TRUE(save(target, state));
    EXPECT_TRUE(drop_tabs(target, {root + QStringLiteral("/a"), QString()}));
    const SessionState left = load(target);
    ASSERT_EQ(left.tabs.size(), 1);
    EXPECT_EQ(left.tabs[0].recovery, QStringLiteral("R"));
    EXPECT_EQ(left.active_index, 0);
}

TEST_F(ProjectRecord, DropTabsComparesWithLetterCaseAndProjectSpellings) {
    SessionState state;
    state.tabs = {file_tab(root + QStringLiteral("/x/file.txt"))};
    ASSERT_TRUE(save(target, state));
    ASSERT_TRUE(save(state));
    EXPECT_FALSE(drop_tabs(target, {root + QStringLiteral("/x/File.txt")})) << "letter case counts here";
    EXPECT_FALSE(drop_tabs({root + QStringLiteral("/x/File.txt")}));
    EXPECT_TRUE(drop_tabs(target, {root + QStringLiteral("/x/./y/../file.txt")})) << "project paths compare cleaned";
    EXPECT_FALSE(drop_tabs({root + QStringLiteral("/x/./y/../file.txt")})) << "the global record compares exactly";
    EXPECT_TRUE(drop_tabs({root + QStringLiteral("/x/file.txt")}));
}

TEST_F(ProjectRecord, GlobalRecordKeepsPathsAsTheyAreAndNoActiveRoot) {
    SessionState state;
    state.tabs = {TabRecord{QStringLiteral("rel/a.txt"), QStringLiteral("utf-16le"), true, {}, {}}};
    state.active_index = 0;
    state.active_root = QStringLiteral("/root");
    ASSERT_TRUE(save(state));
    const QString text = QSettings().value(kTabsKey).toString();
    EXPECT_FALSE(text.contains('\n')) << "compact";
    EXPECT_FALSE(text.contains("activeRoot"));
    EXPECT_FALSE(text.contains("resolved"));
    const SessionState back = load();
    ASSERT_EQ(back.tabs.size(), 1);
    EXPECT_EQ(back.tabs[0].path, QStringLiteral("rel/a.txt"));
    EXPECT_EQ(back.tabs[0].encoding, QStringLiteral("utf-16le"));
    EXPECT_FALSE(back.tabs[0].resolved);
    EXPECT_TRUE(back.active_root.isEmpty());
}

TEST(SessionPlan, SplitByOwnerFollowsTheSlices) {
    const QList<StripTab> strip = {{file_tab("/p/a"), "P"}, {file_tab("/g/x"), ""}, {file_tab("/p/b"), "P"},
                                   {file_tab("/q/z"), "Q"}};
    const QList<OwnedState> owned = split_by_owner(strip, {{"P", "/p/a"}, {"", ""}, {"R", "/r"}});
    ASSERT_EQ(owned.size(), 3);
    EXPECT_EQ(owned[0].owner, QStringLiteral("P"));
    EXPECT_EQ(owned[0].state.tabs, (QList<TabRecord>{file_tab("/p/a"), file_tab("/p/b")}));
    EXPECT_EQ(owned[0].state.active_index, 0);
    EXPECT_EQ(owned[1].state.tabs, QList<TabRecord>{file_tab("/g/x")});
    EXPECT_EQ(owned[1].state.active_index, -1);
    EXPECT_TRUE(owned[2].state.tabs.isEmpty()) << "an owner without tabs gets an empty record";
}

TEST(SessionPlan, RestorePlanKeepsTheRecordedOrderAndNamesTheActiveOwnersActiveTab) {
    OwnedState p{"P", {}};
    p.state.tabs = {file_tab("/p/1"), file_tab("/p/2"), file_tab("/p/3")};
    p.state.active_index = 2;
    OwnedState g{"", {}};
    g.state.tabs = {file_tab("/g/1")};
    g.state.active_index = 0;
    auto paths = [](const RestorePlan& plan) {
        QStringList out;
        for (const StripTab& tab : plan.queue) out.append(tab.record.path);
        return out;
    };
    struct Case {
        QString active_owner;
        QString key;
    };
    for (const Case& c : {Case{"", "/g/1"}, Case{"P", "/p/3"}, Case{"nobody", "/p/3"}}) {
        const RestorePlan plan = restore_plan({p, g}, c.active_owner);
        EXPECT_EQ(paths(plan), (QStringList{"/p/1", "/p/2", "/p/3", "/g/1"})) << c.active_owner.toStdString();
        EXPECT_EQ(plan.active_key, c.key);
        EXPECT_EQ(plan.queue[3].owner, QString());
    }
    EXPECT_EQ(restore_plan({}, {}).queue.size(), 0);
    OwnedState invalid{"", {}};
    invalid.state.tabs = {file_tab("/a")};
    invalid.state.active_index = 4;
    EXPECT_TRUE(restore_plan({invalid}, {}).active_key.isEmpty());
}

TEST(SessionMarksSync, MarkRunningHasSyncedTheMarkWhenItReturns) {
    zun_test::TempSettingsProfile profile;
    EXPECT_TRUE(was_clean_shutdown());
    EXPECT_TRUE(mark_running());
    QSettings direct(profile.file(), QSettings::IniFormat);
    EXPECT_EQ(direct.value("session/cleanShutdown").toString(), QStringLiteral("false"));
    EXPECT_FALSE(was_clean_shutdown());
    EXPECT_FALSE(was_clean_shutdown()) << "reading changes nothing";
}

}  // namespace
