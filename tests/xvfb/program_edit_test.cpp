// bin/zun edited as a user edits: Ctrl+F finds and F3 steps, Replace All and
// Ctrl+S write the replaced text, Save As of a CR LF file writes CR LF under
// the new name and leaves the old file alone; and the window's frame, the
// activity bar along the left edge and the status strip along the bottom.
#include <string>

#include "program_session.h"

namespace {

using zun_test::qpath;

std::string read_all(const std::filesystem::path& path) { return ScratchDir::read(path); }

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

class ProgramEditTest : public zun_test::ProgramSession {
protected:
    QString open_window(const std::string& name) {
        start({QString::fromStdString(name)});
        QString pattern = QString::fromStdString(name);
        pattern.replace(".", "\\.");
        const QString window = window_titled("^" + pattern + " — Zun$");
        if (!window.isEmpty()) click_into(window);
        return window;
    }
    bool saved_as(const std::string& name, const std::string& expected) {
        return wait_for([&] { return read_all(work.path(name)) == expected; }, 60000);
    }
};

TEST_F(ProgramEditTest, CtrlFFindsAndF3StepsToTheNextMatch) {
    work.write("words.txt", "alpha beta alpha\nальфа alpha\n");
    const QString window = open_window("words.txt");
    ASSERT_FALSE(window.isEmpty()) << output();
    keys(window, {"ctrl+f"});
    type(window, "alpha");
    // The click left the caret after the text: Return wraps to the first
    // match, F3 steps to the next; back in the text, typing replaces it.
    keys(window, {"Return", "F3", "Escape"});
    type(window, "X");
    keys(window, {"ctrl+s"});
    EXPECT_TRUE(saved_as("words.txt", "alpha beta X\nальфа alpha\n")) << read_all(work.path("words.txt"));
}

// The find keys and Go to Line each reach their own item whatever keys the
// desktop's platform theme adds (GNOME binds Ctrl+G to Find Next).
TEST_F(ProgramEditTest, FindKeysAndGoToLineReachTheirOwnItemsOnEveryDesktop) {
    for (const char* name : {"", "GNOME", "KDE"}) {
        SCOPED_TRACE(std::string("XDG_CURRENT_DESKTOP=") + name);
        desktop = QString::fromLatin1(name);
        work.write("keys.txt", "alpha one\nalpha two — два\nalpha three\n");
        const QString window = open_window("keys.txt");
        ASSERT_FALSE(window.isEmpty()) << output();
        keys(window, {"ctrl+g"});
        const QString dialog = window_titled("^Go To Line$", 30000);
        ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+G did not ask for a line";
        keys(dialog, {"ctrl+a"});
        type(dialog, "2");
        keys(dialog, {"Return"});
        ASSERT_TRUE(window_gone("^Go To Line$")) << "Return left the dialog open";
        type(window, "Z");
        // Typing the needle at the start selects the first match; F3 steps to
        // the second and the third, Shift+F3 back to the second, which typing
        // then replaces.
        keys(window, {"ctrl+Home", "ctrl+f"});
        type(window, "alpha");
        // Each step waits until the window shows the previous one.
        for (const char* key : {"F3", "F3", "shift+F3", "Escape"}) {
            ASSERT_FALSE(settled_screenshot(window).isNull()) << "the window's painting never settled";
            keys(window, {key});
        }
        type(window, "Y");
        keys(window, {"ctrl+s"});
        EXPECT_TRUE(saved_as("keys.txt", "alpha one\nZY two — два\nalpha three\n")) << read_all(work.path("keys.txt"));
        program_.terminate();
        if (!program_.waitForFinished(20000)) {
            program_.kill();
            program_.waitForFinished();
        }
    }
}

TEST_F(ProgramEditTest, ReplaceAllThenCtrlSWritesTheReplacedText) {
    work.write("words.txt", "alpha beta alpha\nальфа alpha\n");
    const QString window = open_window("words.txt");
    ASSERT_FALSE(window.isEmpty()) << output();
    const QImage before = settled_screenshot(window);
    ASSERT_FALSE(before.isNull()) << "the window's painting never settled";
    keys(window, {"ctrl+h"});
    type(window, "alpha");
    keys(window, {"Tab"});
    type(window, "omega");
    // The find bar shown with both fields typed (a loaded machine paints
    // late): the shot settles only once the typing is painted.
    const QImage after = settled_screenshot(window, [&](const QImage& shot) {
        return differing_pixels(before, shot) >= kBlinkPixels;
    });
    ASSERT_FALSE(after.isNull()) << "the find bar never showed";
    ASSERT_EQ(before.size(), after.size());

    // The find bar is the band of rows that changed; its replace row is the
    // lower half. Replace All is the right-most button of that row: clicks
    // walk in from the right edge until the tab becomes dirty.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < after.height(); ++y) {
        int changed = 0;
        for (int x = after.width() / 3; x < after.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
        if (changed > after.width() / 6) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    ASSERT_GE(top, 0) << "the find bar did not show";
    const int row = top + (bottom - top) * 3 / 4;
    bool dirty = false;
    for (int x = after.width() - 8; x > after.width() - 360 && !dirty; x -= 10) {
        click_into(window, x, row);
        dirty = !window_titled("^words\\.txt\\* — Zun$", 1500).isEmpty();
    }
    ASSERT_TRUE(dirty) << "no click reached Replace All";
    keys(window, {"Escape"});
    keys(window, {"ctrl+s"});
    EXPECT_TRUE(saved_as("words.txt", "omega beta omega\nальфа omega\n")) << read_all(work.path("words.txt"));
}

TEST_F(ProgramEditTest, SaveAsOfACrLfFileWritesCrLfUnderTheNewNameAndKeepsTheOld) {
    const std::string original = "one — один\r\ntwo — два\r\n";
    work.write("crlf.txt", original);
    const QString window = open_window("crlf.txt");
    ASSERT_FALSE(window.isEmpty()) << output();
    keys(window, {"ctrl+End"});
    type(window, "three");
    keys(window, {"Return"});
    keys(window, {"ctrl+shift+s"});
    const QString dialog = window_titled("^Save As$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << "Save As showed no dialog";
    keys(dialog, {"ctrl+a"});
    type(dialog, qpath(work.path("copy.txt")));
    keys(dialog, {"Return"});
    EXPECT_FALSE(window_titled("^copy\\.txt — Zun$", 60000).isEmpty()) << "the tab does not show the new name";
    EXPECT_TRUE(saved_as("copy.txt", original + "three\r\n")) << read_all(work.path("copy.txt"));
    EXPECT_EQ(read_all(work.path("crlf.txt")), original);
}

TEST_F(ProgramEditTest, AWindows1251FileConvertedToUtf8InTheEncodingMenuIsSavedAsUtf8) {
    // "Привет, мир — съешь же ещё" in windows-1251.
    const std::string cp1251 =
        "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \x97 \xF1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8\n";
    work.write("letter.txt", cp1251);
    const QString window = open_window("letter.txt");
    ASSERT_FALSE(window.isEmpty()) << output();
    // Edit > Encoding (the menu's last item) > UTF-8 (its first).
    keys(window, {"alt+e"});
    keys(window, {"Up", "Right", "Return"});
    keys(window, {"ctrl+s"});
    EXPECT_TRUE(saved_as("letter.txt", "Привет, мир — съешь же ещё\n")) << read_all(work.path("letter.txt"));
}

TEST_F(ProgramEditTest, WindowsLineSeparatorsThenSaveAsWriteCrLfUnderTheNewName) {
    const std::string original = "first — первая\nsecond — вторая\n";
    work.write("unix.txt", original);
    const QString window = open_window("unix.txt");
    ASSERT_FALSE(window.isEmpty()) << output();
    // Edit > Line Separators (the last but one item) > Windows (CRLF) (its first).
    keys(window, {"alt+e"});
    keys(window, {"Up", "Up", "Right", "Return"});
    keys(window, {"ctrl+shift+s"});
    const QString dialog = window_titled("^Save As$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << "Save As showed no dialog";
    keys(dialog, {"ctrl+a"});
    type(dialog, qpath(work.path("windows.txt")));
    keys(dialog, {"Return"});
    EXPECT_TRUE(saved_as("windows.txt", "first — первая\r\nsecond — вторая\r\n")) << read_all(work.path("windows.txt"));
    EXPECT_EQ(read_all(work.path("unix.txt")), original);
}

TEST_F(ProgramEditTest, TheFrameIsTheActivityBarOnTheLeftAndTheStatusStripAtTheBottom) {
    work.write("notes.md", "# Notes\n\nПривет, мир — the frame around the text.\n");
    const QString window = open_window("notes.md");
    ASSERT_FALSE(window.isEmpty()) << output();
    const QImage shot = settled_screenshot(window);
    ASSERT_FALSE(shot.isNull());
    ASSERT_GT(shot.width(), 600);
    ASSERT_GT(shot.height(), 400);

    // A uniform strip down the left edge, in another colour than the
    // editor's ground, with its icons on it; a uniform strip along the
    // bottom with the status texts.
    const QRect editor_area(shot.width() / 2, shot.height() / 2, shot.width() / 3, shot.height() / 4);
    const auto [editor_ground, editor_share] = ground_of(shot, editor_area);
    const QRect bar(0, 120, 36, shot.height() - 240);
    const auto [bar_ground, bar_share] = ground_of(shot, bar);
    EXPECT_GT(bar_share, 0.6) << "the left edge is not one strip";
    EXPECT_GT(distance(bar_ground, editor_ground), 6) << "the activity bar has the editor's colour";
    EXPECT_GT(marked_pixels(shot, QRect(0, 0, 48, shot.height() / 2)), 60) << "no icons on the activity bar";

    const QRect status(shot.width() / 3, shot.height() - 14, shot.width() * 2 / 3 - 4, 10);
    const auto [status_ground, status_share] = ground_of(shot, status);
    EXPECT_GT(status_share, 0.5) << "the bottom edge is not one strip";
    EXPECT_GT(marked_pixels(shot, QRect(0, shot.height() - 24, shot.width(), 24)), 40) << "no status texts";
    Q_UNUSED(status_ground);
}

}  // namespace
