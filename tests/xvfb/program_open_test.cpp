// bin/zun opening files the ways a user does besides the command line: File >
// Open File… through the dialog, a second launch that hands its file to the
// running window, and a file rewritten by another program while it is open.
#include <QElapsedTimer>

#include <string>

#include "program_session.h"

namespace {

using zun_test::qpath;

std::string read_all(const std::filesystem::path& path) { return ScratchDir::read(path); }

class ProgramOpenTest : public zun_test::ProgramSession {
protected:
    // Types `text` at the start of the current tab and saves; true once the
    // file holds `expected`.
    bool type_at_start_and_save(const QString& window, const std::string& name, const QString& text,
                                const std::string& expected) {
        click_into(window);
        keys(window, {"ctrl+Home"});
        type(window, text);
        keys(window, {"ctrl+s"});
        return wait_for([&] { return read_all(work.path(name)) == expected; }, 60000);
    }
};

TEST_F(ProgramOpenTest, OpenFileThroughTheDialogOpensASecondTab) {
    work.write("first.txt", "первый файл\n");
    const std::string second = "second file — שני\r\n";
    work.write("second.txt", second);
    start({"first.txt"});
    const QString window = window_titled("^first\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << output();

    click_into(window);
    keys(window, {"ctrl+o"});
    const QString dialog = window_titled("^Open File$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+O showed no dialog";
    xdotool({"windowfocus", "--sync", dialog});
    keys(dialog, {"ctrl+a"});
    type(dialog, qpath(work.path("second.txt")));
    keys(dialog, {"Return"});
    const QString shown = window_titled("^second\\.txt — Zun$", 30000);
    ASSERT_FALSE(shown.isEmpty()) << "the chosen file did not open";

    EXPECT_TRUE(type_at_start_and_save(shown, "second.txt", "+", "+" + second)) << read_all(work.path("second.txt"));
    EXPECT_EQ(read_all(work.path("first.txt")), "первый файл\n") << "the first tab is still its own";
}

TEST_F(ProgramOpenTest, ASecondLaunchHandsItsFileToTheFirstWindowAndEnds) {
    work.write("first.txt", "one\n");
    work.write("later.txt", "later text, 日本\n");
    start({"first.txt"});
    ASSERT_FALSE(window_titled("^first\\.txt — Zun$").isEmpty()) << output();

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    start(second, {"later.txt"});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second launch did not end";
    const qint64 took = clock.elapsed();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    // The figure itself comes from the start-up benchmark on the Release
    // program; this sanitized build under a loaded machine gets room.
    EXPECT_LT(took, 5000) << "the hand-over took " << took << " ms";

    const QString window = window_titled("^later\\.txt — Zun$", 30000);
    ASSERT_FALSE(window.isEmpty()) << "the first window does not show the handed file\n" << output();
    EXPECT_TRUE(type_at_start_and_save(window, "later.txt", "A", "Alater text, 日本\n"))
        << read_all(work.path("later.txt"));
}

TEST_F(ProgramOpenTest, AFileRewrittenElsewhereIsReloaded) {
    work.write("notes.txt", "old text\n");
    start({"notes.txt"});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << output();
    QThread::msleep(1500);
    work.write("notes.txt", "new text from elsewhere — новый\n");
    // The tab takes the new text in; a save then writes it with the typed
    // letter, not the old text.
    QThread::msleep(4000);
    EXPECT_TRUE(type_at_start_and_save(window, "notes.txt", "Q", "Qnew text from elsewhere — новый\n"))
        << read_all(work.path("notes.txt"));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
