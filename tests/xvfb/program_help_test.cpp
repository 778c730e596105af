// The help as a user opens it: Help > Keyboard Shortcuts in the program on a
// virtual X server brings up the help window, focused, showing the article
// with its header chips painted.
#include <QColor>
#include <QImage>

#include "program_session.h"

namespace {

class ProgramHelpTest : public zun_test::ProgramSession {};

TEST_F(ProgramHelpTest, KeyboardShortcutsOpensTheHelpWindowFocusedWithItsChips) {
    work.write("notes.txt", "Привет, мир\n");
    start({QStringLiteral("notes.txt")});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file\n" << output();

    keys(window, {"alt+h", "k"});
    const QString help = window_titled("^Help — Zun$");
    ASSERT_FALSE(help.isEmpty()) << "no help window\n" << output();
    ASSERT_TRUE(wait_for([&] { return xdotool({"getwindowfocus", "-f"}).trimmed() == help; }))
        << "the help window has not got the focus";

    // The toolbar's ground (right of the search field, below the menu bar)
    // is the chips' fill: the pills show as runs of it right of the
    // contents, in the header lines below the toolbar.
    const QImage shot = settled_screenshot(help);
    ASSERT_FALSE(shot.isNull());
    const QRgb fill = ground_of(shot, QRect(shot.width() - 300, 32, 200, 16)).first;
    const QRect header(300, 70, 560, 160);
    int filled = 0;
    for (int y = header.top(); y <= header.bottom(); ++y)
        for (int x = header.left(); x <= header.right(); ++x) filled += shot.pixel(x, y) == fill;
    EXPECT_GT(filled, 600) << "no chips painted below the title";

    keys(help, {"ctrl+w"});
    ASSERT_TRUE(window_gone("^Help — Zun$")) << "File > Close hides the help window";
    EXPECT_FALSE(window_titled("^notes\\.txt — Zun$").isEmpty()) << "the program still runs";
}

}  // namespace
