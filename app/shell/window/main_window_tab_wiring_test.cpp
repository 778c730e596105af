// The wiring of every tab kind to its window, and the encoding and
// line-separator commands with the states of their menus, on a whole window.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include "app/help/window/help_window.h"
#include "app/help/window/help_window_probe.h"
#include "app/shell/window/tab_roads_fixture.h"
#include "app/text_view/view/text_view.h"
#include "editor/PluginAPI/web_preview_api.h"

#include "pdf_builder.h"

namespace {

using namespace zun_test;

const editor::LoadedPlugin* lsp_fixture() {
    static ScratchDir folder;
    static const editor::LoadedPlugin* plugin =
        zun_app::plugin_manager().load_one(stage_plugin(folder.path(), ZUN_FIXTURE_LSP_PLUGIN));
    return plugin;
}

// Tab wiring -----------------------------------------------------------------------------

TEST_F(TabRoadsTest, LabelsFollowTheNameTitleAndDirtyFlag) {
    auto* image = add(new OtherKindTab);
    const int index = window->tabs()->indexOf(image);
    struct Step {
        std::function<void()> act;
        QString label;
    };
    const auto* bar = window->tabs()->tabBar();
    const Step steps[] = {
        {[&] { image->set_dirty(true); }, "[Untitled]*"},
        {[&] { image->set_dirty(false); }, "[Untitled]"},
        {[&] { image->title = "Скан 😀"; image->set_dirty(true); }, QString::fromUtf8("Скан 😀*")},
        {[&] { image->set_file(put("фото.png", "png")); }, QString::fromUtf8("фото.png*")},
        {[&] { image->set_dirty(false); }, QString::fromUtf8("фото.png")},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(window->tabs()->tabText(index), step.label);
        EXPECT_EQ(bar->tabData(index).toBool(), image->is_dirty()) << step.label.toStdString();
        EXPECT_EQ(window->windowTitle(), step.label + " — Zun");
    }

    EditorWidget* text = open("старое имя.txt", "x\n");
    ASSERT_TRUE(text->save_as(scratch.path("новое имя.txt")));
    EXPECT_EQ(label_of(text), QString::fromUtf8("новое имя.txt"));
}

// A click on another tab moves the focus into it at once; keys still on
// their way to the tab left behind go nowhere.
TEST_F(TabRoadsTest, KeysReachTheTabThatShows) {
    EditorWidget* a = open("a.txt", "первая строка\nשורה שנייה\n");
    EditorWidget* b = open("b.txt", "漢字 🙂\r\n");
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTabBar* bar = window->tabs()->tabBar();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        EditorWidget* from = round % 2 == 0 ? b : a;
        EditorWidget* to = round % 2 == 0 ? a : b;
        const std::string kept = text_of(*from);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->tabs()->indexOf(to)).center());
        ASSERT_EQ(window->tabs()->currentWidget(), to);
        EXPECT_EQ(QApplication::focusWidget(), to->view()) << "the focus moved with the click";
        QTest::keyClick(from->view(), Qt::Key_End, Qt::ControlModifier);
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ж"));
        QApplication::sendEvent(from->view(), &typed);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("ü"));
        QApplication::sendEvent(from->view(), &composed);
        EXPECT_EQ(text_of(*from), kept) << "the hidden tab took keys";
    }
}

TEST_F(TabRoadsTest, ReadOutsComeOnlyFromTheCurrentTab) {
    EditorWidget* back = open("back.txt", "b\n");
    auto* pdf = add(new zun_app::PdfViewerWidget);
    auto* table = add(new zun_app::CsvTableWidget(zun_app::plugin_manager()));
    auto* rich = add(new zun_app::RichEditorWidget(nullptr, zun_app::plugin_manager()));
    EditorWidget* front = open("front.txt", "f\n");
    const zun_app::EditorStatusBarState& state = window->status().editor_status_bar()->state();
    using Read = std::function<QString()>;
    const Read line_col = [&] { return state.line_col ? QString("%1:%2").arg(state.line_col->first).arg(state.line_col->second) : QString(); };
    struct Case {
        QWidget* tab;
        std::function<void()> emit_it;
        Read read;
        QString shown;
    };
    const Case cases[] = {
        {back, [&] { emit back->cursorPositionChanged(40, 2); }, line_col, "40:2"},
        {back, [&] { emit back->branchChanged("функция/ветка"); }, [&] { return state.branch.value_or("none"); },
         QString::fromUtf8("функция/ветка")},
        {table, [&] { emit table->rowColChanged(12, 3); }, line_col, "12:3"},
        {rich, [&] { emit rich->wordCountChanged(1234); }, [&] { return state.words ? QString::number(*state.words) : QString(); },
         "1234"},
        {pdf, [&] { emit pdf->pageChanged(3, 9); },
         [&] { return state.page ? QString("%1/%2").arg(state.page->first).arg(state.page->second) : QString(); }, "3/9"},
    };
    for (const Case& c : cases) {
        window->tabs()->setCurrentWidget(front);
        const QString before = c.read();
        c.emit_it();
        EXPECT_EQ(c.read(), before) << c.shown.toStdString();
        window->tabs()->setCurrentWidget(c.tab);
        c.emit_it();
        EXPECT_EQ(c.read(), c.shown);
    }
    window->tabs()->setCurrentWidget(back);
    emit back->branchChanged("");
    EXPECT_FALSE(state.branch.has_value());
}

// The page segment of a PDF tab comes from the tab itself when it becomes
// current again, not only from its page signals.
TEST_F(TabRoadsTest, APdfTabMadeCurrentAgainShowsItsPage) {
    zun_test::PdfBuilder builder;
    for (int page = 0; page < 5; ++page) builder.add_text(builder.add_page(), 72, 100, 14, "Seite " + std::to_string(page + 1));
    auto* pdf = new zun_app::PdfViewerWidget;
    ASSERT_TRUE(pdf->load_file(put("страницы.pdf", builder.build())));
    add(pdf);
    EditorWidget* text = open("front.txt", "f\n");
    const zun_app::EditorStatusBarState& state = window->status().editor_status_bar()->state();
    pdf->jump_to(3);
    ASSERT_EQ(pdf->current_page(), 4);
    window->tabs()->setCurrentWidget(text);
    EXPECT_FALSE(state.page.has_value());
    window->tabs()->setCurrentWidget(pdf);
    EXPECT_EQ(state.page, std::make_pair(4, 5));
    EXPECT_TRUE(state.read_only);
}

// The status strip of a table: its encoding, not clickable, and the active
// cell as the gutter numbers it, the same from a refresh as from a signal.
TEST_F(TabRoadsTest, TheTableShowsItsEncodingAndTheGuttersRowNumber) {
    auto* table = new zun_app::CsvTableWidget(zun_app::plugin_manager());
    ASSERT_TRUE(table->load_file(put("строки.csv", "\xEF\xBB\xBF" "a,b,c\r\n1,2,3\r\n4,5,6\r\n")));
    add(table);
    const zun_app::EditorStatusBarState& state = window->status().editor_status_bar()->state();
    window->status().update_status_segments();
    EXPECT_EQ(state.format, "CSV");
    EXPECT_EQ(state.encoding, "UTF-8 with BOM");
    EXPECT_FALSE(state.encoding_interactive);
    EXPECT_TRUE(state.eol.isEmpty());
    EXPECT_TRUE(state.read_only);
    EXPECT_EQ(state.line_col, std::make_pair(1, 1));

    table->view()->set_active_cell(2, 2);
    EXPECT_EQ(state.line_col, std::make_pair(2, 3));
    window->status().update_status_segments();
    EXPECT_EQ(state.line_col, std::make_pair(2, 3)) << "a refresh agrees with the signal";

    ASSERT_TRUE(table->load_file(put("header.csv", "a,b\n")));
    table->view()->set_active_cell(0, 1);
    EXPECT_EQ(state.line_col, std::make_pair(1, 2)) << "the header row counts as 1";
    window->status().update_status_segments();
    EXPECT_EQ(state.line_col, std::make_pair(1, 2));

    emit table->statusMessage("таблица говорит");
    EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromUtf8("таблица говорит"));
}

TEST_F(TabRoadsTest, TabMessagesAndHelpRequestsReachTheWindow) {
    EditorWidget* text = open("a.txt", "a\n");
    emit text->statusMessage("Сохранено: a.txt");
    EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromUtf8("Сохранено: a.txt"));
    auto* rich = add(new zun_app::RichEditorWidget(nullptr, zun_app::plugin_manager()));
    emit rich->statusMessage("rich says");
    EXPECT_EQ(window->statusBar()->currentMessage(), "rich says");

    const zun_app::help::HelpTarget target{"30-files/unsaved-changes-external-changes", "external-changes"};
    emit rich->helpRequested(target);
    zun_app::help::HelpWindow* help = zun_app::help::HelpWindow::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ((zun_app::help::HelpWindowProbe{help}.current()), target);
    delete help;
}

TEST_F(TabRoadsTest, LanguageServerSyncIsForwardedOnlyWhileASessionRuns) {
    ASSERT_NE(lsp_fixture(), nullptr);
    EditorWidget* text = open("main.cpp", "int main() {}\n");
    const QString path = qpath(scratch.path("main.cpp"));
    emit text->lspSync(EditorWidget::kLspOpened, path, "int main() {}\n");
    EXPECT_TRUE(window->lsp().lsp_manager()->open_documents().isEmpty());

    settings().setValue("settings/lsp/clangdPath", "zun-no-such-server");
    settings().setValue("settings/lsp/enabled", true);
    ASSERT_TRUE(window->lsp().lsp_manager()->running());
    const QString other = qpath(scratch.path("other.cpp"));
    emit text->lspSync(EditorWidget::kLspOpened, other, "int x;\n");
    EXPECT_TRUE(window->lsp().lsp_manager()->open_documents().contains(other));
    emit text->lspSync(7, other, QString());  // no such kind
    EXPECT_TRUE(window->lsp().lsp_manager()->open_documents().contains(other));
    emit text->lspSync(EditorWidget::kLspClosed, other, QString());
    EXPECT_FALSE(window->lsp().lsp_manager()->open_documents().contains(other));
    settings().setValue("settings/lsp/enabled", false);
    settings().reset_key("settings/lsp/clangdPath");
}

QAction* edit_action(MainWindow& window, const char* text) {
    for (QAction* action : window.findChild<QMenu*>("menuEdit")->actions()) {
        if (action->text() == QLatin1String(text)) return action;
    }
    return nullptr;
}

// The page's block editor opens or closes in the tab's preview (shown first).
void tell_block_editor(EditorWidget* editor, bool open) {
    if (!editor->preview_active()) editor->toggle_preview();
    PreviewEditEvent event;
    event.kind = open ? PreviewEditEvent::EditBegin : PreviewEditEvent::EditEnd;
    editor->on_preview_edit_event(event);
}

TEST_F(TabRoadsTest, UndoAndRedoAreOffWhileTheCurrentTabEditsABlockInItsPreview) {
    QAction* undo = edit_action(*window, "&Undo");
    QAction* redo = edit_action(*window, "&Redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EditorWidget* other = open("other.md", "# a\n");
    auto* image = add(new zun_app::ImageViewerWidget);
    EditorWidget* current = open("current.md", "# b\n");
    struct Step {
        std::function<void()> act;
        bool enabled;
    };
    const Step steps[] = {
        {[&] { tell_block_editor(other, true); }, true},  // not the current tab
        {[&] { tell_block_editor(current, true); }, false},
        {[&] { window->tabs()->setCurrentWidget(image); }, true},
        {[&] { window->tabs()->setCurrentWidget(other); }, false},
        {[&] { tell_block_editor(other, false); }, true},
        {[&] { window->tabs()->setCurrentWidget(current); }, false},
        {[&] { tell_block_editor(current, false); }, true},
    };
    int i = 0;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(undo->isEnabled(), step.enabled) << "step " << i;
        EXPECT_EQ(redo->isEnabled(), step.enabled) << "step " << i;
        ++i;
    }
}

// Encoding and line-separator commands -----------------------------------------------------

// The checked entry's text, or "none".
std::string checked_in(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->isCheckable() && action->isChecked()) return action->text().toStdString();
    }
    return "none";
}

bool all_enabled(QMenu* menu, bool enabled) {
    for (QAction* action : menu->actions()) {
        if (action->isCheckable() && action->isEnabled() != enabled) return false;
    }
    return true;
}

QAction* texted(QMenu* menu, const char* text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String(text)) return action;
    }
    return nullptr;
}

void set_mode(EditorWidget* editor, editor::DocumentMode mode) {
    editor->document()->mode = mode;
    editor->document()->limits = editor::limits_for_mode(mode);
}

TEST_F(TabRoadsTest, TheMenusFollowTheCurrentTabKindAndSizeMode) {
    ASSERT_NE(reopen_menu(), nullptr);
    ASSERT_NE(eol_menu(), nullptr);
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
             window->menus().encoding().update_line_separators_menu();
             window->menus().encoding().update_encoding_menu();
         },
         false, "Mac (CR)", true, "UTF-8 with BOM", true},
        {"text, HugeSlice",
         [&] {
             set_mode(open("huge.txt", "a\nb\n"), editor::DocumentMode::HugeSlice);
             window->menus().encoding().update_line_separators_menu();
             window->menus().encoding().update_encoding_menu();
         },
         false, "Unix (LF)", false, "UTF-8", false},
        {"untitled text", [&] { window->open_ways().on_action_new(); }, true, "Unix (LF)", true, "UTF-8", false},
        {"text not decoded",
         [&] {
             open("raw.txt", "raw\n")->document()->keep_bytes = true;
             window->menus().encoding().update_line_separators_menu();
             window->menus().encoding().update_encoding_menu();
         },
         true, "Unix (LF)", false, "UTF-8", true},
        {"PDF", [&] { add(new zun_app::PdfViewerWidget); }, false, "none", false, "none", false},
        {"table", [&] { add(new zun_app::CsvTableWidget(zun_app::plugin_manager())); }, false, "none", false, "none", false},
        {"image", [&] { add(new zun_app::ImageViewerWidget); }, false, "none", false, "none", false},
        {"rich document", [&] { add(new zun_app::RichEditorWidget(nullptr, zun_app::plugin_manager())); }, false,
         "none", false, "none", false},
    };
    for (const Case& c : cases) {
        c.make();
        emit window->menus().encoding_menu()->aboutToShow();
        EXPECT_TRUE(all_enabled(eol_menu(), c.eol_enabled)) << c.name;
        EXPECT_EQ(checked_in(eol_menu()), c.eol_checked) << c.name;
        EXPECT_TRUE(all_enabled(window->menus().encoding_menu(), c.encodings_enabled)) << c.name;
        EXPECT_EQ(checked_in(window->menus().encoding_menu()), c.encoding_checked) << c.name;
        EXPECT_EQ(reopen_menu()->isEnabled(), c.reopen_enabled) << c.name;
    }
}

TEST_F(TabRoadsTest, ConvertingToTheCurrentEncodingAddsNoUndoStep) {
    EditorWidget* editor = open("plain.txt", "Привет 😀\n");
    ASSERT_NE(editor, nullptr);
    texted(window->menus().encoding_menu(), "UTF-8")->trigger();
    EXPECT_FALSE(editor->document()->can_undo());
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(window->tabs()->tabText(0), "plain.txt");

    texted(window->menus().encoding_menu(), "UTF-16 LE")->trigger();
    EXPECT_TRUE(editor->document()->can_undo());
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf16Le);
    EXPECT_EQ(window->tabs()->tabText(0), "plain.txt*");
    EXPECT_EQ(checked_in(window->menus().encoding_menu()), "UTF-16 LE");
    editor->undo();
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
}

TEST_F(TabRoadsTest, SettingTheLineSeparatorIsOneUndoableStep) {
    EditorWidget* editor = open("lf.txt", "א\nב\n");
    for (QAction* action : eol_menu()->actions()) {
        if (action->text() == "Mac (CR)") action->trigger();
    }
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Cr);
    EXPECT_EQ(checked_in(eol_menu()), "Mac (CR)");
    EXPECT_EQ(window->tabs()->tabText(0), "lf.txt*");
    editor->undo();
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
}

TEST_F(TabRoadsTest, ReopeningAsksOnlyForADirtyTabAndCancelLeavesItAlone) {
    EditorWidget* editor = open("cp.txt", "Привет\n");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->current_encoding(), TextEncoding::Utf8);

    texted(reopen_menu(), "Windows-1251")->trigger();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Windows1251);
    EXPECT_NE(text_of(*editor), "Привет\n");
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(checked_in(window->menus().encoding_menu()), "Windows-1251");

    window->menus().encoding().on_action_set_eol(editor::EolKind::Crlf);
    ASSERT_TRUE(editor->is_dirty());
    const std::string shown = text_of(*editor);
    open_question_answer = false;
    texted(reopen_menu(), "CP866")->trigger();
    ASSERT_EQ(asked, std::vector<std::string>{
                         "ask Reopen with Encoding: Unsaved changes in cp.txt will be lost. Reopen it in CP866?"});
    EXPECT_TRUE(editor->is_dirty());
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Crlf);
    EXPECT_EQ(text_of(*editor), shown);
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Windows1251);

    open_question_answer = true;
    texted(reopen_menu(), "UTF-8")->trigger();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(editor->is_dirty());
    EXPECT_EQ(text_of(*editor), "Привет\n");
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
    EXPECT_EQ(window->tabs()->tabText(0), "cp.txt");
}

TEST_F(TabRoadsTest, BytesTheChosenEncodingCannotReadAreReportedAndNothingElseIsTried) {
    EditorWidget* editor = open("wide.txt", "שלום 😀\n");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    // Both need their byte-order mark, which the file does not begin with.
    for (const char* chosen : {"UTF-16 BE", "UTF-8 with BOM"}) {
        asked.clear();
        texted(reopen_menu(), chosen)->trigger();
        ASSERT_EQ(asked, std::vector<std::string>{std::string("warn Reopen with Encoding: wide.txt cannot be read as ") +
                                                  chosen + "."});
        EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8) << chosen;
        EXPECT_EQ(text_of(*editor), "שלום 😀\n") << chosen;
        EXPECT_EQ(checked_in(window->menus().encoding_menu()), "UTF-8") << chosen;
    }

    std::filesystem::remove(scratch.path("wide.txt"));
    asked.clear();
    texted(reopen_menu(), "UTF-16 LE")->trigger();
    ASSERT_EQ(asked, std::vector<std::string>{"warn Reopen with Encoding: Failed to open wide.txt"});
}

TEST_F(TabRoadsTest, CommandsWithAnotherTabKindCurrentDoNothing) {
    EditorWidget* editor = open("a.txt", "a\n");
    add(new zun_app::PdfViewerWidget);
    window->menus().encoding().on_action_set_eol(editor::EolKind::Crlf);
    window->menus().encoding().on_action_convert_encoding(TextEncoding::Cp866);
    window->menus().encoding().on_action_reopen_with_encoding(TextEncoding::Cp866);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
    EXPECT_EQ(editor->current_encoding(), TextEncoding::Utf8);
    EXPECT_FALSE(editor->is_dirty());
}

}  // namespace
