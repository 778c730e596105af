// The save road of the main window: when Save becomes Save As, the refusal
// to write over a file another tab shows, the change of a text tab into a
// rich-document tab, and Export to PDF.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/roads/pdf_export.h"
#include "app/text_view/editing/edit_controller.h"
#include "editor/plugins/plugin_manager.h"
#include "scratch_dir.h"
#include "scripted_prompts.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::RichEditorWidget;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class MainWindowSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        QDir::setCurrent(previous);
    }
    void TearDown() override { window.reset(); }

    EditorWidget* open(const std::string& name, const std::string& bytes) {
        window->open_ways().open_path(qpath(scratch.write(name, bytes)));
        return window->tab_host().current_editor();
    }
    EditorWidget* editor_at(int index) const { return qobject_cast<EditorWidget*>(window->tabs()->widget(index)); }
    static void type(EditorWidget* editor, const QString& text) { editor->edit_controller()->type_text(text); }
    QAction* export_action() const {
        for (QAction* action : window->findChild<QMenu*>(QStringLiteral("menuFile"))->actions()) {
            if (action->text() == QString::fromUtf8("Export to PDF…")) return action;
        }
        return nullptr;
    }
    static void load_fixture(const char* file) {
        editor::PluginManager& plugins = zun_app::plugin_manager();
        for (const auto& plugin : plugins.plugins()) {
            if (plugin.path == file) return;
        }
        ASSERT_NE(plugins.load_one(file), nullptr) << file;
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    zun_test::ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowSaveTest, SaveOnAnUntitledTabOpensSaveAsAndADeclinedSaveOpensNothing) {
    window->open_ways().on_action_new();
    type(window->tab_host().current_editor(), QString::fromUtf8("مرحبا 😀"));

    EXPECT_FALSE(window->save_road().on_action_save()) << "Save As cancelled";
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"save as"}));
    EXPECT_EQ(prompts.captions, QStringList{QStringLiteral("Save As")});
    EXPECT_TRUE(window->tab_host().current_editor()->is_dirty());

    prompts.save_answers = {qpath(scratch.path("new.txt"))};
    EXPECT_TRUE(window->save_road().on_action_save());
    EXPECT_EQ(ScratchDir::read(scratch.path("new.txt")), "مرحبا 😀");
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("new.txt"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("new.txt — Zun"));

    // A character the file's encoding cannot hold, and the user cancels:
    // the tab told the user, so nothing more opens and nothing is written.
    prompts.asked.clear();
    const auto legacy = scratch.write("legacy.txt", "\xcf\xf0\xe8\xe2\xe5\xf2\n");
    window->open_road().open_file_in_tab(qpath(legacy), false, editor::encoding::TextEncoding::Windows1251);
    EditorWidget* editor = window->tab_host().current_editor();
    editor->set_unmappable_question([](const QString&) { return EditorWidget::kCancelSave; });
    type(editor, QString::fromUtf8("漢字 "));
    EXPECT_FALSE(window->save_road().on_action_save());
    EXPECT_TRUE(editor->last_save_cancelled());
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front();
    EXPECT_EQ(ScratchDir::read(legacy), "\xcf\xf0\xe8\xe2\xe5\xf2\n");
}

TEST_F(MainWindowSaveTest, AFailedSaveGoesToSaveAsWithTheTabsReasonInTheStatusBar) {
    std::filesystem::create_directory(scratch.path("gone"));
    EditorWidget* editor = open("gone/notes.txt", "text");
    type(editor, QStringLiteral("more "));
    std::filesystem::remove_all(scratch.path("gone"));

    prompts.save_answers = {qpath(scratch.path("elsewhere.txt"))};
    QString shown;
    prompts.on_save_as = [&] { shown = window->statusBar()->currentMessage(); };
    EXPECT_TRUE(window->save_road().on_action_save());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"save as"}));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Could not save notes.txt: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << shown.toStdString();
    prompts.on_save_as = nullptr;
    EXPECT_EQ(ScratchDir::read(scratch.path("elsewhere.txt")), "more text");
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("elsewhere.txt"));

    // Save As into a missing folder: the box names the path as typed, with
    // the tab's own account of why.
    type(editor, QStringLiteral("x"));
    const QString nowhere = qpath(scratch.path("gone")) + QStringLiteral("/отчёт.txt");
    EXPECT_FALSE(window->save_road().save_current_tab_as(nowhere));
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_EQ(prompts.warnings[0], QStringLiteral("Save As: Could not save the document to:\n") + nowhere);
    EXPECT_FALSE(prompts.reasons[0].isEmpty());
    EXPECT_EQ(editor->current_path(), scratch.path("elsewhere.txt"));
}

TEST_F(MainWindowSaveTest, SaveAsOverAFileAnotherTabShowsIsRefusedAndWritesNothing) {
    open("отчёт.txt", "оригинал");
    EditorWidget* current = open("draft.txt", "draft");
    type(current, QString::fromUtf8("שלום "));
    const QString folder = qpath(scratch.path());

    struct Case {
        QString path;
        bool refused;
    };
    const std::vector<Case> cases = {
        {folder + QString::fromUtf8("/отчёт.txt"), true},
        {folder + QString::fromUtf8("//./отчёт.txt"), true},      // separators and dot parts
        {folder + QString::fromUtf8("/sub/../отчёт.txt"), true},  // a detour
        {folder + QString::fromUtf8("/ОТЧЁТ.txt"), false},        // another file here
    };
    for (const Case& c : cases) {
        prompts.refusals.clear();
        EXPECT_EQ(window->save_road().save_current_tab_as(c.path), !c.refused) << c.path.toStdString();
        if (c.refused) {
            EXPECT_EQ(prompts.refusals, QStringList{QString::fromUtf8("отчёт.txt")}) << c.path.toStdString();
            EXPECT_EQ(ScratchDir::read(scratch.path("отчёт.txt")), "оригинал");
            EXPECT_EQ(current->current_path(), scratch.path("draft.txt"));
            EXPECT_TRUE(current->is_dirty());
        } else {
            EXPECT_TRUE(prompts.refusals.isEmpty());
        }
    }
    EXPECT_EQ(ScratchDir::read(scratch.path("ОТЧЁТ.txt")), "שלום draft");
    EXPECT_EQ(ScratchDir::read(scratch.path("draft.txt")), "draft");

    // "a.txt" and "A.txt" are two files here.
    open("a.txt", "a");
    EditorWidget* upper = open("b.txt", "b");
    EXPECT_TRUE(window->save_road().save_current_tab_as(qpath(scratch.path("A.txt"))));
    EXPECT_EQ(upper->current_path(), scratch.path("A.txt"));
    EXPECT_EQ(ScratchDir::read(scratch.path("a.txt")), "a");
}

TEST_F(MainWindowSaveTest, ATextTabSavedUnderARichSuffixBecomesARichTabInItsPlace) {
    load_fixture(ZUN_FIXTURE_RICH_READER_PLUGIN);
    open("first.txt", "1");
    EditorWidget* editor = open("notes.txt", "Заметки\n");
    open("last.txt", "3");
    window->tabs()->setCurrentWidget(editor);
    type(editor, QString::fromUtf8("漢字 "));
    ASSERT_TRUE(window->recovery_keeper()->flush(editor));
    const QString record = window->recovery_keeper()->file_of(editor);
    ASSERT_TRUE(QFile::exists(record));

    const QString target = qpath(scratch.path("notes.RTF"));
    ASSERT_TRUE(window->save_road().save_current_tab_as(target));
    ASSERT_EQ(window->tabs()->count(), 3);
    auto* rich = qobject_cast<RichEditorWidget*>(window->tabs()->widget(1));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("notes.RTF"));
    EXPECT_EQ(window->tabs()->tabToolTip(1), target);
    EXPECT_EQ(rich->current_path(), scratch.path("notes.RTF"));
    EXPECT_EQ(rich->document()->toPlainText(), QString::fromUtf8("漢字 Заметки\n"));
    EXPECT_FALSE(rich->is_dirty());
    EXPECT_FALSE(QFile::exists(record)) << "the text tab's record goes with it";
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("first.txt"));
    EXPECT_EQ(window->tabs()->tabText(2), QStringLiteral("last.txt"));

    // The rich reader refuses what was written: the text tab stays, under
    // its new name.
    EditorWidget* refused = open("fail.txt", "here");
    const int index = window->tabs()->currentIndex();
    type(refused, QStringLiteral("FAIL "));
    EXPECT_TRUE(window->save_road().save_current_tab_as(qpath(scratch.path("fail.rtf"))));
    ASSERT_EQ(window->tabs()->widget(index), refused);
    EXPECT_EQ(refused->current_path(), scratch.path("fail.rtf"));
    EXPECT_EQ(window->tabs()->tabText(index), QStringLiteral("fail.rtf"));
    EXPECT_EQ(ScratchDir::read(scratch.path("fail.rtf")), "FAIL here");
}

TEST(PdfDefaultName, ReplacesOrAppendsTheExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "untitled.pdf"},
        {"/a/b/report.docx.md", "/a/b/report.docx.pdf"},
        {"/a/b/README", "/a/b/README.pdf"},
        {"/a/b.d/README", "/a/b.d/README.pdf"},
        {"/a/.profile", "/a/.profile.pdf"},
        {"/дом/отчёт.RTF", "/дом/отчёт.pdf"},
    };
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(zun_app::pdf_default_name(std::filesystem::path(source)), expected) << source;
    }
}

TEST(PdfExportEnabled, RichTabsAlwaysAndMarkdownOnlyFromAPrintablePreview) {
    struct Case {
        zun_app::PdfExportState state;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {{true, false, false, false, false}, true},
        {{false, true, true, false, true}, true},
        {{false, true, false, false, true}, false},  // no preview shown
        {{false, true, true, true, true}, false},    // a block edit is open
        {{false, true, true, false, false}, false},  // no provider that prints
        {{false, false, true, false, true}, false},  // not Markdown
        {{false, false, false, false, false}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(zun_app::pdf_export_enabled(cases[i].state), cases[i].enabled) << "case " << i;
    }
}

TEST_F(MainWindowSaveTest, ExportToPdfFollowsTheCurrentTabAndWritesRichTabs) {
    load_fixture(ZUN_FIXTURE_RICH_READER_PLUGIN);
    QAction* action = export_action();
    ASSERT_NE(action, nullptr);
    EditorWidget* markdown = open("readme.md", "# Заголовок\n");
    EXPECT_FALSE(action->isEnabled()) << "Markdown without its preview";
    window->save_road().on_action_export_pdf();
    EXPECT_TRUE(prompts.asked.empty());

    window->open_ways().open_path(qpath(scratch.write("report.txt", "report")));
    ASSERT_TRUE(window->save_road().save_current_tab_as(qpath(scratch.path("report.rtf"))));
    ASSERT_NE(qobject_cast<RichEditorWidget*>(window->tab_host().current_tab()), nullptr);
    EXPECT_TRUE(action->isEnabled());
    window->tabs()->setCurrentWidget(markdown);
    EXPECT_FALSE(action->isEnabled());
    window->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(action->isEnabled());

    window->save_road().on_action_export_pdf();
    EXPECT_EQ(prompts.export_suggested, QStringList{qpath(scratch.path("report.pdf"))});
    EXPECT_EQ(prompts.export_filters, QStringList{QStringLiteral("PDF (*.pdf)")});
    EXPECT_EQ(prompts.captions, QStringList{QStringLiteral("Export to PDF")});
    EXPECT_TRUE(prompts.warnings.isEmpty()) << "an empty answer ends the command";

    // No PDF writer: the failure names the file.
    prompts.export_answer = qpath(scratch.path("out.pdf"));
    window->save_road().on_action_export_pdf();
    EXPECT_EQ(prompts.warnings, QStringList{QStringLiteral("Export to PDF: Failed to write file: ") + prompts.export_answer});

    load_fixture(ZUN_FIXTURE_RICH_ECHO_PLUGIN);
    window->save_road().on_action_export_pdf();
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Exported to ") + prompts.export_answer);
    EXPECT_TRUE(std::filesystem::exists(scratch.path("out.pdf")));
}

TEST_F(MainWindowSaveTest, ARichTabSavedInAnotherRichFormatReadsItNextAndAFailedWriteSaysWhy) {
    load_fixture(ZUN_FIXTURE_RICH_BOOK_FB2_PLUGIN);
    load_fixture(ZUN_FIXTURE_RICH_BOOK_RTF_PLUGIN);
    const QByteArray book = QByteArray("t") + QByteArray(4, '\0') + QStringLiteral("<p>Сказка о рыбке 🐟</p>").toUtf8();
    QByteArray script = book;
    const quint32 size = static_cast<quint32>(book.size() - 5);
    for (int i = 0; i < 4; ++i) script[1 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    window->open_ways().open_path(qpath(scratch.write("сказка.fb2", script.toStdString())));
    auto* rich = qobject_cast<RichEditorWidget*>(window->tab_host().current_tab());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(window->status().editor_status_bar()->state().words, std::optional<int>(4));

    // The save road shows why a write failed, and the Save As that follows.
    scratch.write("file", "not a folder");
    prompts.save_answers = {qpath(scratch.path("file") / "сказка.fb2")};
    EXPECT_FALSE(window->save_road().on_action_save_as());
    ASSERT_EQ(prompts.reasons.size(), 1);
    EXPECT_TRUE(prompts.reasons[0].contains(QStringLiteral("Not a directory"))) << prompts.reasons[0].toStdString();

    // Saved as RTF, the tab reads RTF through that format's reader next.
    ASSERT_TRUE(window->save_road().save_current_tab_as(qpath(scratch.path("сказка.rtf"))));
    const richtext::IRichFormatCodec* rtf =
        zun_app::rich_plugin_codec_for(zun_app::plugin_manager().find_rich_reader("rtf"), QStringLiteral("rtf"));
    EXPECT_EQ(rich->codec(), rtf);
    ASSERT_TRUE(rich->load_file(scratch.path("сказка.rtf")));
    EXPECT_TRUE(rich->document()->toPlainText().contains(QStringLiteral("Сказка о рыбке 🐟")));
}

}  // namespace
