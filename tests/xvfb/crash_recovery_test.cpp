// Crash recovery of the program as a user meets it, on a virtual X server in
// a fresh private home and XDG folders per test: a run killed with SIGKILL
// while a tab holds unsaved text, an untitled tab, a crash while a file
// opens, and a normal quit with two dirty tabs, each followed by a restart.
// Skips where Xvfb or xdotool are not installed.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <signal.h>

#include <gtest/gtest.h>

#include "program_environment.h"
#include "scratch_dir.h"
#include "xvfb_display.h"

namespace {

constexpr int kStartTimeoutMs = 60000;

// The scenarios that need unsaved text kept in recovery records wait for
// the recovery keeper; they are skipped while it is still the interim
// stand-in that writes no records. Set to true once it writes them.
constexpr bool kKeeperWritesRecords = true;
constexpr char kKeeperSkip[] =
    "the recovery keeper is still the interim stand-in that writes no recovery records";

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class CrashRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!screen.available()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        ASSERT_TRUE(screen.start()) << "Xvfb gave no display";
    }

    void TearDown() override {
        if (program_.state() == QProcess::NotRunning) return;
        program_.kill();
        program_.waitForFinished(10000);
    }

    QString store_file() const { return qpath(home.path()) + QStringLiteral("/config/Pellor/Zun.conf"); }
    QString records_folder() const { return qpath(home.path()) + QStringLiteral("/data/Pellor/Zun/recovery"); }
    QStringList record_names() const {
        return QDir(records_folder()).entryList({QStringLiteral("*.zunrec")}, QDir::Files);
    }
    int record_count() const { return static_cast<int>(record_names().size()); }
    QVariant stored(const char* key) const { return QSettings(store_file(), QSettings::IniFormat).value(key); }

    void start(const QStringList& arguments) {
        QProcessEnvironment env = zun_test::program_environment(qpath(home.path()));
        env.insert("DISPLAY", screen.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(qpath(work.path()));
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(QStringLiteral(ZUN_PROGRAM), arguments);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // The id of the visible window whose title matches `pattern`, waiting
    // for it; empty when none appeared.
    QString window_titled(const QString& pattern) {
        QString window;
        for (int waited = 0; window.isEmpty() && waited < kStartTimeoutMs; waited += 200) {
            window = xdotool({"search", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
            if (window.isEmpty()) program_.waitForFinished(200);
            if (program_.state() != QProcess::Running) return {};
        }
        return window;
    }

    // Waits until the journal names no file being opened, so that a kill
    // afterwards is not charged to a file just opened.
    void wait_for_opens_to_settle() {
        for (int waited = 0; waited < kStartTimeoutMs; waited += 100) {
            if (stored("session/pendingOpen").toStringList().isEmpty()) return;
            program_.waitForFinished(100);
        }
        ADD_FAILURE() << "the journal still names a file being opened";
    }

    // Waits until a record file holds `text`.
    bool record_holds(const char* text) {
        for (int waited = 0; waited < kStartTimeoutMs; waited += 200) {
            const QDir folder(records_folder());
            for (const QString& name : folder.entryList({QStringLiteral("*.zunrec")}, QDir::Files)) {
                QFile record(folder.filePath(name));
                if (record.open(QIODevice::ReadOnly) && record.readAll().contains(text)) return true;
            }
            program_.waitForFinished(200);
        }
        return false;
    }

    void kill_program() {
        ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
        program_.waitForFinished(10000);
    }

    QString xdotool(const QStringList& arguments) const { return screen.xdotool(arguments); }

    void type(const QString& window, const QString& text) {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"type", "--delay", "20", text});
    }

    zun_test::XvfbDisplay screen;
    ScratchDir home;
    ScratchDir work;
    QProcess program_;
};

TEST_F(CrashRecoveryTest, AKilledRunBringsTheDirtyTabBackAndSaveWritesWhatWasTyped) {
    if (!kKeeperWritesRecords) GTEST_SKIP() << kKeeperSkip;
    const auto file = work.write("notes.txt", "Привет\n");
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("notes.txt")}));
    QString window = window_titled(QStringLiteral("^notes\\.txt — Zun$"));
    ASSERT_FALSE(window.isEmpty());
    wait_for_opens_to_settle();
    type(window, QStringLiteral("kept before the kill "));
    // The keys reach a sanitized build on a loaded machine late: wait until
    // the record on disk holds them (the keeper writes within about 1.5 s
    // of the edits it sees), then type more and kill at once.
    ASSERT_TRUE(record_holds("kept before the kill ")) << "no record holds the typed text";
    type(window, QStringLiteral("maybe"));
    kill_program();
    ASSERT_EQ(record_count(), 1);

    ASSERT_NO_FATAL_FAILURE(start({}));
    window = window_titled(QStringLiteral("^notes\\.txt\\* — Zun$"));
    ASSERT_FALSE(window.isEmpty()) << "the tab is back and dirty; windows: "
                                   << xdotool({"search", "--onlyvisible", "--name", "."}).toStdString()
                                   << "; output: " << program_.readAll().toStdString();
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "--clearmodifiers", "ctrl+s"});
    ASSERT_FALSE(window_titled(QStringLiteral("^notes\\.txt — Zun$")).isEmpty()) << "saved";
    const std::string saved = ScratchDir::read(file);
    EXPECT_NE(saved.find("kept before the kill "), std::string::npos) << saved;
    EXPECT_NE(saved.find("Привет"), std::string::npos);
}

TEST_F(CrashRecoveryTest, AnUntitledTabComesBackUntitledAndDirtyUnderItsOldId) {
    if (!kKeeperWritesRecords) GTEST_SKIP() << kKeeperSkip;
    ASSERT_NO_FATAL_FAILURE(start({}));
    QString window = window_titled(QStringLiteral("Zun$"));
    ASSERT_FALSE(window.isEmpty());
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    type(window, QStringLiteral("untitled text"));
    ASSERT_TRUE(record_holds("untitled text")) << "no record holds the typed text";
    kill_program();
    const QStringList before = record_names();
    ASSERT_EQ(before.size(), 1);

    ASSERT_NO_FATAL_FAILURE(start({}));
    window = window_titled(QStringLiteral("^\\[?Untitled\\]?\\* — Zun$"));
    ASSERT_FALSE(window.isEmpty()) << "untitled and dirty";
    // A further edit is written to the adopted record, under the old id.
    type(window, QStringLiteral("qqq"));
    ASSERT_TRUE(record_holds("qqq")) << "no record holds the text typed after the restart";
    EXPECT_EQ(record_names(), before) << "the record keeps its id";
}

TEST_F(CrashRecoveryTest, ACrashWhileAFileOpensQuarantinesItAndDropsItFromTheRecords) {
    const QString crashing = qpath(work.write("crashing.txt", "a file that takes the program down\n"));
    const QString other = qpath(work.write("other.txt", "другой\n"));
    {
        // The session of an earlier run: the crashing file first and active.
        QDir().mkpath(qpath(home.path()) + QStringLiteral("/config/Pellor"));
        QSettings store(store_file(), QSettings::IniFormat);
        const QJsonObject record{{"version", 1},
                                 {"tabs", QJsonArray{QJsonObject{{"path", crashing}}, QJsonObject{{"path", other}}}},
                                 {"activeIndex", 0}};
        store.setValue("session/tabs", QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }
    ASSERT_NO_FATAL_FAILURE(start({}));
    // The open attempt is journalled before the file is read; the program
    // dies while the journal still names the file.
    bool journalled = false;
    for (int waited = 0; !journalled && waited < kStartTimeoutMs; waited += 20) {
        journalled = stored("session/pendingOpen").toString() == crashing;
        if (!journalled) program_.waitForFinished(20);
        ASSERT_EQ(program_.state(), QProcess::Running) << program_.readAll().toStdString();
    }
    ASSERT_TRUE(journalled);
    kill_program();

    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_FALSE(window_titled(QStringLiteral("^other\\.txt — Zun$")).isEmpty()) << program_.readAll().toStdString();
    // The session record is rewritten once the restored tabs are open.
    QString record;
    for (int waited = 0; waited < kStartTimeoutMs; waited += 100) {
        record = stored("session/tabs").toString();
        if (!record.contains(QStringLiteral("crashing.txt"))) break;
        program_.waitForFinished(100);
    }
    EXPECT_FALSE(record.contains(QStringLiteral("crashing.txt"))) << record.toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral("other.txt"))) << record.toStdString();
    EXPECT_TRUE(stored("session/quarantine").toString().contains(QStringLiteral("crashing.txt")));
    EXPECT_TRUE(xdotool({"search", "--onlyvisible", "--name", "^crashing\\.txt"}).isEmpty())
        << "the file is not opened again";
}

TEST_F(CrashRecoveryTest, ANormalQuitWithTwoDirtyTabsOffersBothAtTheNextStart) {
    if (!kKeeperWritesRecords) GTEST_SKIP() << kKeeperSkip;
    work.write("one.txt", "one\n");
    work.write("two.txt", "two\n");
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
    QString window = window_titled(QStringLiteral("^two\\.txt — Zun$"));
    ASSERT_FALSE(window.isEmpty());
    type(window, QStringLiteral("edit two "));
    xdotool({"key", "--clearmodifiers", "ctrl+Prior"});
    ASSERT_FALSE((window = window_titled(QStringLiteral("^one\\.txt — Zun$"))).isEmpty())
        << "windows: " << xdotool({"search", "--onlyvisible", "--name", "."}).toStdString()
        << "; output: " << program_.readAll().toStdString();
    type(window, QStringLiteral("edit one "));
    ASSERT_TRUE(record_holds("edit one ") && record_holds("edit two ")) << "no record holds the typed text";
    // The second tab is the current one at the quit.
    xdotool({"key", "--clearmodifiers", "ctrl+Next"});
    ASSERT_FALSE((window = window_titled(QStringLiteral("^two\\.txt\\* — Zun$"))).isEmpty());
    xdotool({"key", "--clearmodifiers", "ctrl+q"});
    ASSERT_TRUE(program_.waitForFinished(30000)) << "the quit asks nothing: the records hold the edits";
    ASSERT_EQ(record_count(), 2);

    ASSERT_NO_FATAL_FAILURE(start({}));
    window = window_titled(QStringLiteral("^two\\.txt\\* — Zun$"));
    ASSERT_FALSE(window.isEmpty()) << "the current tab is back dirty and current";
    // The strip comes back in its order, the second tab current: the
    // session the program records after its restore says so.
    QJsonObject session;
    for (int waited = 0; waited < kStartTimeoutMs; waited += 100) {
        session = QJsonDocument::fromJson(stored("session/tabs").toString().toUtf8()).object();
        if (session.value("tabs").toArray().size() == 2 && session.value("activeIndex").toInt() == 1) break;
        program_.waitForFinished(100);
    }
    const QJsonArray tabs = session.value("tabs").toArray();
    ASSERT_EQ(tabs.size(), 2) << QJsonDocument(session).toJson().toStdString();
    EXPECT_TRUE(tabs[0].toObject().value("path").toString().endsWith(QStringLiteral("one.txt")));
    EXPECT_TRUE(tabs[1].toObject().value("path").toString().endsWith(QStringLiteral("two.txt")));
    EXPECT_EQ(session.value("activeIndex").toInt(), 1);
    // A further edit goes to the adopted record of its tab, not to a new one.
    type(window, QStringLiteral("qqq"));
    ASSERT_TRUE(record_holds("qqq")) << "no record holds the text typed after the restart";
    EXPECT_EQ(record_count(), 2) << "both records adopted, none duplicated";
}

}  // namespace
