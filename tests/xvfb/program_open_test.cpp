// bin/zun opening files the ways a user does besides the command line: File >
// Open File… through the dialog, a second launch that hands its file to the
// running window, and a file rewritten by another program while it is open.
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
    start(second, {"later.txt"});
    // How fast the hand-over is comes from the start-up benchmark on the
    // Release program; here it only has to end.
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second launch did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    const QString window = window_titled("^later\\.txt — Zun$", 30000);
    ASSERT_FALSE(window.isEmpty()) << "the first window does not show the handed file\n" << output();
    EXPECT_TRUE(type_at_start_and_save(window, "later.txt", "A", "Alater text, 日本\n"))
        << read_all(work.path("later.txt"));
}

// Two launches at the same moment, each after a copy was killed and left
// its socket behind: one copy takes the name, the other hands its file to
// it and ends, so one window shows. Twenty rounds.
TEST_F(ProgramOpenTest, TwoLaunchesAtOnceAfterACrashGiveOneWindow) {
    work.write("a.txt", "первый\n");
    work.write("b.txt", "second — שני\n");
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess first;
        QProcess second;
        start(first, {"a.txt"});
        start(second, {"b.txt"});
        QProcess* ended = nullptr;
        // Each process notices its own end only while it is waited on.
        for (int waited = 0; ended == nullptr && waited < kStartTimeoutMs; waited += 100) {
            if (first.waitForFinished(50)) ended = &first;
            else if (second.waitForFinished(50)) ended = &second;
        }
        ASSERT_NE(ended, nullptr) << "both launches kept running: two copies took the name\n"
                                  << first.readAll().toStdString() << "\n" << second.readAll().toStdString();
        QProcess& kept = ended == &first ? second : first;
        EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended->exitCode(), 0) << ended->readAll().toStdString();
        ASSERT_EQ(kept.state(), QProcess::Running) << kept.readAll().toStdString();
        // Whatever its window shows after the killed copy's session comes
        // back, it is the only one.
        EXPECT_FALSE(window_titled("Zun$", kStartTimeoutMs, &kept).isEmpty())
            << "the kept copy shows no window\n" << kept.readAll().toStdString();
        EXPECT_EQ(xdotool({"search", "--onlyvisible", "--name", "Zun$"}).split('\n').size(), 1);
        // Killed as in a crash: its socket stays for the next round.
        kept.kill();
        kept.waitForFinished(30000);
    }
}

TEST_F(ProgramOpenTest, AFileRewrittenElsewhereIsReloaded) {
    work.write("notes.txt", "old text\n");
    start({"notes.txt"});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << output();
    const QImage before = settled_screenshot(window);
    ASSERT_FALSE(before.isNull()) << "the window's painting never settled";
    work.write("notes.txt", "new text from elsewhere — новый\n");
    // The tab takes the new text in and shows it; a save then writes it with
    // the typed letter, not the old text.
    ASSERT_FALSE(settled_screenshot(window, [&](const QImage& shot) {
                     return differing_pixels(before, shot) >= kBlinkPixels;
                 }).isNull())
        << "the window never showed the new text";
    EXPECT_TRUE(type_at_start_and_save(window, "notes.txt", "Q", "Qnew text from elsewhere — новый\n"))
        << read_all(work.path("notes.txt"));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
