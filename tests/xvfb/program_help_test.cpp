// The help as a user opens it: Help > Keyboard Shortcuts in the program on a
// virtual X server brings up the help window, focused, showing the article
// with its header chips painted; with the interface in Russian, F1 in a large
// file brings up the Russian article with its Cyrillic text painted.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QSettings>

#include "program_session.h"

namespace {

using zun_test::qpath;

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

// F1 in a large document opens the article on large files in the interface
// language, its Cyrillic or accented text painted in the fonts the program
// finds here (DejaVu), many rows of glyphs in the text column.
struct LanguageCase {
    const char* language;
    const char* file;          // the document, named in that language
    const char* file_title;    // the main window's title, as a pattern
    const char* help_title;    // the help window's title, as a pattern
    const char* line;          // one line of the document
};

class ProgramHelpLanguageTest : public zun_test::ProgramSession,
                                public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ProgramHelpLanguageTest, F1InALargeFileOpensTheTranslatedArticleWithItsTextPainted) {
    const LanguageCase& c = GetParam();
    {
        QDir().mkpath(qpath(home.path()) + "/config/Pellor");
        QSettings store(qpath(home.path()) + "/config/Pellor/Zun.conf", QSettings::IniFormat);
        store.setValue("settings/appearance/language", c.language);
    }
    std::string log;
    while (log.size() < 5u * 1024 * 1024) log += c.line;  // LargeText from 4 MiB
    work.write(c.file, log);
    start({QString::fromUtf8(c.file)});
    const QString window = window_titled(QString::fromUtf8(c.file_title));
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file\n" << output();

    keys(window, {"F1"});
    const QString help = window_titled(QString::fromUtf8(c.help_title));
    ASSERT_FALSE(help.isEmpty()) << "no help window in " << c.language << "\n" << output();

    // Right of the contents and below the toolbar: rows of text on the
    // page's ground.
    const QImage shot = settled_screenshot(help, [](const QImage& image) {
        return marked_pixels(image, QRect(300, 70, image.width() - 320, image.height() - 90)) > 2000;
    });
    ASSERT_FALSE(shot.isNull()) << "the article was not painted";
    const QRect body(300, 70, shot.width() - 320, shot.height() - 90);
    int rows_with_text = 0;
    for (int y = body.top(); y <= body.bottom(); ++y)
        rows_with_text += marked_pixels(shot, QRect(body.left(), y, body.width(), 1)) > 4;
    EXPECT_GT(rows_with_text, 60) << "too few painted rows for an article";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ProgramHelpLanguageTest,
    ::testing::Values(LanguageCase{"ru", "журнал.log", "^журнал\\.log — Zun$", "^Справка — Zun$",
                                   "строка журнала — ёлка, 日志, 🙂\n"},
                      LanguageCase{"es", "registro.log", "^registro\\.log — Zun$", "^Ayuda — Zun$",
                                   "línea del registro — año, señal, 日志, 🙂\n"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.language); });

}  // namespace
