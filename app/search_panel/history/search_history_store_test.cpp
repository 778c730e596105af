// The history store over a real file in a data folder of its own per test:
// memory only while persistence is off, the file as the reference while it
// is on, the merge and the deletion when the setting flips, and files it
// must never replace.
#include "app/search_panel/history/search_history_store.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/settings/settings_store.h"
#include "temp_settings_profile.h"

namespace zun_app {

namespace search_history {
void PrintTo(const Entry& entry, std::ostream* out) {
    *out << '{' << entry.query.toStdString() << (entry.match_case ? " Aa" : "") << (entry.whole_word ? " W" : "")
         << (entry.regex ? " .*" : "") << '}';
}
}  // namespace search_history

namespace {

using search_history::Entry;
using search_history::History;

Entry query(const QString& text) { return Entry{text}; }

class HistoryStoreTest : public ::testing::Test {
protected:
    HistoryStoreTest() : previous_data_home_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    }
    ~HistoryStoreTest() override { qputenv("XDG_DATA_HOME", previous_data_home_); }

    static QString file() { return search_history::file_path(); }
    static void set_persistent(bool on) { SettingsStore::instance().setValue(SearchHistoryStore::kPersistKey, on); }
    static void put(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static void put(const History& history) { put(QJsonDocument(search_history::to_json(history)).toJson()); }
    static QByteArray bytes() {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static History on_disk() { return search_history::load(file()).value_or(History{query("<unreadable>")}); }
    // Inode and modification time: a rewrite with equal bytes still shows.
    static std::pair<ino_t, int64_t> stamp() {
        struct stat st {};
        ::stat(QFile::encodeName(file()).constData(), &st);
        return {st.st_ino, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
    }

    zun_test::TempSettingsProfile profile;
    QTemporaryDir data_home;
    QByteArray previous_data_home_;
};

TEST_F(HistoryStoreTest, OffKeepsTheHistoryInMemoryOnly) {
    SearchHistoryStore store;
    QSignalSpy changed(&store, &SearchHistoryStore::changed);
    store.push(query("alpha"));
    store.push(Entry{"beta", true, false, true});
    store.push(query("alpha"));
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(store.entries(), (History{query("alpha"), Entry{"beta", true, false, true}}));
    for (int i = 0; i < 65; ++i) store.push(query(QString::number(i)));
    EXPECT_EQ(store.entries().size(), 64);
    EXPECT_EQ(store.entries().front(), query("64"));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file()).path())) << "not even the folder";
}

TEST_F(HistoryStoreTest, OnWritesEveryChangeAndReadsBeforeEveryUse) {
    SearchHistoryStore store;
    set_persistent(true);
    QSignalSpy changed(&store, &SearchHistoryStore::changed);
    store.push(query("password=hunter2"));
    EXPECT_EQ(on_disk(), History{query("password=hunter2")});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "queries can hold secrets";
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(file()).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Another window or run writes the file; this store follows it.
    put(History{query("theirs"), query("password=hunter2")});
    EXPECT_EQ(store.entries(), (History{query("theirs"), query("password=hunter2")}));
    store.push(query("mine"));
    EXPECT_EQ(on_disk(), (History{query("mine"), query("theirs"), query("password=hunter2")}));

    store.remove(query("theirs"));
    EXPECT_EQ(on_disk(), (History{query("mine"), query("password=hunter2")}));
    store.clear();
    EXPECT_EQ(on_disk(), History{});
    EXPECT_TRUE(QFileInfo::exists(file()));
    EXPECT_EQ(changed.size(), 4);
}

TEST_F(HistoryStoreTest, RemovingAnAbsentEntryWritesAndSignalsNothing) {
    SearchHistoryStore store;
    set_persistent(true);
    store.push(query("a"));
    const auto before = stamp();
    const QByteArray written = bytes();
    QSignalSpy changed(&store, &SearchHistoryStore::changed);
    store.remove(query("b"));
    store.remove(Entry{"a", true});
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(stamp(), before);
    EXPECT_EQ(bytes(), written);

    set_persistent(false);
    store.remove(query("b"));
    EXPECT_EQ(changed.size(), 0);
    store.remove(query("a"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(store.entries(), History{});
}

TEST_F(HistoryStoreTest, TurningOnPutsThisRunOnTopAndOffDeletesTheFile) {
    put(History{query("x"), query("b"), query("y")});
    SearchHistoryStore store;
    store.push(query("b"));
    store.push(query("a"));  // this run: a, b

    QSignalSpy changed(&store, &SearchHistoryStore::changed);
    set_persistent(true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(on_disk(), (History{query("a"), query("b"), query("x"), query("y")}));
    EXPECT_EQ(store.entries(), on_disk());

    set_persistent(false);
    EXPECT_EQ(changed.size(), 1) << "turning off only deletes";
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(store.entries(), (History{query("a"), query("b"), query("x"), query("y")}))
        << "this run keeps what it had";

    // The merge is cut to the newest 64.
    History full;
    for (int i = 0; i < 64; ++i) full.append(query("old" + QString::number(i)));
    put(full);
    set_persistent(true);
    const History merged = on_disk();
    ASSERT_EQ(merged.size(), 64);
    EXPECT_EQ(merged.mid(0, 4), (History{query("a"), query("b"), query("x"), query("y")}));
    EXPECT_EQ(merged.back(), query("old59"));
}

// A setting read back from the INI store is text; it still counts as on.
TEST_F(HistoryStoreTest, StoredTextValueCountsAsOn) {
    QSettings().setValue(SearchHistoryStore::kPersistKey, QStringLiteral("true"));
    SearchHistoryStore store;
    store.push(query("a"));
    EXPECT_EQ(on_disk(), History{query("a")});
}

TEST_F(HistoryStoreTest, ANewerFileIsLeftByteForByte) {
    const QByteArray newer = R"({"version": 2, "history": [{"query": "from a newer program"}]})"
                             "\n";
    put(newer);
    SearchHistoryStore store;
    set_persistent(true);
    QSignalSpy changed(&store, &SearchHistoryStore::changed);
    store.push(query("a"));
    store.push(query("b"));
    store.remove(query("a"));
    EXPECT_EQ(store.entries(), History{query("b")}) << "the memory history serves";
    store.clear();
    EXPECT_EQ(changed.size(), 4);
    set_persistent(false);
    EXPECT_EQ(bytes(), newer);
}

TEST_F(HistoryStoreTest, AnOversizedOrBrokenFileReadsEmptyAndIsRewrittenByThePush) {
    SearchHistoryStore store;
    set_persistent(true);
    const QByteArray cases[] = {
        QByteArray(2 << 20, ' ') + QJsonDocument(search_history::to_json({query("hidden")})).toJson(),
        R"({"version": 1, "history": [{"query": "cut off")",
        QByteArray("\x00\x01garbage", 9),
        R"({"history": [{"query": "no version"}]})",
    };
    for (const QByteArray& broken : cases) {
        put(broken);
        EXPECT_EQ(store.entries(), History{});
        EXPECT_EQ(bytes(), broken) << "reading writes nothing";
        store.push(query("fresh"));
        EXPECT_EQ(on_disk(), History{query("fresh")});
    }
}

TEST_F(HistoryStoreTest, AFifoOrAFolderAtThePathIsNeverReadOverwrittenOrDeleted) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
    const QByteArray native = QFile::encodeName(file());
    for (const bool fifo : {true, false}) {
        if (fifo) {
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir().mkpath(file() + "/inner"));
        }
        SearchHistoryStore store;
        set_persistent(true);
        QSignalSpy changed(&store, &SearchHistoryStore::changed);
        store.push(query("a"));  // returns: nothing opened for a blocking read
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(store.entries(), History{query("a")});
        set_persistent(false);
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0);
        EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
        if (fifo) {
            ::unlink(native.constData());
        } else {
            EXPECT_TRUE(QFileInfo(file() + "/inner").isDir());
        }
    }
}

// The folder cannot be made (a file stands where it goes): the write fails
// silently, `changed` still fires, and the history in memory stays in use.
TEST_F(HistoryStoreTest, AFailedWriteIsSilentAndKeepsTheHistory) {
    QFile blocker(data_home.filePath("Pellor"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    SearchHistoryStore store;
    set_persistent(true);
    QSignalSpy changed(&store, &SearchHistoryStore::changed);
    store.push(query("a"));
    store.push(query("b"));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(store.entries(), (History{query("b"), query("a")}));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_TRUE(QFileInfo(data_home.filePath("Pellor")).isFile());
}

}  // namespace
}  // namespace zun_app
