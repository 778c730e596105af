#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/help/help_context.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/themes/theme_document.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/activity_bar.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "editor/plugins/plugin_manager.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::EditorWidget;
using zun_app::MainWindow;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

QMenu* menu_named(QWidget* root, const char* name) { return root->findChild<QMenu*>(QString::fromLatin1(name)); }

// Every action of `menu` and its submenus.
void collect(QMenu* menu, QList<QAction*>& out) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            collect(action->menu(), out);
        } else if (!action->isSeparator()) {
            out.append(action);
        }
    }
}

QAction* action_texted(QMenu* menu, const QString& text) {
    QList<QAction*> all;
    collect(menu, all);
    for (QAction* action : all) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

class MainWindowMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_prompts_ = zun_app::WindowPrompts::current();
        zun_app::WindowPrompts::current().warn = [this](QWidget*, const QString&, const QString& text,
                                                        const QString&) { warnings.append(text); };
        zun_app::RecentFiles::instance().load();
        zun_app::RecentFiles::projects().load();
        previous_ = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previous_);
        zun_app::WindowPrompts::current() = saved_prompts_;
    }

    EditorWidget* open(const std::string& name, const std::string& bytes) {
        window->open_road().open_file_in_tab(qpath(scratch.write(name, bytes)));
        return window->tab_host().current_editor();
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<MainWindow> window;
    QStringList warnings;

private:
    zun_app::WindowPrompts saved_prompts_;
    QString previous_;
};

TEST_F(MainWindowMenusTest, TheMenuBarHasItsMenusItemsAndShortcuts) {
    QStringList titles;
    for (QAction* action : window->menuBar()->actions()) titles << action->menu()->objectName() + "=" + action->text();
    EXPECT_EQ(titles, (QStringList{"menuFile=&File", "menuEdit=&Edit", "menuView=&View", "menuHelp=&Help"}));
    ASSERT_NE(menu_named(window.get(), "menuProject"), nullptr);
    ASSERT_NE(menu_named(window.get(), "encodingMenu"), nullptr);
    ASSERT_NE(menu_named(window.get(), "menuProjectsGroup"), nullptr);

    struct Row {
        const char* name;
        const char* text;
        const char* key;
    };
    const Row rows[] = {
        {"find", "&Find...", "Ctrl+F"},
        {"goToMatchingBracket", "Go to &Matching Bracket", "Ctrl+M"},
        {"expandSelection", "&Expand Selection", "Shift+Alt+Right"},
        {"shrinkSelection", "Shrin&k Selection", "Shift+Alt+Left"},
        {"selectLine", "Select &Line", "Ctrl+L"},
        {"findInFiles", "Find in &Files...", "Ctrl+Shift+F"},
        {"replace", "&Replace...", "Ctrl+H"},
        {"goToLine", "Go to &Line…", "Ctrl+G"},
        {"nextChange", "Go to Next Change", "F7"},
        {"prevChange", "Go to Previous Change", "Shift+F7"},
        {"commandPalette", "Command &Palette…", "Ctrl+Shift+P"},
        {"openSettings", "Settings", "Ctrl+,"},
        {"openHelp", "Zun &Help", "F1"},
    };
    for (const Row& row : rows) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(row.name));
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(row.text)) << row.name;
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(QString::fromLatin1(row.key)))) << row.name;
    }
    QMenu* file = menu_named(window.get(), "menuFile");
    EXPECT_TRUE(action_texted(file, "Save &As...")->shortcuts().contains(QKeySequence("Ctrl+Shift+S")));
    EXPECT_TRUE(action_texted(file, "E&xit")->shortcuts().contains(QKeySequence("Ctrl+Q")));
    EXPECT_FALSE(action_texted(file, "Export to PDF…")->isEnabled());
    QMenu* view = menu_named(window.get(), "menuView");
    EXPECT_FALSE(action_texted(view, "&Source Control")->isEnabled());
    EXPECT_FALSE(action_texted(view, "&Preview")->isEnabled());
    EXPECT_EQ(action_texted(menu_named(window.get(), "menuHelp"), "Check for &Updates…"), nullptr);
}

TEST_F(MainWindowMenusTest, NoKeyIsBoundTwiceAndTheFindKeysReachTheirOwnItems) {
    std::map<QString, QString> owner;
    for (QAction* top : window->menuBar()->actions()) {
        QList<QAction*> all;
        collect(top->menu(), all);
        for (QAction* action : all) {
            for (const QKeySequence& key : action->shortcuts()) {
                const QString k = key.toString();
                EXPECT_FALSE(owner.count(k)) << k.toStdString() << " on " << action->text().toStdString()
                                             << " and " << owner[k].toStdString();
                owner[k] = action->text();
            }
        }
    }
    EXPECT_EQ(owner["F3"], "Find &Next");
    EXPECT_EQ(owner["Shift+F3"], "Find Pre&vious");
    EXPECT_EQ(owner["Ctrl+G"], "Go to &Line…");
    EXPECT_EQ(owner["Ctrl+Shift+G"], "&Source Control");
}

// Pressed keys, as a user would: each find key reaches its own item, and
// Ctrl+F brings up the find bar of the current tab.
TEST_F(MainWindowMenusTest, PressedFindKeysReachTheirOwnItems) {
    EditorWidget* editor = open("keys.txt", "alpha βήτα alpha\n");
    ASSERT_NE(editor, nullptr);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    editor->setFocus();
    struct Row {
        const char* name;
        QKeyCombination key;
    };
    const Row rows[] = {
        {"findNext", Qt::Key_F3}, {"findPrev", Qt::SHIFT | Qt::Key_F3}, {"goToLine", Qt::CTRL | Qt::Key_G}};
    for (const Row& row : rows) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(row.name));
        ASSERT_NE(action, nullptr);
        QSignalSpy triggered(action, &QAction::triggered);
        // Go to Line asks for a line: answer by closing its dialog.
        QTimer::singleShot(0, window.get(), [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, row.key.key(), row.key.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1) << row.name;
        QApplication::processEvents();
    }
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(editor->find_bar(), nullptr);
    EXPECT_TRUE(editor->find_bar()->isVisible());
}

TEST_F(MainWindowMenusTest, ChangeNavigationTellsWhyItDidNotMove) {
    window->menus().on_action_next_change();
    EXPECT_EQ(window->statusBar()->currentMessage(), "Change navigation is available in the text editor");
    // The commands that act on a tab do nothing without one.
    for (const char* id : {"findNext", "selectLine", "undo", "cut", "goToLine", "toggleFold"}) {
        QAction* command = window->menus().commands().action(QString::fromLatin1(id));
        ASSERT_NE(command, nullptr) << id;
        command->trigger();
    }
    ASSERT_NE(open("notes.txt", "Привет, мир\n"), nullptr);
    window->menus().on_action_prev_change();
    EXPECT_EQ(window->statusBar()->currentMessage(), "No changes in the file");
}

TEST_F(MainWindowMenusTest, DigitKeysInTheOpenRecentMenuOpenThatEntry) {
    zun_app::RecentFiles& recent = zun_app::RecentFiles::instance();
    recent.clear();
    std::vector<std::filesystem::path> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) files.push_back(scratch.write(name, std::string("x ") + name));
    for (auto it = files.rbegin(); it != files.rend(); ++it) recent.push(qpath(*it));
    ASSERT_EQ(recent.items().size(), 3);
    QMenu* menu = window->menus().open_recent_menu();
    for (Qt::Key key : {Qt::Key_0, Qt::Key_4, Qt::Key_9}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar('0' + (key - Qt::Key_0))));
        QApplication::sendEvent(menu, &press);
    }
    EXPECT_EQ(window->tabs()->count(), 0);
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    EXPECT_TRUE(QApplication::sendEvent(menu, &three));
    ASSERT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->tab_host().current_editor()->current_path(), files[2]);
}

// A command is on only where it does something: Markdown always has a page
// (the plain preview without a provider), HTML only through its provider.
TEST_F(MainWindowMenusTest, PreviewIsOfferedForMarkdownAndNotForHtmlWithoutAProvider) {
    QAction* preview = action_texted(menu_named(window.get(), "menuView"), "&Preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+M"))));
    open("page.html", "<p>hi</p>\n");
    EXPECT_FALSE(preview->isEnabled());
    EditorWidget* editor = open("readme.md", "# Заголовок\n");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_FALSE(preview->isChecked());
    preview->trigger();
    EXPECT_TRUE(editor->preview_active()) << "an enabled Preview shows the preview";
    EXPECT_TRUE(preview->isChecked());
    preview->trigger();
    EXPECT_FALSE(editor->preview_active());
    EXPECT_FALSE(preview->isChecked());
}

TEST_F(MainWindowMenusTest, UndoAndRedoAreOffWithNoDocumentAndFollowTheTabs) {
    auto* undo = window->findChild<QAction*>(QStringLiteral("undo"));
    auto* redo = window->findChild<QAction*>(QStringLiteral("redo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    while (window->tab_host().tab_count() > 0) window->tab_host().close_tab_now(0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    ASSERT_NE(open("שלום.txt", "שלום עולם\r\n"), nullptr);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    window->tab_host().close_tab_now(0);
    ASSERT_EQ(window->tab_host().tab_count(), 0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(MainWindowMenusTest, ProjectFileCommandsAreOnWithoutAProject) {
    for (const char* name : {"newProject", "openProject"}) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        QMenu* file = menu_named(window.get(), "menuFile");
        emit file->aboutToShow();
        if (QMenu* project = menu_named(window.get(), "menuProject")) emit project->aboutToShow();
        EXPECT_TRUE(action->isEnabled()) << name;
    }
}

TEST_F(MainWindowMenusTest, LineSeparatorsConvertTheTabAndFollowIt) {
    EditorWidget* editor = open("crlf.txt", "один\r\nдва\r\n");
    ASSERT_NE(editor, nullptr);
    QMenu* edit = menu_named(window.get(), "menuEdit");
    EXPECT_TRUE(action_texted(edit, "Windows (CRLF)")->isChecked());
    action_texted(edit, "Unix (LF)")->trigger();
    EXPECT_EQ(editor->current_eol(), editor::EolKind::Lf);
    EXPECT_TRUE(action_texted(edit, "Unix (LF)")->isChecked());
    EXPECT_TRUE(editor->is_dirty());
    ASSERT_TRUE(window->save_road().on_action_save());
    EXPECT_EQ(read_all(scratch.path("crlf.txt")), "один\nдва\n");
}

TEST_F(MainWindowMenusTest, EncodingItemsConvertTheTabAndSaveInTheNewEncoding) {
    // "Привет" in windows-1251.
    const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2\n";
    window->open_road().open_file_in_tab(qpath(scratch.write("old.txt", cp1251)), false,
                             editor::encoding::TextEncoding::Windows1251);
    EditorWidget* editor = window->tab_host().current_editor();
    ASSERT_NE(editor, nullptr);
    QMenu* encoding = menu_named(window.get(), "encodingMenu");
    emit encoding->aboutToShow();
    const QList<QAction*> items = encoding->actions();
    EXPECT_TRUE(items[4]->isChecked());  // Windows-1251, in the order of all encodings
    items[0]->trigger();                  // UTF-8
    EXPECT_EQ(editor->current_encoding(), editor::encoding::TextEncoding::Utf8);
    EXPECT_TRUE(items[0]->isChecked());
    ASSERT_TRUE(window->save_road().on_action_save());
    EXPECT_EQ(read_all(scratch.path("old.txt")), "Привет\n");
}

TEST_F(MainWindowMenusTest, AppearanceListsTheThemesThenTheSchemesOfTheCurrentOne) {
    QMenu* menu = window->menus().appearance_menu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    QStringList checked;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->isChecked()) checked << action->data().toString();
    }
    EXPECT_EQ(texts, (QStringList{"Slate", "Graphite", "", "Light", "Dark"}));
    const zun_app::ThemeManager& themes = zun_app::ThemeManager::instance();
    EXPECT_EQ(checked, (QStringList{themes.themeId(), themes.schemeId()}));
}

bool item_enabled(const zun_app::ActivityBar& bar, const QString& id) {
    for (const zun_app::ActivityBar::Item& item : bar.items()) {
        if (item.id == id) return item.enabled;
    }
    return false;
}

QStringList appearance_texts(const MainWindow& window) {
    QStringList texts;
    for (QAction* action : window.menus().appearance_menu()->actions()) texts << action->text();
    return texts;
}

TEST_F(MainWindowMenusTest, PluginThemesJoinTheMenuWithTheirNamesAsTheyAreAndTheirSchemes) {
    zun_app::ThemeManager& themes = zun_app::ThemeManager::instance();
    zun_app::ThemeDocument salt;
    salt.id = QStringLiteral("salt-pepper");
    salt.name.text = QStringLiteral("Salt & Pepper");
    for (const char* id : {"dawn", "dusk"}) {
        zun_app::ThemeScheme scheme;
        scheme.id = QString::fromLatin1(id);
        scheme.name.text = QString::fromLatin1(id).replace(0, 1, QString::fromLatin1(id).left(1).toUpper());
        scheme.kind = scheme.id == "dawn" ? zun_app::ThemeMode::Light : zun_app::ThemeMode::Dark;
        salt.schemes.push_back(scheme);
    }
    themes.setPluginThemes({salt});
    QCoreApplication::processEvents();
    const QStringList listed = appearance_texts(*window);
    ASSERT_GE(listed.size(), 3);
    EXPECT_EQ(listed.mid(0, 3), (QStringList{"Slate", "Graphite", "Salt && Pepper"}));
    QAction* salt_item = window->menus().appearance_menu()->actions().at(2);
    EXPECT_EQ(salt_item->iconText(), "Salt & Pepper") << "no mnemonic is taken from the name";

    salt_item->trigger();
    EXPECT_EQ(themes.themeId(), "salt-pepper");
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance_texts(*window), (QStringList{"Slate", "Graphite", "Salt && Pepper", "", "Dawn", "Dusk"}));
    QStringList checked;
    for (QAction* action : window->menus().appearance_menu()->actions()) {
        if (action->isChecked()) checked << action->data().toString();
    }
    EXPECT_EQ(checked, (QStringList{"salt-pepper", themes.schemeId()}));
    themes.setTheme(QStringLiteral("slate"));
    themes.setPluginThemes({});
}

TEST_F(MainWindowMenusTest, TheViewItemsRunTheShellsOwnHandlers) {
    window->show();
    QMenu* view = menu_named(window.get(), "menuView");
    ASSERT_NE(view, nullptr);
    QAction* side_bar = action_texted(view, "Toggle &Side Bar");
    QAction* settings = nullptr;
    ASSERT_NE(side_bar, nullptr);
    EXPECT_EQ(window->side_panel().active_panel_id(), "files");
    side_bar->trigger();
    EXPECT_TRUE(window->side_panel().active_panel_id().isEmpty());
    EXPECT_FALSE(window->side_panel().side_stack()->isVisible());
    side_bar->trigger();
    EXPECT_EQ(window->side_panel().active_panel_id(), "files");
    EXPECT_TRUE(window->side_panel().side_stack()->isVisible());

    QAction* find_in_files = nullptr;
    QList<QAction*> all;
    for (QAction* menu : window->menuBar()->actions()) collect(menu->menu(), all);
    for (QAction* action : all) {
        if (action->objectName() == "findInFiles") find_in_files = action;
        if (action->objectName() == "openSettings") settings = action;
    }
    ASSERT_NE(find_in_files, nullptr);
    ASSERT_NE(settings, nullptr);
    find_in_files->trigger();
    EXPECT_EQ(window->side_panel().active_panel_id(), "search");
    settings->trigger();
    EXPECT_EQ(window->side_panel().main_stack()->currentWidget(), window->side_panel().settings_page());
    find_in_files->trigger();
    EXPECT_NE(window->side_panel().main_stack()->currentWidget(), window->side_panel().settings_page()) << "a panel command leaves the settings";

    // No version-control provider is loaded: the item and "git" stay off.
    ASSERT_NE(window->menus().source_control_action(), nullptr);
    EXPECT_FALSE(window->menus().source_control_action()->isEnabled());
    EXPECT_FALSE(item_enabled(*window->side_panel().activity_bar(), "git"));
}

TEST_F(MainWindowMenusTest, SourceControlFollowsTheVersionControlProvider) {
    window->show();
    editor::PluginManager& plugins = zun_app::plugin_manager();
    // The git provider of the tests, with git kept from any user configuration.
    ScratchDir git_home;
    ::setenv("HOME", git_home.path().c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    const editor::LoadedPlugin* provider = plugins.load_one(ZUN_FIXTURE_GIT_VCS_PLUGIN);
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(plugins.find_vcs_provider(), provider);
    window->source_control().sync_vcs_nav();
    QAction* item = window->menus().source_control_action();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item_enabled(*window->side_panel().activity_bar(), "git"));

    // With a file open its folder is the context: showing the panel asks
    // the worker thread, whose answer (a folder in no repository) replaces
    // the empty state.
    ASSERT_NE(open("tracked.txt", "tracked — отслеживается\n"), nullptr);
    zun_app::SourceControlPanel* panel = window->side_panel().source_control_panel();
    item->trigger();
    EXPECT_EQ(window->side_panel().active_panel_id(), "git");
    EXPECT_EQ(window->side_panel().side_stack()->currentWidget(), static_cast<QWidget*>(panel));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->empty_state_text() == "Not a git repository"; }, 30000))
        << panel->empty_state_text().toStdString();
    item->trigger();
    EXPECT_TRUE(window->side_panel().active_panel_id().isEmpty()) << "the item on a shown source-control panel collapses it";

    // A new window after the plug-ins were loaded starts with the item on.
    MainWindow later(nullptr, MainWindow::Folders::Empty);
    EXPECT_TRUE(later.menus().source_control_action()->isEnabled());

    item->trigger();
    ASSERT_EQ(window->side_panel().active_panel_id(), "git");
    plugins.set_enabled("org.zun.test.git_vcs", false);
    window->source_control().sync_vcs_nav();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item_enabled(*window->side_panel().activity_bar(), "git"));
    EXPECT_TRUE(window->side_panel().active_panel_id().isEmpty()) << "a shown source-control panel goes with its provider";
    window->source_control().refresh_source_control();
    EXPECT_EQ(panel->empty_state_text(), "No version control provider");
    plugins.set_enabled("org.zun.test.git_vcs", true);
}

TEST(HelpContextOf, TheNearestTwoPartTagUpTheChainWins) {
    QObject root;
    QObject middle(&root);
    QObject leaf(&middle);
    EXPECT_EQ(zun_app::help::context_of(nullptr), zun_app::help::HelpTarget{});
    EXPECT_EQ(zun_app::help::context_of(&leaf), zun_app::help::HelpTarget{});
    root.setProperty(zun_app::help::kContextProperty, QStringList{"10-basics/tabs", "close"});
    middle.setProperty(zun_app::help::kContextProperty, QStringList{"only-one"});
    EXPECT_EQ(zun_app::help::context_of(&leaf), (zun_app::help::HelpTarget{"10-basics/tabs", "close"}));
    zun_app::help::set_context(&leaf, {"20-search/find-replace", ""});
    EXPECT_EQ(zun_app::help::context_of(&leaf), (zun_app::help::HelpTarget{"20-search/find-replace", ""}));
}

// The About box closes on Return; its LGPL button reports a missing
// document by its file name.
TEST_F(MainWindowMenusTest, AboutClosesOnReturnAndNamesAMissingDocument) {
    QString informative;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        informative = box->informativeText();
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &ret);
    });
    window->menus().on_action_about();
    EXPECT_TRUE(informative.contains(QStringLiteral("/archive/qt/6.4/" QT_VERSION_STR "/single/")));
    EXPECT_TRUE(informative.contains(QStringLiteral("Qt toolkit " QT_VERSION_STR)));

    QString warning;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QString::fromUtf8("LGPL Compliance…")) {
                QTimer::singleShot(0, [&] {
                    auto* warn = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    ASSERT_NE(warn, nullptr);
                    warning = warn->windowTitle() + "|" + warn->text();
                    warn->accept();
                });
                button->click();
            }
        }
    });
    window->menus().on_action_about();
    EXPECT_TRUE(warning.startsWith("Document not found|LGPL-COMPLIANCE.txt is missing")) << warning.toStdString();
}

}  // namespace
