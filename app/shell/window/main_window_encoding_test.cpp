// The encoding and line-separator commands and the states of their menus.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_prompts.h"
#include "editor/document/document.h"
#include "editor/document/document_limits.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"

namespace {

using editor::encoding::TextEncoding;
using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::WindowPrompts;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::string text_of(const EditorWidget& editor) {
    return editor.document()->table.substr(0, editor.document()->table.size());
}

class EncodingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_prompts_ = WindowPrompts::current();
        WindowPrompts::current().warn = [this](QWidget*, const QString& title, const QString& text, const QString&) {
            asked.push_back("warn " + title.toStdString() + ": " + text.toStdString());
        };
        WindowPrompts::current().ask_open = [this](QWidget*, const QString& title, const QString& text) {
            asked.push_back("ask " + title.toStdString() + ": " + text.toStdString());
            return answer_open;
        };
        previous_folder_ = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        encoding_menu = window->encoding_menu();
        for (QAction* action : encoding_menu->actions()) {
            if (action->menu() != nullptr) reopen_menu = action->menu();
        }
        for (QAction* action : window->findChild<QMenu*>("menuEdit")->actions()) {
            if (action->text() == "Line Separators") eol_menu = action->menu();
        }
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previous_folder_);
        WindowPrompts::current() = saved_prompts_;
    }

    EditorWidget* open(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(window->open_file_in_tab(qpath(scratch.write(name, bytes))));
        return window->current_editor();
    }
    template <class Tab>
    Tab* add(Tab* tab) {
        window->tabs()->setCurrentIndex(window->tabs()->addTab(tab, QString()));
        window->connect_tab_signals(tab);
        return tab;
    }
    // The checked entry's text, or "none".
    static std::string checked_in(QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isCheckable() && action->isChecked()) return action->text().toStdString();
        }
        return "none";
    }
    static bool all_enabled(QMenu* menu, bool enabled) {
        for (QAction* action : menu->actions()) {
            if (action->isCheckable() && action->isEnabled() != enabled) return false;
        }
        return true;
    }
    QAction* encoding_action(const char* text) const {
        for (QAction* action : encoding_menu->actions()) {
            if (action->text() == QLatin1String(text)) return action;
        }
        return nullptr;
    }
    QAction* reopen_action(const char* text) const {
        for (QAction* action : reopen_menu->actions()) {
            if (action->text() == QLatin1String(text)) return action;
        }
        return nullptr;
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<MainWindow> window;
    QMenu* encoding_menu = nullptr;
    QMenu* reopen_menu = nullptr;
    QMenu* eol_menu = nullptr;
    std::vector<std::string> asked;
    bool answer_open = false;

private:
    WindowPrompts saved_prompts_;
    QString previous_folder_;
};

void set_mode(EditorWidget* editor, editor::DocumentMode mode) {
    editor->document()->mode = mode;
    editor->document()->limits = editor::limits_for_mode(mode);
}

TEST_F(EncodingCommandsTest, TheMenusFollowTheCurrentTabKindAndSizeMode) {
    ASSERT_NE(encoding_menu, nullptr);
    ASSERT_NE(reopen_menu, nullptr);
    ASSERT_NE(eol_menu, nullptr);
    struct Case {
        const char* name;
        std::function<void()> make;
        bool eol_enabled;
        std::string eol_checked;
        bool encodings_enabled;
        std::string encoding_checked;
        bool reopen_enabled;
    };
    const Case cases[] = {
        {"text, Normal", [&] { open("crlf.txt", "один\r\nдва\r\n"); }, true, "Windows (CRLF)", true, "UTF-8", true},
        {"text, LargeText",
         [&] {
             set_mode(open("large.txt", "\xef\xbb\xbfline\rline\r"), editor::DocumentMode::LargeText);
             window->update_line_separators_menu();
             window->update_encoding_menu();
         },
         false, "Mac (CR)", true, "UTF-8 with BOM", true},
        {"text, HugeSlice",
         [&] {
             set_mode(open("huge.txt", "a\nb\n"), editor::DocumentMode::HugeSlice);
             window->update_line_separators_menu();
             window->update_encoding_menu();
         },
         false, "Unix (LF)", false, "UTF-8", false},
        {"untitled text", [&] { window->on_action_new(); }, true, "Unix (LF)", true, "UTF-8", false},
        {"text not decoded",
         [&] {
             open("raw.txt", "raw\n")->document()->keep_bytes = true;
             window->update_line_separators_menu();
             window->update_encoding_menu();
         },
         true, "Unix (LF)", false, "UTF-8", true},
        {"PDF", [&] { add(new zun_app::PdfViewerWidget); }, false, "none", false, "none", false},
        {"table", [&] { add(new zun_app::CsvTableWidget(MainWindow::plugin_manager())); }, false, "none", false, "none", false},
        {"image", [&] { add(new zun_app::ImageViewerWidget); }, false, "none", false, "none", false},
        {"rich document", [&] { add(new zun_app::RichEditorWidget(nullptr, MainWindow::plugin_manager())); }, false,
         "none", false, "none", false},
    };
    for (const Case& c : cases) {
        c.make();
        emit encoding_menu->aboutToShow();
        EXPECT_TRUE(all_enabled(eol_menu, c.eol_enabled)) << c.name;
        EXPECT_EQ(checked_in(eol_menu), c.eol_checked) << c.name;
        EXPECT_TRUE(all_enabled(encoding_menu, c.encodings_enabled)) << c.name;
        EXPECT_EQ(checked_in(encoding_menu), c.encoding_checked) << c.name;
        EXPECT_EQ(reopen_menu->isEnabled(), c.reopen_enabled) << c.name;
    }
}

TEST_F(EncodingCommandsTest, ConvertingToTheCurrentEncodingAddsNoUndoStep) {
    EditorWidget* editor = open("plain.txt", "Привет 😀\n");
    ASSERT_NE(editor, nullptr);
    encoding_action("UTF-8")->trigger();
    EXPECT_FALSE(editor->document()->can_undo());
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(window->tabs()->tabText(0), "plain.txt");

    encoding_action("UTF-16 LE")->trigger();
    EXPECT_TRUE(editor->document()->can_undo());
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf16Le);
    EXPECT_EQ(window->tabs()->tabText(0), "plain.txt*");
    EXPECT_EQ(checked_in(encoding_menu), "UTF-16 LE");
    editor->undo();
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
}

TEST_F(EncodingCommandsTest, SettingTheLineSeparatorIsOneUndoableStep) {
    EditorWidget* editor = open("lf.txt", "א\nב\n");
    for (QAction* action : eol_menu->actions()) {
        if (action->text() == "Mac (CR)") action->trigger();
    }
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Cr);
    EXPECT_EQ(checked_in(eol_menu), "Mac (CR)");
    EXPECT_EQ(window->tabs()->tabText(0), "lf.txt*");
    editor->undo();
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
}

TEST_F(EncodingCommandsTest, ReopeningAsksOnlyForADirtyTabAndCancelLeavesItAlone) {
    EditorWidget* editor = open("cp.txt", "Привет\n");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->current_encoding(), TextEncoding::Utf8);

    reopen_action("Windows-1251")->trigger();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Windows1251);
    EXPECT_NE(text_of(*editor), "Привет\n");
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(checked_in(encoding_menu), "Windows-1251");

    window->on_action_set_eol(editor::EolKind::Crlf);
    ASSERT_TRUE(editor->is_dirty());
    const std::string shown = text_of(*editor);
    answer_open = false;
    reopen_action("CP866")->trigger();
    ASSERT_EQ(asked, std::vector<std::string>{
                         "ask Reopen with Encoding: Unsaved changes in cp.txt will be lost. Reopen it in CP866?"});
    EXPECT_TRUE(editor->is_dirty());
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Crlf);
    EXPECT_EQ(text_of(*editor), shown);
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Windows1251);

    answer_open = true;
    reopen_action("UTF-8")->trigger();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(text_of(*editor), "Привет\n");
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
    EXPECT_EQ(window->tabs()->tabText(0), "cp.txt");
}

TEST_F(EncodingCommandsTest, BytesTheChosenEncodingCannotReadAreReportedAndNothingElseIsTried) {
    EditorWidget* editor = open("wide.txt", "שלום 😀\n");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    // Both need their byte-order mark, which the file does not begin with.
    for (const char* chosen : {"UTF-16 BE", "UTF-8 with BOM"}) {
        asked.clear();
        reopen_action(chosen)->trigger();
        ASSERT_EQ(asked, std::vector<std::string>{std::string("warn Reopen with Encoding: wide.txt cannot be read as ") +
                                                  chosen + "."});
        EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8) << chosen;
        EXPECT_EQ(text_of(*editor), "שלום 😀\n") << chosen;
        EXPECT_EQ(checked_in(encoding_menu), "UTF-8") << chosen;
    }

    std::filesystem::remove(scratch.path("wide.txt"));
    asked.clear();
    reopen_action("UTF-16 LE")->trigger();
    ASSERT_EQ(asked, std::vector<std::string>{"warn Reopen with Encoding: Failed to open wide.txt"});
}

TEST_F(EncodingCommandsTest, CommandsWithAnotherTabKindCurrentDoNothing) {
    EditorWidget* editor = open("a.txt", "a\n");
    add(new zun_app::PdfViewerWidget);
    window->on_action_set_eol(editor::EolKind::Crlf);
    window->on_action_convert_encoding(TextEncoding::Cp866);
    window->on_action_reopen_with_encoding(TextEncoding::Cp866);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    EXPECT_FALSE(editor->is_dirty());
}

}  // namespace
