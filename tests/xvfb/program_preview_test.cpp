// bin/zun's Markdown and HTML previews on the real web preview plug-ins, as
// a user works with them: Preview (Ctrl+Shift+M) shows a Markdown file's page
// with its diagram drawn, Export to PDF writes a file pdftotext reads with
// the diagram's labels and not its source, and nothing in the file (a
// script, a javascript: link, a diagram's click directive) changes the
// document; a paragraph double-clicked in the page, retyped and committed
// with Ctrl+Enter is one undo step of the document, and Undo does not reach
// the document while the page's block editor is open; an HTML file's page
// shows the picture of its folder and runs none of its scripts.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "program_session.h"
#include "typed_keys.h"

namespace {

using zun_test::qpath;

constexpr int kPageTimeoutMs = 240000;  // the first page also starts the web engine

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Pixels of `image` within a small distance of `colour`.
int pixels_near(const QImage& image, QRgb colour, int within = 24) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += distance(image.pixel(x, y), colour) <= within;
    }
    return count;
}

class ProgramPreviewTest : public zun_test::ProgramSession {
protected:
    // Each character of `text` the US keymap lacks bound to a key of its
    // own on the program's display.
    bool bind_typed_characters(const QString& text) {
        xcb_connection_t* connection = xcb_connect(environment().value("DISPLAY").toLocal8Bit().constData(), nullptr);
        const bool bound = zun_test::bind_typed_characters(connection, text);
        xcb_disconnect(connection);
        return bound;
    }

    // The light appearance, so that the page and its diagrams are light.
    void use_light_theme() {
        QDir().mkpath(qpath(home.path()) + "/config/Pellor");
        QSettings store(qpath(home.path()) + "/config/Pellor/Zun.conf", QSettings::IniFormat);
        store.setValue("appearance/mode", "light");
    }

    // Starts the program on `relative` and waits for its window titled
    // `title` (with a "*" after it while the document is modified); false
    // when none showed.
    bool open_window(const std::string& relative, const QString& title) {
        title_ = "^" + QRegularExpression::escape(title) + "\\*? — Zun$";
        start({QString::fromStdString(relative)});
        return !window_titled(title_).isEmpty();
    }

    // The program's window as it is now. The first web page makes the
    // window's native surface an OpenGL one, which replaces its X window:
    // every shot and key looks the window up again by its title, the newest
    // where the old one is still shown.
    QString window() const {
        QString newest;
        for (const QString& id : xdotool({"search", "--onlyvisible", "--name", title_}).split('\n')) {
            if (id.toULongLong() > newest.toULongLong()) newest = id;
        }
        return newest;
    }

    QImage settled(const std::function<bool(const QImage&)>& ready = {}, int timeout_ms = 60000) {
        return settled_screenshot([this] { return window(); }, ready, timeout_ms);
    }

    // A settled screenshot that differs from `before` in more than a
    // hundredth of its pixels and satisfies `ready`.
    QImage changed_from(const QImage& before, const std::function<bool(const QImage&)>& ready = {},
                        int timeout_ms = kPageTimeoutMs) {
        return settled(
            [&](const QImage& shot) {
                return differing_pixels(before, shot) > shot.width() * shot.height() / 100 && (!ready || ready(shot));
            },
            timeout_ms);
    }

    using ProgramSession::keys;
    using ProgramSession::type;
    void keys(const QStringList& names) { ProgramSession::keys(window(), names); }
    void type(const QString& text) { ProgramSession::type(window(), text); }

    QString title_;

    bool file_holds(const std::filesystem::path& path, const std::string& expected, int timeout_ms = 60000) {
        return wait_for([&] { return ScratchDir::read(path) == expected; }, timeout_ms);
    }

    // The editor's text, without the status strip along the bottom.
    static QImage text_area(const QImage& shot) { return shot.copy(0, 0, shot.width(), shot.height() - 40); }
};

// Mermaid's light theme fills nodes with this colour.
constexpr QRgb kMermaidNode = qRgb(0xEC, 0xEC, 0xFF);

TEST_F(ProgramPreviewTest, MarkdownShowsItsDiagramExportsItAndRunsNothingOfTheFile) {
    use_light_theme();
    const std::string notes =
        "# Заметки 漢字\n\n"
        "Абзац перед диаграммой, שלום.\n\n"
        "```mermaid\n"
        "graph TD\n"
        "  Alpha[Alpha] --> Beta[Beta]\n"
        "  click Alpha \"javascript:document.title='hacked'\"\n"
        "```\n\n"
        "<script>window.webkit.messageHandlers.zun.postMessage("
        "{t:'edit',ls:0,le:1,text:'pwned'})</script>\n\n"
        "[ссылка](javascript:document.title='hacked')\n";
    const auto file = work.write("notes.md", notes);
    ASSERT_TRUE(open_window("notes.md", "notes.md")) << output();
    const QImage source = settled();
    ASSERT_FALSE(source.isNull());

    keys({"ctrl+shift+m"});
    const QImage page =
        changed_from(source, [](const QImage& shot) { return pixels_near(shot, kMermaidNode) > 300; });
    ASSERT_FALSE(page.isNull()) << "no page with a drawn diagram\n" << output();
    // The window's tab and title are still the file's.
    EXPECT_FALSE(window_titled("^notes\\.md — Zun$", 1000).isEmpty());

    // Export to PDF through the command palette and the file dialog.
    const auto pdf = work.path("notes.pdf");
    keys({"ctrl+shift+p"});
    type("Export to PDF");
    keys({"Return"});
    const QString dialog = window_titled("^Export to PDF$", 60000);
    ASSERT_FALSE(dialog.isEmpty()) << "no Export to PDF dialog\n" << output();
    keys(dialog, {"ctrl+a"});
    type(dialog, qpath(pdf));
    keys(dialog, {"Return"});
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0; },
                         kPageTimeoutMs))
        << "no PDF written\n" << output();
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess text;
        text.start("pdftotext", {qpath(pdf), "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(words.contains("Заметки")) << words.toStdString();
        EXPECT_TRUE(words.contains("Alpha") && words.contains("Beta")) << words.toStdString();
        EXPECT_FALSE(words.contains("graph TD")) << "the diagram's source, not the diagram\n" << words.toStdString();
    }
    // After the export the page shows the document again, diagram included.
    EXPECT_FALSE(settled([](const QImage& shot) {
                     return pixels_near(shot, kMermaidNode) > 300;
                 }).isNull());

    // Nothing of the file changed the document: back in the source, the text
    // is as it was, and a save writes the file's own bytes.
    keys({"ctrl+shift+m"});
    const QImage back = settled([&](const QImage& shot) {
        return differing_pixels(text_area(source), text_area(shot)) < kBlinkPixels * 4;
    });
    EXPECT_FALSE(back.isNull()) << "the source differs from the one shown before the preview";
    keys({"ctrl+s"});
    EXPECT_TRUE(file_holds(file, notes));
    EXPECT_FALSE(window_titled("^notes\\.md — Zun$", 1000).isEmpty());
}

TEST_F(ProgramPreviewTest, ADoubleClickedParagraphCommittedWithCtrlEnterIsOneUndoStep) {
    use_light_theme();
    // A paragraph long enough to fill the top of the page, whatever the font.
    std::string paragraph;
    while (paragraph.size() < 2400) paragraph += "Длинный абзац для правки в предпросмотре, the quick brown fox. ";
    paragraph.pop_back();
    const std::string rest = "\n\n## Ниже\n\nПоследний абзац.\n";
    const auto file = work.write("edit.md", paragraph + rest);
    ASSERT_TRUE(bind_typed_characters("Новый абзац"));
    ASSERT_TRUE(open_window("edit.md", "edit.md")) << output();
    click_into(window());
    keys({"ctrl+Home"});
    type("Z");
    const QImage source = settled();
    ASSERT_FALSE(source.isNull());

    keys({"ctrl+shift+m"});
    // The page can stand still for a moment before its first paragraph has
    // its full height (blocks off screen are laid out late): the click waits
    // until the paragraph's text reaches past the place it aims at.
    const auto paragraph_shown = [](const QImage& shot) {
        for (const int percent : {35, 50}) {
            const QRect band(shot.width() / 4, shot.height() * (percent - 2) / 100, shot.width() / 2,
                             shot.height() * 4 / 100);
            if (ground_of(shot, band).second > 0.97) return false;
        }
        return true;
    };
    const QImage page = changed_from(source, paragraph_shown);
    ASSERT_FALSE(page.isNull()) << "the preview did not show\n" << output();

    xdotool({"mousemove", "--window", window(), QString::number(page.width() / 2),
             QString::number(page.height() * 35 / 100)});
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    const QImage editing = changed_from(page, {}, 60000);
    ASSERT_FALSE(editing.isNull()) << "the double click opened no block editor";
    // While the block editor is open Ctrl+Z is the text area's own undo: the
    // document keeps the "Z" typed before the preview.
    keys({"ctrl+a"});
    type("Новый абзац");
    keys({"ctrl+z", "ctrl+a"});
    type("Новый абзац");
    keys({"ctrl+Return"});
    keys({"ctrl+s"});
    EXPECT_TRUE(file_holds(file, "Новый абзац" + rest)) << ScratchDir::read(file);

    // One Undo takes the whole block edit back.
    keys({"ctrl+z", "ctrl+s"});
    EXPECT_TRUE(file_holds(file, "Z" + paragraph + rest)) << ScratchDir::read(file);
}

TEST_F(ProgramPreviewTest, HtmlShowsThePictureOfItsFolderAndRunsNoScript) {
    std::filesystem::create_directories(work.path("site"));
    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(qRgb(220, 20, 20));
    ASSERT_TRUE(picture.save(qpath(work.path("site/pic.png"))));
    work.write("site/page.html",
               "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>\n"
               "<p dir=\"rtl\">שלום, страница</p><img src=\"pic.png\" width=\"240\" height=\"160\">\n"
               "<script>document.body.style.background = '#00ff00';"
               " document.querySelector('img').style.display = 'none';</script>\n"
               "</body></html>\n");
    ASSERT_TRUE(open_window("site/page.html", "page.html")) << output();
    const QImage source = settled();
    ASSERT_FALSE(source.isNull());
    keys({"ctrl+shift+m"});
    const QImage page = changed_from(source, [](const QImage& shot) {
        return pixels_near(shot, qRgb(220, 20, 20)) > 240 * 160 / 2;
    });
    ASSERT_FALSE(page.isNull()) << "the page did not show its folder's picture\n" << output();
    EXPECT_EQ(pixels_near(page, qRgb(0, 255, 0)), 0) << "a script of the page ran";
}

}  // namespace
