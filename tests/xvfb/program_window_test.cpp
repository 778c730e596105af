// The program as a user starts it: bin/zun on a file, on a virtual X server,
// in a private home and XDG folders. The window shows the file, Ctrl+Q ends
// the program with status 0 and the clean-shutdown mark is written; typing
// and quitting asks nothing and leaves the edits in a recovery record; with
// unsaved edits set not to be kept, quitting asks, Cancel keeps the program
// and Save, the default, writes the file and ends it.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>

#include "program_session.h"

namespace {

using zun_test::qpath;

class ProgramWindowTest : public zun_test::ProgramSession {};

TEST_F(ProgramWindowTest, StartsOnAFileShowsItsWindowAndQuitsCleanly) {
    work.write("notes.txt", "Привет, мир\r\nשלום 😀 漢字\r\n");
    start({QStringLiteral("notes.txt")});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file\n" << output();

    keys(window, {"ctrl+q"});
    ASSERT_TRUE(program_.waitForFinished(30000)) << "Ctrl+Q did not end the program";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0) << output();

    QSettings store(qpath(home.path()) + "/config/Pellor/Zun.conf", QSettings::IniFormat);
    EXPECT_TRUE(store.value("session/cleanShutdown").toBool()) << "the quit steps ran";
}

TEST_F(ProgramWindowTest, QuittingWithUnsavedTypingAsksNothingAndKeepsTheEditsInARecord) {
    const std::string original = "Привет, мир\r\n";
    work.write("notes.txt", original);
    start({QStringLiteral("notes.txt")});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file\n" << output();

    type(window, QStringLiteral("typed words "));
    // The title marks the document dirty once the keys arrived.
    ASSERT_FALSE(window_titled("^notes\\.txt\\* — Zun$").isEmpty()) << "the typing did not reach the document";
    keys(window, {"ctrl+q"});
    ASSERT_TRUE(program_.waitForFinished(30000)) << "Ctrl+Q did not end the program: a question is open?";
    EXPECT_EQ(program_.exitCode(), 0) << output();

    EXPECT_EQ(ScratchDir::read(work.path("notes.txt")), original) << "the file is not saved";
    const QDir records(qpath(home.path()) + "/data/Pellor/Zun/recovery");
    const QStringList found = records.entryList({QStringLiteral("*.zunrec")}, QDir::Files);
    ASSERT_EQ(found.size(), 1) << "one record holds the edits";
    QFile record(records.filePath(found[0]));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QByteArray bytes = record.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("ZUNREC\0\0", 8)));
    EXPECT_TRUE(bytes.contains(QFile::encodeName(qpath(work.path("notes.txt")))));
    EXPECT_TRUE(bytes.contains("typed words")) << "the record holds what was typed";
}

// Switching tabs and typing at once, twenty times: every key lands in the
// tab that shows, none in the one just left.
TEST_F(ProgramWindowTest, KeysRightAfterATabSwitchReachTheTabThatShows) {
    work.write("a.txt", "первая\n");
    work.write("b.txt", "שנייה\n");
    start({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    const QString window = window_titled("^b\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "no window shows the files\n" << output();
    for (int round = 0; round < 10; ++round) {
        keys(window, {"ctrl+Prior", "ctrl+Home", "a"});
        keys(window, {"ctrl+Next", "ctrl+Home", "b"});
    }
    ASSERT_FALSE(window_titled("^b\\.txt\\* — Zun$").isEmpty());
    keys(window, {"ctrl+s"});
    ASSERT_FALSE(window_titled("^b\\.txt — Zun$").isEmpty()) << "b was not saved";
    keys(window, {"ctrl+Prior", "ctrl+s"});
    ASSERT_FALSE(window_titled("^a\\.txt — Zun$").isEmpty()) << "a was not saved";
    EXPECT_EQ(ScratchDir::read(work.path("a.txt")), "aaaaaaaaaaпервая\n");
    EXPECT_EQ(ScratchDir::read(work.path("b.txt")), "bbbbbbbbbbשנייה\n");
}

TEST_F(ProgramWindowTest, QuittingWithEditsNotKeptAsksAndCancelOrSaveAct) {
    const std::string original = "Привет, мир\r\nשלום\r\n";
    work.write("notes.txt", original);
    {
        QDir().mkpath(qpath(home.path()) + "/config/Pellor");
        QSettings store(qpath(home.path()) + "/config/Pellor/Zun.conf", QSettings::IniFormat);
        store.setValue("settings/session/keepUnsaved", false);
    }
    start({QStringLiteral("notes.txt")});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file\n" << output();
    type(window, QStringLiteral("saved words "));
    ASSERT_FALSE(window_titled("^notes\\.txt\\* — Zun$").isEmpty()) << "the typing did not reach the document";

    keys(window, {"ctrl+q"});
    QString question = window_titled("^Unsaved changes$", 30000);
    ASSERT_FALSE(question.isEmpty()) << "quitting asked nothing\n" << output();
    keys(question, {"Escape"});
    ASSERT_TRUE(window_gone("^Unsaved changes$")) << "Escape left the question open";
    EXPECT_EQ(program_.state(), QProcess::Running) << "Cancel keeps the program";

    keys(window, {"ctrl+q"});
    question = window_titled("^Unsaved changes$", 30000);
    ASSERT_FALSE(question.isEmpty()) << "the second quit asked nothing";
    keys(question, {"Return"});
    ASSERT_TRUE(program_.waitForFinished(30000)) << "Save did not end the program";
    EXPECT_EQ(program_.exitCode(), 0) << output();
    EXPECT_EQ(ScratchDir::read(work.path("notes.txt")), "saved words " + original) << "the file holds the edits";
}

}  // namespace
