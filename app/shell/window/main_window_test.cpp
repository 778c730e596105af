#include "app/settings_themes/widgets/plain_tool_tip.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/main_window_parts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QWidgetAction>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/shell/palette/command_palette.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/sessions/host/window_prompts.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "app/updates/service/update_service.h"
#include "update_release_fixture.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::EditorTabWidget;
using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::WindowPrompts;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// Runs with the current folder moved to `folder`, and back afterwards.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// Each test gets a fresh settings profile, a scratch folder to run in (so
// the first window's folder restore sees neither "/" nor the home folder),
// and prompts that record what was asked and answer as told.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_prompts_ = WindowPrompts::current();
        WindowPrompts& prompts = WindowPrompts::current();
        prompts.open_file = [this](QWidget*, const QString&, const QString&) {
            asked.push_back("open");
            return open_answer;
        };
        prompts.save_file = [this](QWidget*, const QString&, const QString&) {
            asked.push_back("save as");
            return save_answer;
        };
        prompts.ask_save_before_closing = [this](QWidget*, int count) {
            asked.push_back("unsaved " + std::to_string(count));
            return unsaved_answer;
        };
        prompts.confirm_close_unsaved = [this](QWidget*) {
            asked.push_back("close");
            return close_answer;
        };
        prompts.warn = [this](QWidget*, const QString&, const QString& text, const QString& reason) {
            asked.push_back("warn");
            warnings.push_back(text);
            reasons.push_back(reason);
        };
        zun_app::RecentFiles::instance().load();
        zun_app::RecentFiles::projects().load();
    }
    void TearDown() override { WindowPrompts::current() = saved_prompts_; }

    std::unique_ptr<MainWindow> make_window(MainWindow::Folders folders = MainWindow::Folders::Restore) {
        CurrentFolder here(qpath(scratch.path()));
        return std::make_unique<MainWindow>(nullptr, folders);
    }

    EditorWidget* editor_at(MainWindow& window, int index) {
        return qobject_cast<EditorWidget*>(window.tabs()->widget(index));
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::vector<std::string> asked;
    QStringList warnings;
    QStringList reasons;
    QString open_answer;
    QString save_answer;
    WindowPrompts::Unsaved unsaved_answer = WindowPrompts::Unsaved::Cancel;
    bool close_answer = false;

private:
    WindowPrompts saved_prompts_;
};

TEST_F(MainWindowTest, ANewWindowStartsReadyWithItsPillHidden) {
    auto window = make_window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zun"));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Ready"));
    auto* pill = window->findChild<QToolButton*>(QStringLiteral("updatePill"));
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill, window->updates().update_pill());
    EXPECT_TRUE(pill->isHidden());
    EXPECT_EQ(window->side_panel().side_panel_width(), 270);
    EXPECT_EQ(window->tabs()->count(), 0);
    EXPECT_TRUE(window->command_palette()->isHidden());
    EXPECT_FALSE(window->close_road().closing());
    ASSERT_NE(window->findChild<QMenu*>(QStringLiteral("menuFile")), nullptr);
    ASSERT_NE(window->findChild<QMenu*>(QStringLiteral("menuProject")), nullptr);
    ASSERT_NE(window->findChild<QMenu*>(QStringLiteral("menuProjectsGroup")), nullptr);
    EXPECT_EQ(window->side_panel().folders_panel()->project_menu(), window->findChild<QMenu*>(QStringLiteral("menuProjectsGroup")));
}

TEST_F(MainWindowTest, TheTabContainerSaysOncePerInsertAndRemovalAfterTheCountChanged) {
    EditorTabWidget tabs;
    std::vector<int> counts;
    QObject::connect(&tabs, &EditorTabWidget::tabsChanged, [&] { counts.push_back(tabs.count()); });
    auto* first = new QWidget;
    auto* second = new QWidget;
    tabs.addTab(first, QStringLiteral("a"));
    tabs.insertTab(0, second, QStringLiteral("b"));
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    tabs.removeTab(1);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
    delete first;
    delete second;
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 0})) << "deleting a page removes it once";
    EXPECT_TRUE(tabs.documentMode());
    EXPECT_FALSE(tabs.tabsClosable());
    EXPECT_NE(tabs.editor_tab_bar(), nullptr);

    int close_requests = -1;
    QObject::connect(&tabs, &QTabWidget::tabCloseRequested, [&](int index) { close_requests = index; });
    emit tabs.tabBar()->tabCloseRequested(3);
    EXPECT_EQ(close_requests, 3);
}

TEST_F(MainWindowTest, StoredFoldersAreRestoredOnlyInTheFirstWindowKind) {
    const QString a = qpath(scratch.path() / "a");
    const QString b = qpath(scratch.path() / "б");
    {
        auto window = make_window();
        EXPECT_EQ(window->side_panel().folders_panel()->roots(), QStringList{qpath(scratch.path())})
            << "no stored key: the current folder is the one root";
    }
    QSettings().setValue("workspace/folders", QStringList());
    EXPECT_TRUE(make_window()->side_panel().folders_panel()->roots().isEmpty()) << "an empty stored list: no root";

    QSettings().setValue("workspace/folders", QStringList{a, b});
    QSettings().setValue("workspace/activeRoot", b);
    auto restored = make_window();
    EXPECT_EQ(restored->side_panel().folders_panel()->roots(), (QStringList{a, b}));
    EXPECT_EQ(restored->side_panel().folders_panel()->active_root(), b);

    auto empty = make_window(MainWindow::Folders::Empty);
    EXPECT_TRUE(empty->side_panel().folders_panel()->roots().isEmpty());
    EXPECT_TRUE(empty->side_panel().folders_panel()->active_root().isEmpty());
}

TEST_F(MainWindowTest, TheFileSystemRootAndTheHomeFolderNeverBecomeTheFirstRoot) {
    for (const QString& folder : {QStringLiteral("/"), QDir::homePath()}) {
        CurrentFolder here(folder);
        MainWindow window(nullptr, MainWindow::Folders::Restore);
        EXPECT_TRUE(window.side_panel().folders_panel()->roots().isEmpty()) << folder.toStdString();
    }
}

TEST_F(MainWindowTest, TheRecentFilesMaximumSwitchesOpenRecentAndBothLists) {
    auto window = make_window();
    zun_app::SettingsStore& settings = zun_app::SettingsStore::instance();
    EXPECT_TRUE(window->menus().open_recent_menu()->isEnabled());
    EXPECT_EQ(zun_app::RecentFiles::instance().max(), 5);
    settings.setValue("settings/file/recentFilesMax", 0);
    EXPECT_FALSE(window->menus().open_recent_menu()->isEnabled());
    EXPECT_EQ(zun_app::RecentFiles::instance().max(), 0);
    EXPECT_EQ(zun_app::RecentFiles::projects().max(), 0);
    settings.setValue("settings/file/recentFilesMax", QStringLiteral("3"));
    EXPECT_TRUE(window->menus().open_recent_menu()->isEnabled());
    EXPECT_EQ(zun_app::RecentFiles::instance().max(), 3);
    EXPECT_EQ(zun_app::RecentFiles::projects().max(), 3);
    settings.reset_key("settings/file/recentFilesMax");
}

TEST_F(MainWindowTest, OneFileOpensInOneTabAlsoThroughALink) {
    const auto real = scratch.write("заметки 📝.txt", "первая строка\r\nשלום\r\n");
    std::filesystem::create_symlink(real, scratch.path("link.txt"));
    auto window = make_window();
    window->open_ways().open_path(qpath(real));
    window->open_ways().open_path(qpath(scratch.path("link.txt")));
    window->open_ways().open_path(qpath(scratch.path() / "." / real.filename()));
    ASSERT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(window->tabs()->tabText(0), QString::fromUtf8("заметки 📝.txt"));
    EXPECT_EQ(window->tabs()->tabToolTip(0), qpath(real));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("заметки 📝.txt — Zun"));
    EXPECT_EQ(zun_app::RecentFiles::instance().items().value(0), qpath(real));
    EXPECT_TRUE(warnings.isEmpty());
}

// Qt reads "[*]" in a title as the place of the modified mark; a file name
// holding it is still shown whole, the mark after it.
TEST_F(MainWindowTest, AFileNameHoldingTheModifiedMarkPlaceholderIsShownWhole) {
    const auto path = scratch.write("draft[*] שלום.txt", "old\r\n");
    auto window = make_window();
    window->open_ways().open_path(qpath(path));
    ASSERT_EQ(window->tabs()->count(), 1);
    window->winId();
    QWindow* shown = window->windowHandle();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), QString::fromUtf8("draft[*] שלום.txt — Zun"));
    editor_at(*window, 0)->edit_controller()->type_text(QString::fromUtf8("новое "));
    EXPECT_EQ(shown->title(), QString::fromUtf8("draft[*] שלום.txt* — Zun"));
}

TEST_F(MainWindowTest, AFileThatCannotBeOpenedSaysWhyAndAddsNoTab) {
    auto window = make_window();
    const QString missing = qpath(scratch.path("missing.txt"));
    window->open_road().open_file_in_tab(missing);
    EXPECT_EQ(window->tabs()->count(), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Failed to open %1").arg(missing));
    EXPECT_EQ(reasons[0], QStringLiteral("No such file."));

    const QString fifo = qpath(scratch.path("pipe"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    window->open_road().open_file_in_tab(fifo);
    EXPECT_EQ(window->tabs()->count(), 0);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(reasons[1], QStringLiteral("It is not a regular file."));

    // The same through the road of the command line and other programs.
    window->open_ways().open_path(missing);
    window->open_ways().open_path(fifo);
    EXPECT_EQ(window->tabs()->count(), 0);
    ASSERT_EQ(warnings.size(), 4);
    EXPECT_EQ(warnings[2], QStringLiteral("Failed to open %1").arg(missing));
    EXPECT_EQ(reasons[2], QStringLiteral("No such file."));
    EXPECT_EQ(reasons[3], QStringLiteral("It is not a regular file."));
}

TEST_F(MainWindowTest, DroppedFilesOpenAndDroppedFoldersBecomeRoots) {
    const auto file = scratch.write("dropped ✓.txt", "x");
    std::filesystem::create_directory(scratch.path("dir"));
    auto window = make_window(MainWindow::Folders::Empty);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(qpath(file)), QUrl::fromLocalFile(qpath(scratch.path("dir"))),
                  QUrl(QStringLiteral("https://example.org/remote.txt"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    ASSERT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->tabs()->tabText(0), QString::fromUtf8("dropped ✓.txt"));
    EXPECT_EQ(window->side_panel().folders_panel()->roots(), QStringList{qpath(scratch.path("dir"))});
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(MainWindowTest, AFolderBecomesARootAndNotATab) {
    std::filesystem::create_directory(scratch.path("src"));
    auto window = make_window(MainWindow::Folders::Empty);
    window->open_ways().open_paths({qpath(scratch.path("src")) + "/"});
    EXPECT_EQ(window->tabs()->count(), 0);
    EXPECT_EQ(window->side_panel().folders_panel()->roots(), QStringList{qpath(scratch.path("src"))});
}

TEST_F(MainWindowTest, ClosingADirtyTabAsksAndFollowsTheAnswer) {
    const auto path = scratch.write("draft.txt", "old");
    auto window = make_window();
    window->open_ways().open_path(qpath(path));
    ASSERT_EQ(window->tabs()->count(), 1);
    EditorWidget* tab = editor_at(*window, 0);
    tab->edit_controller()->type_text(QString::fromUtf8("новое "));
    ASSERT_TRUE(tab->is_dirty());
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("draft.txt*"));
    EXPECT_TRUE(window->tabs()->tabBar()->tabData(0).toBool());

    close_answer = false;
    window->close_road().on_tab_close(0);
    EXPECT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"close"}));

    close_answer = true;
    window->close_road().on_tab_close(0);
    EXPECT_EQ(window->tabs()->count(), 0);
    EXPECT_EQ(ScratchDir::read(path), "old") << "closing anyway drops the edits";

    window->open_ways().open_path(qpath(path));
    asked.clear();
    window->close_road().on_tab_close(0);
    EXPECT_EQ(window->tabs()->count(), 0);
    EXPECT_TRUE(asked.empty()) << "a clean tab closes without a question";
}

TEST_F(MainWindowTest, SavingAnUntitledTabGoesToSaveAs) {
    auto window = make_window();
    window->open_ways().on_action_new();
    ASSERT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("[Untitled]"));
    editor_at(*window, 0)->edit_controller()->type_text(QString::fromUtf8("مرحبا"));
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("[Untitled]*"));

    save_answer.clear();
    EXPECT_FALSE(window->save_road().on_action_save());
    EXPECT_EQ(asked, (std::vector<std::string>{"save as"}));
    EXPECT_TRUE(editor_at(*window, 0)->is_dirty()) << "a cancelled Save As keeps the changes";

    save_answer = qpath(scratch.path("new.txt"));
    EXPECT_TRUE(window->save_road().on_action_save());
    EXPECT_EQ(ScratchDir::read(scratch.path("new.txt")), "مرحبا");
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("new.txt"));
    EXPECT_EQ(window->tabs()->tabToolTip(0), save_answer);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("new.txt — Zun"));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(MainWindowTest, DiagnosticsReachTheTabOfTheSameFileOnly) {
    const auto real = scratch.write("main.cpp", "int main() {}\n");
    const auto other = scratch.write("other.cpp", "void f();\n");
    std::filesystem::create_symlink(real, scratch.path("alias.cpp"));
    auto window = make_window();
    window->open_ways().open_paths({qpath(other), qpath(real)});
    ASSERT_EQ(window->tabs()->count(), 2);
    EditorWidget* other_tab = editor_at(*window, 0);
    EditorWidget* real_tab = editor_at(*window, 1);

    const std::vector<EditorDiagnostic> diags{EditorDiagnostic{0, 4, 4, EDITOR_DIAGNOSTIC_ERROR, 0}};
    emit window->lsp().lsp_manager()->diagnosticsReady(qpath(scratch.path("alias.cpp")), diags);
    ASSERT_EQ(real_tab->view()->diagnostics().size(), 1u);
    EXPECT_EQ(real_tab->view()->diagnostics()[0].column, 4u);
    EXPECT_TRUE(other_tab->view()->diagnostics().empty());

    emit window->lsp().lsp_manager()->diagnosticsReady(qpath(scratch.path() / "sub" / ".." / "main.cpp"), {});
    EXPECT_TRUE(real_tab->view()->diagnostics().empty()) << "dot parts resolve to the same file";

    emit window->lsp().lsp_manager()->diagnosticsReady(qpath(scratch.path("unopened.cpp")), diags);
    EXPECT_TRUE(real_tab->view()->diagnostics().empty());
    EXPECT_TRUE(other_tab->view()->diagnostics().empty());
}

TEST_F(MainWindowTest, ARuleFileErrorShowsOnceInTheReporterWindow) {
    auto first = make_window(MainWindow::Folders::Empty);
    auto second = make_window(MainWindow::Folders::Empty);
    first->show();
    second->show();
    QApplication::setActiveWindow(second.get());
    ASSERT_EQ(MainWindow::reporter_window(), second.get());

    emit zun_app::SearchRuleFiles::instance().readFailed({QStringLiteral("file-sets.json"), 0, QStringLiteral("not JSON")});
    EXPECT_EQ(second->statusBar()->currentMessage(),
              QString::fromUtf8("Search rules could not be read: file-sets.json — not JSON"));
    EXPECT_EQ(first->statusBar()->currentMessage(), QStringLiteral("Ready"));

    ASSERT_TRUE(second->close());
    QApplication::setActiveWindow(second.get());
    EXPECT_EQ(MainWindow::reporter_window(), first.get()) << "a closing window never reports";
    emit zun_app::SearchRuleFiles::instance().readFailed(
        {QStringLiteral("search-excludes.gitignore"), 12, QStringLiteral("bad")});
    EXPECT_EQ(first->statusBar()->currentMessage(),
              QStringLiteral("Search rules could not be read: search-excludes.gitignore:12"));
}

TEST_F(MainWindowTest, TheUpdatePillShowsOnlyAReadyUpdate) {
    using zun_app::updates::State;
    auto window = make_window();
    zun_test::UpdateReleaseFixture feed;
    zun_test::UpdateReleaseFixture::Release release;
    release.version = QStringLiteral("1.5.0-") + QString(200, QLatin1Char('x'));
    QToolButton* pill = window->updates().update_pill();
    zun_test::UpdateReleaseFixture::Release same;
    same.version = QStringLiteral("1.4.3");
    for (const State state : {State::Available, State::Failed, State::UpToDate}) {
        ASSERT_TRUE(feed.reach(state, state == State::UpToDate ? same : release));
        window->updates().refresh_update_pill();
        EXPECT_TRUE(pill->isHidden()) << int(state);
    }
    ASSERT_TRUE(feed.reach(State::ReadyToInstall, release));
    window->updates().refresh_update_pill();
    EXPECT_FALSE(pill->isHidden());
    EXPECT_EQ(pill->toolTip(), QStringLiteral("Update %1 ready").arg(release.version));
    EXPECT_TRUE(pill->text().endsWith(QChar(0x2026)));
    EXPECT_LE(pill->fontMetrics().horizontalAdvance(pill->text()), 220);

    zun_app::updates::UpdateService::instance().enter_installing();
    window->updates().refresh_update_pill();
    EXPECT_TRUE(pill->isHidden());
    zun_test::UpdateReleaseFixture::reset_service();
}

TEST_F(MainWindowTest, NamesFromOutsideAreShownAsPlainText) {
    const auto path = scratch.write("<b>R&D &lt;i&gt;.txt", "x");
    auto window = make_window();
    window->open_ways().open_path(qpath(path));
    ASSERT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("<b>R&D &lt;i&gt;.txt"));
    QTextDocument shown;
    shown.setHtml(window->tabs()->tabToolTip(0));
    EXPECT_EQ(shown.toPlainText(), qpath(path));
    EXPECT_EQ(zun_app::plain_tool_tip(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST_F(MainWindowTest, TheQuarantineBannerGoesWhenATabShowsItsFile) {
    const auto crashed = scratch.write("сбой.txt", "x\n");
    auto window = make_window(MainWindow::Folders::Empty);
    zun_app::QuarantineBanner* banner = window->notices().quarantine_banner();
    window->notices().show_quarantine_notice(qpath(crashed));
    ASSERT_TRUE(banner->showing());
    window->open_ways().on_action_new();
    EXPECT_TRUE(banner->showing()) << "an untitled tab never retracts it";
    window->open_ways().open_path(qpath(crashed));
    EXPECT_FALSE(banner->showing()) << "the strip's change took the notice back";
}

TEST_F(MainWindowTest, TheDestructorDeletesTheTabsWhileTheRestOfTheWindowExists) {
    const auto path = scratch.write("a.txt", "a");
    auto window = make_window();
    window->open_ways().open_path(qpath(path));
    QPointer<zun_app::LspManager> lsp = window->lsp().lsp_manager();
    QPointer<zun_app::EditorStatusBar> status = window->status().editor_status_bar();
    QPointer<QWidget> tab = window->tabs()->widget(0);
    bool rest_alive_when_tabs_went = false;
    QObject::connect(window->tabs(), &QObject::destroyed, [&] {
        rest_alive_when_tabs_went = !lsp.isNull() && !status.isNull() && !tab.isNull();
    });
    window.reset();
    EXPECT_TRUE(rest_alive_when_tabs_went);
    EXPECT_TRUE(tab.isNull());
}

QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

TEST_F(MainWindowTest, WithoutProjectsOnlyTheProjectlessItemsAreEnabled) {
    auto window = make_window();
    auto* menu = window->findChild<QMenu*>(QStringLiteral("menuProject"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_EQ(window->projects().menu_project(), QString());
    // New and Open need no open project.
    for (const char* text : {"&New Project…", "&Open Project…"}) {
        ASSERT_NE(action_named(menu, text), nullptr) << text;
        EXPECT_TRUE(action_named(menu, text)->isEnabled()) << text;
    }
    for (const char* text : {"&Recent Projects", "&Close Project", "Close O&ther Projects", "Close &All Projects",
                             "Rena&me Project…", "Re&build Content Index"}) {
        ASSERT_NE(action_named(menu, text), nullptr) << text;
        EXPECT_FALSE(action_named(menu, text)->isEnabled()) << text;
    }
    zun_app::RecentFiles::projects().push(QStringLiteral("/home/ana/game/.zun/.zunproject"));
    emit menu->aboutToShow();
    EXPECT_TRUE(action_named(menu, "&Recent Projects")->isEnabled());
    zun_app::RecentFiles::projects().clear();
}

TEST_F(MainWindowTest, OpenRecentListsThePathsAsTheyAre) {
    auto window = make_window();
    QMenu* recent = window->menus().open_recent_menu();
    zun_app::RecentFiles::instance().clear();
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), QStringLiteral("No recent files"));
    EXPECT_FALSE(recent->actions()[0]->isEnabled());

    const auto path = scratch.write("R&D отчёт.txt", "x");
    zun_app::RecentFiles::instance().push(qpath(path));
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 3);
    auto* row_action = qobject_cast<QWidgetAction*>(recent->actions()[0]);
    ASSERT_NE(row_action, nullptr);
    auto* row = qobject_cast<zun_app::RecentMenuItem*>(row_action->defaultWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->path(), qpath(path));
    EXPECT_EQ(row->title(), QString::fromUtf8("R&D отчёт.txt"));
    EXPECT_TRUE(recent->actions()[1]->isSeparator());
    emit row->triggered();
    ASSERT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->tabs()->tabText(0), QString::fromUtf8("R&D отчёт.txt"));
    zun_app::RecentFiles::instance().clear();
}

TEST_F(MainWindowTest, ANewWindowStartsWithoutFoldersAndGoesWhenClosed) {
    QSettings().setValue("workspace/folders", QStringList{qpath(scratch.path())});
    auto window = make_window();
    const auto windows = [] {
        QList<MainWindow*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<MainWindow*>(widget)) found.append(main);
        }
        return found;
    };
    const QList<MainWindow*> before = windows();
    window->on_action_new_window();
    QList<MainWindow*> after = windows();
    ASSERT_EQ(after.size(), before.size() + 1);
    MainWindow* added = nullptr;
    for (MainWindow* candidate : after) {
        if (!before.contains(candidate)) added = candidate;
    }
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->side_panel().folders_panel()->roots().isEmpty());
    QPointer<MainWindow> watch(added);
    EXPECT_TRUE(added->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(MainWindowTest, TheProcessWideMembersAreOneAndStaySet) {
    EXPECT_EQ(&zun_app::plugin_manager(), &zun_app::plugin_manager());
    zun_app::PluginsBinding::refresh_document_set();
    EXPECT_TRUE(zun_app::PluginsBinding::document_set_ready());
}

}  // namespace
