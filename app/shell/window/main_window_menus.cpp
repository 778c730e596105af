// The Edit, View and Help menus of a window, the commands they forward to the
// current tab, the Line Separators and Encoding items, the key filter of the
// two recent menus and the Appearance submenu. The File menu and its Project
// submenu are built in main_window_build.cpp.
//
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/encoding_display_name.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/help/window/help_window.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/shell/application/ui_language.h"
#include "app/shell/palette/command_palette.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/menu_text.h"

namespace zun_app {

namespace {

constexpr int kChangeMessageMs = 4000;

// `key` as the platform binds it, then `fallback` where the platform does not
// bind it already: each key once.
QList<QKeySequence> keys_with(QKeySequence::StandardKey key, const char* fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    const QKeySequence extra(QString::fromLatin1(fallback));
    if (!keys.contains(extra)) keys.append(extra);
    return keys;
}

}  // namespace

void MainWindow::build_edit_menu() {
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    const auto add = [&](const QString& text, auto slot, const QKeySequence& key = {},
                         const char* name = nullptr) {
        QAction* action = edit->addAction(text, this, slot);
        if (!key.isEmpty()) action->setShortcut(key);
        if (name != nullptr) action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    undo_action_ = add(tr("&Undo"), &MainWindow::on_action_undo);
    undo_action_->setShortcuts(QKeySequence::Undo);
    redo_action_ = add(tr("&Redo"), &MainWindow::on_action_redo);
    redo_action_->setShortcuts(QKeySequence::Redo);
    edit->addSeparator();
    add(tr("Cu&t"), &MainWindow::on_action_cut)->setShortcuts(QKeySequence::Cut);
    add(tr("&Copy"), &MainWindow::on_action_copy)->setShortcuts(QKeySequence::Copy);
    add(tr("&Paste"), &MainWindow::on_action_paste)->setShortcuts(QKeySequence::Paste);
    edit->addSeparator();
    add(tr("Select &All"), &MainWindow::on_action_select_all)->setShortcuts(QKeySequence::SelectAll);
    edit->addSeparator();
    add(tr("&Find..."), &MainWindow::on_action_find, {}, "find")->setShortcuts(QKeySequence::Find);
    QAction* find_next = add(tr("Find &Next"), &MainWindow::on_action_find_next, {}, "findNext");
    QAction* find_prev = add(tr("Find Pre&vious"), &MainWindow::on_action_find_prev, {}, "findPrev");
    add(tr("Next &Occurrence"), &MainWindow::on_action_next_occurrence, QKeySequence(Qt::Key_F8));
    add(tr("Previous O&ccurrence"), &MainWindow::on_action_prev_occurrence, QKeySequence(Qt::SHIFT | Qt::Key_F8));
    add(tr("Go to Next Change"), &MainWindow::on_action_next_change, QKeySequence(Qt::Key_F7), "nextChange");
    add(tr("Go to Previous Change"), &MainWindow::on_action_prev_change, QKeySequence(Qt::SHIFT | Qt::Key_F7),
        "prevChange");
    add(tr("Toggle &Fold"), &MainWindow::on_action_toggle_fold, QKeySequence(QStringLiteral("Ctrl+Shift+[")));
    add(tr("Go to &Matching Bracket"), &MainWindow::on_action_goto_matching_bracket,
        QKeySequence(QStringLiteral("Ctrl+M")), "goToMatchingBracket");
    add(tr("&Expand Selection"), &MainWindow::on_action_expand_selection,
        QKeySequence(QStringLiteral("Shift+Alt+Right")), "expandSelection");
    add(tr("Shrin&k Selection"), &MainWindow::on_action_shrink_selection,
        QKeySequence(QStringLiteral("Shift+Alt+Left")), "shrinkSelection");
    add(tr("Select &Line"), &MainWindow::on_action_select_line,
        QKeySequence(QString::fromLatin1(EditorWidget::kSelectLineShortcut)), "selectLine");
    add(tr("Find in &Files..."), &MainWindow::on_action_find_in_files, QKeySequence(QStringLiteral("Ctrl+Shift+F")),
        "findInFiles");
    QAction* replace = add(tr("&Replace..."), &MainWindow::on_action_replace, {}, "replace");
    replace->setShortcuts(keys_with(QKeySequence::Replace, "Ctrl+H"));
    QAction* goto_line =
        add(tr("Go to &Line…"), &MainWindow::on_action_goto_line, QKeySequence(QStringLiteral("Ctrl+G")), "goToLine");

    // Explicit keys win: a standard key that another item binds explicitly
    // (Ctrl+G, Ctrl+Shift+G on some desktops) is left out of Find Next and
    // Find Previous, and F3 / Shift+F3 appear once each.
    const QList<QKeySequence> explicit_keys = {goto_line->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+G"))};
    const auto find_keys = [&](QKeySequence::StandardKey key, const QKeySequence& own) {
        QList<QKeySequence> keys;
        for (const QKeySequence& k : QKeySequence::keyBindings(key)) {
            if (!explicit_keys.contains(k) && !keys.contains(k)) keys.append(k);
        }
        if (!keys.contains(own)) keys.append(own);
        return keys;
    };
    find_next->setShortcuts(find_keys(QKeySequence::FindNext, QKeySequence(Qt::Key_F3)));
    find_prev->setShortcuts(find_keys(QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)));

    QMenu* eol = edit->addMenu(tr("Line Separators"));
    eol_group_ = new QActionGroup(this);
    eol_group_->setExclusive(true);
    const auto add_eol = [&](const QString& text, editor::EolKind kind) {
        QAction* action = eol->addAction(text, this, [this, kind] { on_action_set_eol(kind); });
        action->setCheckable(true);
        eol_group_->addAction(action);
        return action;
    };
    eol_windows_ = add_eol(tr("Windows (CRLF)"), editor::EolKind::Crlf);
    eol_unix_ = add_eol(tr("Unix (LF)"), editor::EolKind::Lf);
    eol_mac_ = add_eol(tr("Mac (CR)"), editor::EolKind::Cr);

    encoding_menu_ = edit->addMenu(tr("Encod&ing"));
    encoding_menu_->setObjectName(QStringLiteral("encodingMenu"));
    encoding_group_ = new QActionGroup(this);
    encoding_group_->setExclusive(true);
    for (const editor::encoding::TextEncoding encoding : editor::encoding::kAllEncodings) {
        QAction* action = encoding_menu_->addAction(encoding_display_name(encoding), this,
                                                    [this, encoding] { on_action_convert_encoding(encoding); });
        action->setCheckable(true);
        encoding_group_->addAction(action);
        encoding_actions_.append(action);
    }
    encoding_menu_->addSeparator();
    reopen_encoding_menu_ = encoding_menu_->addMenu(tr("&Reopen with Encoding"));
    for (const editor::encoding::TextEncoding encoding : editor::encoding::kAllEncodings) {
        reopen_encoding_menu_->addAction(encoding_display_name(encoding), this,
                                         [this, encoding] { on_action_reopen_with_encoding(encoding); });
    }
    connect(encoding_menu_, &QMenu::aboutToShow, this, &MainWindow::update_encoding_menu);
    update_line_separators_menu();
    update_encoding_menu();
}

void MainWindow::build_view_menu() {
    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    SettingsStore& store = SettingsStore::instance();

    QAction* action = view->addAction(tr("Toggle &Side Bar"), this, &MainWindow::on_toggle_side_bar);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    action = view->addAction(tr("Command &Palette…"), this, &MainWindow::on_action_command_palette);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    action->setObjectName(QStringLiteral("commandPalette"));
    action = view->addAction(tr("Settings"), this, &MainWindow::open_settings);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    action->setObjectName(QStringLiteral("openSettings"));
    source_control_action_ = view->addAction(tr("&Source Control"), this, [this] {
        if (active_panel_ == QLatin1String("git")) {
            collapse_panel();
        } else {
            show_panel(QStringLiteral("git"));
        }
    });
    source_control_action_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    source_control_action_->setEnabled(false);
    sync_vcs_nav();
    preview_action_ = view->addAction(tr("&Preview"), this, &MainWindow::on_action_toggle_preview);
    preview_action_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    preview_action_->setCheckable(true);
    preview_action_->setEnabled(false);

    lsp_diagnostics_action_ = view->addAction(tr("Show LSP Diagnostics"));
    lsp_diagnostics_action_->setCheckable(true);
    lsp_diagnostics_action_->setChecked(store.value(QStringLiteral("settings/lsp/enabled")).toBool());
    connect(lsp_diagnostics_action_, &QAction::toggled, this, &MainWindow::on_action_show_lsp_diagnostics);
    action = view->addAction(tr("Ligatures"));
    action->setCheckable(true);
    action->setChecked(store.value(QStringLiteral("settings/editor/ligatures")).toBool());
    connect(action, &QAction::toggled, this,
            [](bool on) { SettingsStore::instance().setValue(QStringLiteral("settings/editor/ligatures"), on); });
    action = view->addAction(tr("Refresh UE clangd Config"));
    connect(action, &QAction::triggered, this, &MainWindow::on_action_refresh_project_config);

    QMenu* wrap = view->addMenu(tr("Wrap Indent"));
    wrap_indent_group_ = new QActionGroup(this);
    wrap_indent_group_->setExclusive(true);
    const QString current = store.value(QStringLiteral("settings/editor/wrapIndent")).toString();
    const std::pair<QString, QString> wraps[] = {
        {tr("None"), QStringLiteral("none")}, {tr("Same as Line"), QStringLiteral("same")}, {tr("Deep"), QStringLiteral("deep")}};
    for (const auto& [text, value] : wraps) {
        QAction* item = wrap->addAction(text, this, [value] {
            SettingsStore::instance().setValue(QStringLiteral("settings/editor/wrapIndent"), value);
        });
        item->setCheckable(true);
        item->setChecked(value == current);
        wrap_indent_group_->addAction(item);
    }

    appearance_menu_ = view->addMenu(tr("&Appearance"));
    rebuild_appearance_menu();
    ThemeManager& themes = ThemeManager::instance();
    connect(&themes, &ThemeManager::themeChanged, this, [this] {
        QMetaObject::invokeMethod(this, &MainWindow::rebuild_appearance_menu, Qt::QueuedConnection);
        update();
    });
    connect(&themes, &ThemeManager::themesChanged, this, &MainWindow::rebuild_appearance_menu, Qt::QueuedConnection);
}

void MainWindow::build_help_menu() {
    QMenu* help_menu = menuBar()->addMenu(tr("&Help"));
    help_menu->setObjectName(QStringLiteral("menuHelp"));
    QAction* action = help_menu->addAction(tr("Zun &Help"), this,
                                           [] { help::open_help(help::context_of(QApplication::focusWidget())); });
    action->setShortcut(QKeySequence(Qt::Key_F1));
    action->setObjectName(QStringLiteral("openHelp"));
    help_menu->addAction(tr("&Keyboard Shortcuts"), this, [] { help::open_help(help::kShortcutsLink); });
    help_menu->addAction(tr("&Troubleshooting"), this, [] { help::open_help(help::kTroubleshootingLink); });
    help_menu->addSeparator();
    help_menu->addAction(tr("&About"), this, &MainWindow::on_action_about);
    if (updates::updates_supported()) {
        help_menu->addAction(tr("Check for &Updates…"), this, &MainWindow::on_action_check_updates);
    }
}

// Forwarders -----------------------------------------------------------------------

void MainWindow::on_action_undo() {
    if (DocumentTab* tab = current_tab()) tab->undo();
}
void MainWindow::on_action_redo() {
    if (DocumentTab* tab = current_tab()) tab->redo();
}
void MainWindow::on_action_cut() {
    if (DocumentTab* tab = current_tab()) tab->cut();
}
void MainWindow::on_action_copy() {
    if (DocumentTab* tab = current_tab()) tab->copy();
}
void MainWindow::on_action_paste() {
    if (DocumentTab* tab = current_tab()) tab->paste();
}
void MainWindow::on_action_select_all() {
    if (DocumentTab* tab = current_tab()) tab->select_all();
}
void MainWindow::on_action_find() {
    if (DocumentTab* tab = current_tab()) tab->show_find();
}
void MainWindow::on_action_replace() {
    if (DocumentTab* tab = current_tab()) tab->show_replace();
}
void MainWindow::on_action_find_next() {
    if (EditorWidget* editor = current_editor()) editor->find_next();
}
void MainWindow::on_action_find_prev() {
    if (EditorWidget* editor = current_editor()) editor->find_prev();
}
void MainWindow::on_action_next_occurrence() {
    if (EditorWidget* editor = current_editor()) editor->next_word_occurrence();
}
void MainWindow::on_action_prev_occurrence() {
    if (EditorWidget* editor = current_editor()) editor->prev_word_occurrence();
}
void MainWindow::on_action_toggle_fold() {
    if (EditorWidget* editor = current_editor()) editor->toggle_fold_at_caret();
}
void MainWindow::on_action_goto_matching_bracket() {
    if (EditorWidget* editor = current_editor()) editor->goto_matching_bracket();
}
void MainWindow::on_action_expand_selection() {
    if (EditorWidget* editor = current_editor()) editor->expand_selection_semantic();
}
void MainWindow::on_action_shrink_selection() {
    if (EditorWidget* editor = current_editor()) editor->shrink_selection_semantic();
}
void MainWindow::on_action_select_line() {
    if (EditorWidget* editor = current_editor()) editor->select_line();
}
void MainWindow::on_action_goto_line() {
    if (EditorWidget* editor = current_editor()) editor->prompt_goto_line();
}
void MainWindow::on_action_next_change() { navigate_change(1); }
void MainWindow::on_action_prev_change() { navigate_change(-1); }

// The editor's change navigation reports only whether it moved; the position
// among the changes comes with the source-control gutter.
void MainWindow::navigate_change(int direction) {
    EditorWidget* editor = current_editor();
    if (editor == nullptr) {
        statusBar()->showMessage(tr("Change navigation is available in the text editor"), kChangeMessageMs);
        return;
    }
    if (!editor->goto_next_change(direction)) {
        statusBar()->showMessage(tr("No changes in the file"), kChangeMessageMs);
    }
}

void MainWindow::on_action_find_in_files() {
    if (find_in_files_ != nullptr) show_panel(QStringLiteral("search"));
}

void MainWindow::on_action_command_palette() {
    if (palette_ != nullptr) palette_->open_for(menuBar());
}

void MainWindow::on_action_toggle_preview() {
    if (EditorWidget* editor = current_editor()) editor->toggle_preview();
    update_preview_action();
}

void MainWindow::open_file_associations_dialog() {
    // Stand-in: the file-associations dialog comes with the settings screen.
}

// Rules ------------------------------------------------------------------------------

void MainWindow::update_preview_action() {
    if (preview_action_ == nullptr) return;
    EditorWidget* editor = current_editor();
    if (editor == nullptr) {
        preview_action_->setEnabled(false);
        preview_action_->setChecked(false);
        return;
    }
    const bool html_ok = editor->is_html() && previews_ != nullptr && previews_->html_provider != nullptr;
    preview_action_->setEnabled(editor->is_markdown() || html_ok);
    preview_action_->setChecked(editor->preview_active());
}

// Off while the current text tab has a block edit open inside its preview.
void MainWindow::update_undo_actions() {
    if (undo_action_ == nullptr || redo_action_ == nullptr) return;
    EditorWidget* editor = current_editor();
    const bool enabled = editor == nullptr || !editor->block_editor_open();
    undo_action_->setEnabled(enabled);
    redo_action_->setEnabled(enabled);
}

// Recent menus -------------------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool files = watched == open_recent_menu_;
    const bool projects = watched == recent_projects_menu_;
    if ((!files && !projects) || event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key < Qt::Key_1 || key > Qt::Key_9) return QMainWindow::eventFilter(watched, event);
    const QStringList items = files ? RecentFiles::instance().items() : RecentFiles::projects().items();
    const int n = key - Qt::Key_1;
    if (n >= items.size()) return QMainWindow::eventFilter(watched, event);
    const QString path = items.at(n);
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (files) {
        open_recent(path);
    } else {
        open_project(path);
    }
    return true;
}

// Appearance ---------------------------------------------------------------------------------

void MainWindow::rebuild_appearance_menu() {
    if (appearance_menu_ == nullptr) return;
    ThemeManager& manager = ThemeManager::instance();
    appearance_menu_->clear();
    delete theme_group_;
    delete scheme_group_;
    theme_group_ = new QActionGroup(this);
    scheme_group_ = new QActionGroup(this);

    QString language = QStringLiteral("en");
    switch (active_ui_language()) {
        case settings::UiLanguage::Spanish: language = QStringLiteral("es"); break;
        case settings::UiLanguage::Russian: language = QStringLiteral("ru"); break;
        case settings::UiLanguage::English: break;
    }
    const std::vector<ThemeInfo> themes = manager.themes(language);
    for (const ThemeInfo& theme : themes) {
        QString label = literal_menu_text(theme.name);
        if (theme.id == QLatin1String("slate")) label = tr("Slate");
        if (theme.id == QLatin1String("graphite")) label = tr("Graphite");
        QAction* action = appearance_menu_->addAction(label);
        action->setCheckable(true);
        action->setData(theme.id);
        theme_group_->addAction(action);
        connect(action, &QAction::triggered, this, [id = theme.id] { ThemeManager::instance().setTheme(id); });
    }
    appearance_menu_->addSeparator();
    const QString current = manager.themeId();
    for (const ThemeInfo& theme : themes) {
        if (theme.id != current) continue;
        for (const ThemeSchemeInfo& scheme : theme.schemes) {
            QString label = literal_menu_text(scheme.name);
            if (scheme.id == QLatin1String("light")) label = tr("Light");
            if (scheme.id == QLatin1String("dark")) label = tr("Dark");
            QAction* action = appearance_menu_->addAction(label);
            action->setCheckable(true);
            action->setData(scheme.id);
            scheme_group_->addAction(action);
            connect(action, &QAction::triggered, this, [id = scheme.id] { ThemeManager::instance().setScheme(id); });
        }
        break;
    }
    resync_appearance_menu();
}

void MainWindow::resync_appearance_menu() {
    if (theme_group_ == nullptr || scheme_group_ == nullptr) return;
    ThemeManager& manager = ThemeManager::instance();
    theme_group_->setExclusive(false);
    scheme_group_->setExclusive(false);
    for (QAction* action : theme_group_->actions()) action->setChecked(action->data().toString() == manager.themeId());
    for (QAction* action : scheme_group_->actions()) {
        action->setChecked(action->data().toString() == manager.schemeId());
    }
    theme_group_->setExclusive(true);
    scheme_group_->setExclusive(true);
}

// Updates --------------------------------------------------------------------------------------

bool MainWindow::install_update() {
    if (install_in_progress_) return false;
    install_in_progress_ = true;
    bool started = false;
    if (save_or_discard_dirty_tabs_everywhere()) started = updates::UpdateService::instance().install_and_restart();
    install_in_progress_ = false;
    return started;
}

}  // namespace zun_app
