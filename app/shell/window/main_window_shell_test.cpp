#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/activity_bar.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "app/updates/service/update_service.h"
#include "editor/document/document.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "update_release_fixture.h"

namespace {

using zun_app::ActivityBar;
using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::updates::State;
using zun_app::updates::UpdateService;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class MainWindowShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_prompts_ = zun_app::WindowPrompts::current();
        zun_app::WindowPrompts::current().ask_save_before_closing = [](QWidget*, int) {
            return zun_app::WindowPrompts::Unsaved::Discard;
        };
        zun_app::WindowPrompts::current().confirm_close_unsaved = [](QWidget*) { return true; };
        const QString previous = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        QDir::setCurrent(previous);
        window->show();
        settle();
    }
    void TearDown() override {
        window.reset();
        zun_app::WindowPrompts::current() = saved_prompts_;
    }

    EditorWidget* current() { return window->tab_host().current_editor(); }
    const zun_app::EditorStatusBarState& status() { return window->status().editor_status_bar()->state(); }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<MainWindow> window;

private:
    zun_app::WindowPrompts saved_prompts_;
};

TEST_F(MainWindowShellTest, TheFrameIsTheActivityBarBesideTheMainStack) {
    ActivityBar* bar = window->side_panel().activity_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->active(), QStringLiteral("files"));
    EXPECT_EQ(window->side_panel().active_panel_id(), QStringLiteral("files"));
    EXPECT_EQ(window->side_panel().main_stack()->currentIndex(), 0);
    EXPECT_EQ(window->side_panel().main_stack()->widget(0), window->side_panel().splitter());
    EXPECT_EQ(window->side_panel().main_stack()->widget(1), window->side_panel().settings_page());
    EXPECT_EQ(window->side_panel().side_stack()->count(), 4);
    EXPECT_EQ(window->side_panel().side_stack()->minimumWidth(), 180);
    EXPECT_LT(bar->geometry().right(), window->side_panel().main_stack()->geometry().left()) << "the bar is on the left";
    for (const auto& item : bar->items()) {
        if (item.id == QLatin1String("book") || item.id == QLatin1String("git")) {
            EXPECT_FALSE(item.enabled) << item.id.toStdString();
        }
    }
    bar->activateItem(QStringLiteral("book"));
    EXPECT_EQ(window->side_panel().active_panel_id(), QStringLiteral("files")) << "book is disabled";
}

TEST_F(MainWindowShellTest, ClickingTheActiveItemCollapsesAndAgainRestoresItsWidth) {
    window->side_panel().splitter()->setSizes({333, 900});
    ASSERT_EQ(window->side_panel().splitter()->sizes().front(), 333);
    window->side_panel().on_activity(QStringLiteral("files"));
    EXPECT_TRUE(window->side_panel().active_panel_id().isEmpty());
    EXPECT_TRUE(window->side_panel().side_stack()->isHidden());
    EXPECT_TRUE(window->side_panel().activity_bar()->active().isEmpty());
    EXPECT_EQ(window->side_panel().side_panel_width(), 333);

    window->side_panel().on_activity(QStringLiteral("files"));
    EXPECT_EQ(window->side_panel().active_panel_id(), QStringLiteral("files"));
    EXPECT_FALSE(window->side_panel().side_stack()->isHidden());
    EXPECT_EQ(window->side_panel().splitter()->sizes().front(), 333);

    window->side_panel().on_activity(QStringLiteral("plugin"));
    EXPECT_EQ(window->side_panel().side_stack()->currentIndex(), 2);
    EXPECT_EQ(window->side_panel().splitter()->sizes().front(), 333) << "switching while shown keeps the splitter";
    window->side_panel().on_activity(QStringLiteral("nonsense"));
    EXPECT_EQ(window->side_panel().active_panel_id(), QStringLiteral("plugin"));

    // Toggle Side Bar brings back the folders panel, not the last one.
    window->side_panel().on_toggle_side_bar();
    EXPECT_TRUE(window->side_panel().active_panel_id().isEmpty());
    window->side_panel().on_toggle_side_bar();
    EXPECT_EQ(window->side_panel().active_panel_id(), QStringLiteral("files"));
    EXPECT_EQ(window->side_panel().side_stack()->currentIndex(), 0);
}

TEST_F(MainWindowShellTest, TheGearTogglesSettingsAndThePanelItemReturnsToTheEditor) {
    window->side_panel().on_activity(QStringLiteral("gear"));
    EXPECT_EQ(window->side_panel().main_stack()->currentWidget(), window->side_panel().settings_page());
    EXPECT_EQ(window->side_panel().activity_bar()->active(), QStringLiteral("gear"));
    window->side_panel().on_activity(QStringLiteral("files"));
    EXPECT_EQ(window->side_panel().main_stack()->currentIndex(), 0);
    EXPECT_EQ(window->side_panel().active_panel_id(), QStringLiteral("files")) << "not collapsed";
    EXPECT_FALSE(window->side_panel().side_stack()->isHidden());

    window->side_panel().on_activity(QStringLiteral("gear"));
    window->side_panel().on_activity(QStringLiteral("gear"));
    EXPECT_EQ(window->side_panel().main_stack()->currentIndex(), 0);
    EXPECT_EQ(window->side_panel().activity_bar()->active(), QStringLiteral("files"));

    // Escape on the settings screen returns to the editor.
    window->side_panel().open_settings();
    auto* settings = qobject_cast<zun_app::SettingsView*>(window->side_panel().settings_page());
    ASSERT_NE(settings, nullptr);
    QTest::keyClick(settings, Qt::Key_Escape);
    EXPECT_EQ(window->side_panel().main_stack()->currentIndex(), 0);

    // The settings page keeps the collapsed state.
    window->side_panel().collapse_panel();
    window->side_panel().open_settings();
    window->side_panel().close_settings();
    EXPECT_TRUE(window->side_panel().activity_bar()->active().isEmpty());
    EXPECT_TRUE(window->side_panel().side_stack()->isHidden());
}

TEST_F(MainWindowShellTest, SearchFocusesTheQueryField) {
    window->activateWindow();
    window->side_panel().on_activity(QStringLiteral("search"));
    EXPECT_EQ(window->side_panel().side_stack()->currentIndex(), 1);
    settle();
    if (QApplication::focusWidget() != nullptr) {
        EXPECT_EQ(QApplication::focusWidget(), window->side_panel().find_in_files()->query_field());
    }
    EXPECT_TRUE(window->side_panel().find_in_files()->query_field()->hasFocus() ||
                QApplication::focusWidget() == nullptr);
}

TEST_F(MainWindowShellTest, ASearchHitPutsTheCaretOnItsLineOnTheNextTurn) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "строка " + std::to_string(i) + " שלום 🙂\n";
    const auto file = scratch.write("hits.txt", text);
    emit window->side_panel().find_in_files()->openFileRequested(qpath(file), -1, 0);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->cursor_line_col(), std::make_pair(1, 1)) << "line -1 leaves the caret";

    emit window->side_panel().find_in_files()->openFileRequested(qpath(file), 199, 3);
    EXPECT_EQ(current()->cursor_line_col(), std::make_pair(1, 1)) << "not before the next turn";
    settle();
    EXPECT_EQ(current()->cursor_line_col(), std::make_pair(200, 4));
    EXPECT_EQ(status().line_col, std::make_pair(200, 4)) << "the status follows the caret";
}

// A hit whose line text the panel had not loaded comes with the match's
// byte offset in its line: the caret lands on the match, not at the line start.
TEST_F(MainWindowShellTest, ASearchHitGivenInBytesPutsTheCaretOnItsMatch) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "строка " + std::to_string(i) + " 🙂 漢字 ключ\r\n";
    const auto file = scratch.write("bytes.txt", text);
    zun_app::FindInFilesDock* panel = window->side_panel().find_in_files();
    struct Case {
        int line;
        std::string before;  // the line's text up to the caret
        int bytes;
    };
    const std::string l120 = "строка 120 🙂 漢字 ";
    const std::vector<Case> cases = {
        {120, l120, int(l120.size())},
        {7, "строка 7 🙂 漢字 ключ", 100'000},  // past the line: before its CR LF
        {9, "", 0},
    };
    for (const Case& c : cases) {
        emit panel->openFileRequested(qpath(file), c.line, 0, c.bytes);
        settle();
        ASSERT_NE(current(), nullptr);
        const int column = int(QString::fromStdString(c.before).toUcs4().size()) + 1;
        EXPECT_EQ(current()->cursor_line_col(), std::make_pair(c.line + 1, column)) << c.line;
    }
}

TEST_F(MainWindowShellTest, AnUpdateRequestDownloadsThenInstallsOnceWhenReady) {
    using Release = zun_test::UpdateReleaseFixture::Release;
    UpdateService& service = UpdateService::instance();
    zun_test::UpdateReleaseFixture feed;
    const UpdateService::Installer saved = service.installer();
    int installs = 0;
    // The installer declines without a message, so the update stays ready.
    service.set_installer({[] { return true; },
                           [&installs](const QString&, const zun_app::updates::SignedRelease&, QString*) {
                               ++installs;
                               return false;
                           },
                           [] {}});
    const Release release;
    const QString download = QStringLiteral("/dl/") + release.file;

    ASSERT_TRUE(feed.reach(State::Available, release));
    window->updates().on_update_requested();
    EXPECT_EQ(service.state(), State::Downloading);
    ASSERT_TRUE(QTest::qWaitFor([&installs] { return installs == 1; }, 60000)) << int(service.state());
    EXPECT_EQ(service.state(), State::ReadyToInstall);
    settle();
    EXPECT_EQ(installs, 1) << "once";

    // A failed download clears the request.
    Release short_body;
    short_body.download.body = short_body.payload.left(3);
    ASSERT_TRUE(feed.reach(State::Available, short_body));
    window->updates().on_update_requested();
    zun_test::UpdateReleaseFixture::wait_while(State::Downloading);
    EXPECT_EQ(service.state(), State::Failed);
    ASSERT_TRUE(feed.reach(State::ReadyToInstall, release));
    settle();
    EXPECT_EQ(installs, 1);

    ASSERT_TRUE(feed.reach(State::UpToDate, [] {
        Release same;
        same.version = QStringLiteral("1.4.3");
        return same;
    }()));
    const int fetched = feed.server().requests(download);
    window->updates().on_update_requested();
    EXPECT_EQ(service.state(), State::UpToDate);
    EXPECT_EQ(feed.server().requests(download), fetched);
    zun_test::UpdateReleaseFixture::reset_service();
    service.set_installer(saved);
}

TEST_F(MainWindowShellTest, TheTitleNamesTheTabAndItsState) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zun"));
    window->open_ways().on_action_new();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("[Untitled] — Zun"));
    current()->title = QStringLiteral("Черновик");
    window->status().update_title();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Черновик — Zun"));
    const auto file = scratch.write("نص.txt", "abc\n");
    window->open_ways().open_path(qpath(file));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("نص.txt — Zun"));
}

struct FormatCase {
    const char* name;  // nullptr: an untitled tab
    const char* format;
};

TEST_F(MainWindowShellTest, TheFormatSegmentIsTheExtensionOrText) {
    const FormatCase cases[] = {
        {"Makefile", "TEXT"}, {nullptr, "TEXT"},          {".bashrc", "TEXT"},
        {"notes.md", "MD"},   {"archive.tar.gz", "GZ"},   {"данные.json", "JSON"},
    };
    for (const FormatCase& c : cases) {
        if (c.name == nullptr) {
            window->open_ways().on_action_new();
        } else {
            window->open_ways().open_path(qpath(scratch.write(c.name, "x\r\n")));
        }
        EXPECT_EQ(status().format, QString::fromLatin1(c.format)) << (c.name ? c.name : "untitled");
    }
}

TEST_F(MainWindowShellTest, TextTabSegmentsFollowTheDocument) {
    window->open_ways().open_path(qpath(scratch.write("crlf.txt", "один\r\nдва\r\n")));
    EXPECT_EQ(status().eol, QStringLiteral("CRLF"));
    EXPECT_EQ(status().encoding, QStringLiteral("UTF-8"));
    EXPECT_TRUE(status().encoding_interactive);
    EXPECT_FALSE(status().large);
    EXPECT_FALSE(status().read_only);
    EXPECT_EQ(status().line_col, std::make_pair(1, 1));
    EXPECT_FALSE(status().branch.has_value());
    EXPECT_FALSE(status().words.has_value());

    // A document of raw bytes, as a huge file in a single-byte encoding is
    // held, without writing one.
    editor::Document* document = current()->document();
    ASSERT_NE(document, nullptr);
    document->keep_bytes = true;
    document->encoding = editor::encoding::TextEncoding::Windows1251;
    document->mode = editor::DocumentMode::HugeSlice;
    window->status().update_status_segments();
    EXPECT_EQ(status().encoding, QString::fromUtf8("Windows-1251 · not decoded"));
    EXPECT_TRUE(status().large);
    EXPECT_EQ(status().large_label, QStringLiteral("HugeSlice"));
    EXPECT_EQ(status().read_only, current()->is_read_only());

    document->encoding = editor::encoding::TextEncoding::Utf8;
    document->mode = editor::DocumentMode::LargeText;
    window->status().update_status_segments();
    EXPECT_EQ(status().encoding, QStringLiteral("UTF-8")) << "raw UTF-8 is shown plainly";
    EXPECT_EQ(status().large_label, QStringLiteral("LargeText"));

    // No tab: the bar is cleared.
    window->close_road().on_tab_close(0);
    settle();
    EXPECT_EQ(window->tabs()->count(), 0);
    EXPECT_TRUE(status().format.isEmpty());
    EXPECT_FALSE(status().line_col.has_value());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zun"));
}

TEST_F(MainWindowShellTest, TheUpdatePillFollowsTheTheme) {
    QToolButton* pill = window->updates().update_pill();
    const zun_app::ThemeTokens& tokens = zun_app::ThemeManager::instance().tokens();
    EXPECT_TRUE(pill->styleSheet().contains(tokens.accent.name(QColor::HexRgb)));
    EXPECT_TRUE(pill->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(tokens.radius)));
    EXPECT_EQ(pill->iconSize(), QSize(8, 8));
    zun_app::ThemeManager& themes = zun_app::ThemeManager::instance();
    const QString original_theme = themes.themeId();
    const QString original_scheme = themes.schemeId();
    int changes = 0;
    for (const zun_app::ThemeInfo& theme : themes.themes(QStringLiteral("en"))) {
        for (const zun_app::ThemeSchemeInfo& scheme : theme.schemes) {
            themes.setTheme(theme.id);
            themes.setScheme(scheme.id);
            const QString accent = themes.tokens().accent.name(QColor::HexRgb);
            EXPECT_EQ(pill->styleSheet().count(accent), 2) << theme.id.toStdString() << " " << scheme.id.toStdString();
            EXPECT_TRUE(pill->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(themes.tokens().radius)));
            ++changes;
        }
    }
    EXPECT_GE(changes, 2);
    themes.setTheme(original_theme);
    themes.setScheme(original_scheme);
}

TEST_F(MainWindowShellTest, TheSourceControlThreadRunsAndAHangingOneDoesNotHangTheClose) {
    QThread* thread = window->source_control().source_control_thread();
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->isRunning());
    // Keep the thread busy past the bound.
    std::atomic<bool> release{false};
    auto* blocker = new QObject;
    blocker->moveToThread(thread);
    QMetaObject::invokeMethod(blocker, [&release] {
        while (!release.load()) QThread::msleep(5);
    }, Qt::QueuedConnection);
    QThread::msleep(50);
    EXPECT_FALSE(window->source_control().stop_source_control_thread(100));
    release = true;
    EXPECT_TRUE(window->source_control().stop_source_control_thread(30000));
    delete blocker;
    EXPECT_TRUE(window->source_control().stop_source_control_thread(10)) << "a stopped thread is stopped";
}

TEST_F(MainWindowShellTest, TheFontsFollowTheirSettings) {
    window->open_ways().on_action_new();
    window->status().apply_ui_fonts();
    window->side_panel().apply_panel_fonts();
    EXPECT_EQ(window->tabs()->tabBar()->font(), zun_app::FontManager::instance().uiFont());
    EXPECT_EQ(window->status().editor_status_bar()->font(), zun_app::FontManager::instance().uiFont());
    EXPECT_EQ(window->side_panel().find_in_files()->font(), zun_app::FontManager::instance().panelFont());

    // A changed setting reaches the window by itself.
    zun_app::SettingsStore& store = zun_app::SettingsStore::instance();
    const int ui_size = zun_app::FontManager::instance().uiFont().pointSize() + 3;
    const int panel_size = zun_app::FontManager::instance().panelFont().pointSize() + 5;
    store.setValue(QStringLiteral("settings/font/uiSize"), ui_size);
    store.setValue(QStringLiteral("settings/font/panelSize"), panel_size);
    settle();
    ASSERT_EQ(zun_app::FontManager::instance().uiFont().pointSize(), ui_size) << "the setting took";
    EXPECT_EQ(window->tabs()->tabBar()->font().pointSize(), ui_size);
    EXPECT_EQ(window->menuBar()->font().pointSize(), ui_size);
    EXPECT_EQ(window->status().editor_status_bar()->font().pointSize(), ui_size);
    EXPECT_EQ(window->side_panel().find_in_files()->font().pointSize(), panel_size);
    EXPECT_EQ(window->side_panel().folders_panel()->font().pointSize(), panel_size);
    EXPECT_EQ(window->side_panel().source_control_panel()->font().pointSize(), panel_size);
}

}  // namespace
