// FictionBook files in the program, through the shipped FB2 plug-in: a book
// opens in a rich tab and saves back through the save road as a UTF-8 book
// that keeps its description and cover; a file the plug-in refuses opens as
// text, so that nothing can save a part of it over the whole.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/plugin_host/process_plugins.h"
#include "app/shell/window/main_window_parts.h"
#include "editor/plugins/plugin_manager.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::RichEditorWidget;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::string legacy_book() {
    QStringEncoder cp1251("windows-1251");
    const QByteArray cover = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8cfc0000003010100"
        "18dd8db00000000049454e44ae426082");
    return ("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<FictionBook "
            "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">" +
            cp1251(QStringLiteral("<description><title-info><book-title>Война и мир</book-title><coverpage>"
                                  "<image l:href=\"#cover.png\"/></coverpage></title-info></description><body>"
                                  "<section><title><p>Том первый</p></title><p>Текст книги.</p></section></body>")) +
            "<binary id=\"cover.png\" content-type=\"image/png\">" + cover.toBase64() + "</binary></FictionBook>\n")
        .toStdString();
}

class MainWindowFb2Test : public ::testing::Test {
protected:
    void SetUp() override {
        editor::PluginManager& plugins = zun_app::plugin_manager();
        const std::filesystem::path file = std::filesystem::path(ZUN_PLUGIN_DIR) / "fictionbook_codec.so";
        bool loaded = false;
        for (const auto& plugin : plugins.plugins()) loaded = loaded || plugin.path == file;
        if (!loaded) ASSERT_NE(plugins.load_one(file), nullptr);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        QDir::setCurrent(previous);
    }
    void TearDown() override { window.reset(); }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowFb2Test, ABookOpensRichAndSavesBackWhole) {
    const std::filesystem::path path = scratch.write("война.fb2", legacy_book());
    window->open_ways().open_path(qpath(path));
    auto* rich = qobject_cast<RichEditorWidget*>(window->tab_host().current_tab());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("Том первый\nТекст книги."));

    QTextCursor cursor(rich->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" Дописано 😀"));
    ASSERT_TRUE(window->save_road().on_action_save());

    QByteArray saved;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        saved = QByteArray::fromStdString(ScratchDir::read(path));
        if (saved.contains("\xd0\x94\xd0\xbe\xd0\xbf\xd0\xb8\xd1\x81\xd0\xb0\xd0\xbd\xd0\xbe")) break;  // "Дописано"
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_TRUE(saved.contains(QStringLiteral("Текст книги. Дописано 😀").toUtf8()));
    EXPECT_TRUE(saved.contains(QStringLiteral("<book-title>Война и мир</book-title>").toUtf8()));
    EXPECT_TRUE(saved.contains("<binary id=\"cover.png\" content-type=\"image/png\">"));

    // The saved book opens again as the same book.
    ASSERT_TRUE(rich->load_file(path));
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("Том первый\nТекст книги. Дописано 😀"));
}

TEST_F(MainWindowFb2Test, ARefusedFileOpensAsText) {
    const std::string broken =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook><body><section><p>Начало книги</p><p>обрыв";
    window->open_ways().open_path(qpath(scratch.write("обрыв.fb2", broken)));
    EXPECT_EQ(qobject_cast<RichEditorWidget*>(window->tab_host().current_tab()), nullptr);
    EditorWidget* editor = window->tab_host().current_editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->current_path(), scratch.path("обрыв.fb2"));
}

}  // namespace
