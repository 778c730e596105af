#include "app/shell/menus/window_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/help/file_associations/file_associations_dialog.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/help/window/help_window.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/services/content_index_service.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/roads/open_ways.h"
#include "app/sessions/roads/pdf_export.h"
#include "app/sessions/roads/save_road.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/lsp/lsp_binding.h"
#include "app/shell/menus/about_box.h"
#include "app/shell/menus/appearance_menu.h"
#include "app/shell/menus/encoding_menus.h"
#include "app/shell/menus/recent_menus.h"
#include "app/shell/palette/command_palette.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/side_panel/side_panel.h"
#include "app/updates/service/update_service.h"

namespace zun_app {

namespace {

// Runs `command` on the current tab, when it is a document tab.
std::function<void()> on_tab(TabHost& tabs, void (DocumentTab::*command)()) {
    return [&tabs, command] {
        if (DocumentTab* tab = tabs.current_tab()) (tab->*command)();
    };
}

// Runs `command` on the current text tab, when there is one.
template <class Command>
std::function<void()> on_editor(TabHost& tabs, Command command) {
    return [&tabs, command] {
        if (EditorWidget* editor = tabs.current_editor()) command(*editor);
    };
}

QList<QKeySequence> keys(QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); }
QList<QKeySequence> key(const QKeySequence& sequence) { return {sequence}; }

}  // namespace

WindowMenus::WindowMenus(const Parts& parts, QObject* parent)
    : QObject(parent),
      parts_(parts),
      encoding_(std::make_unique<EncodingMenus>(parts.tabs, parts.road)),
      recent_(std::make_unique<RecentMenus>(parts.ways, parts.projects)),
      appearance_(std::make_unique<AppearanceMenu>(parts.window)) {}

WindowMenus::~WindowMenus() = default;

void WindowMenus::build_menus() {
    build_file_menu();
    build_edit_menu();
    build_view_menu();
    build_help_menu();
}

QMenu* WindowMenus::encoding_menu() const { return encoding_->encoding_menu(); }
QMenu* WindowMenus::open_recent_menu() const { return recent_->open_recent_menu(); }
QMenu* WindowMenus::appearance_menu() const { return appearance_->appearance_menu(); }
QAction* WindowMenus::source_control_action() const { return commands_.action(QStringLiteral("sourceControl")); }

// File ---------------------------------------------------------------------------------------

void WindowMenus::build_file_menu() {
    QMenu* file = parts_.window.menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    commands_.add_rows(file, {
        {"new", tr("&New"), keys(QKeySequence::New), [this] { parts_.ways.on_action_new(); }},
        {"openFile", tr("&Open File..."), keys(QKeySequence::Open), [this] { parts_.ways.on_action_open_file(); }},
        {"openFolder", tr("Open &Folder..."), {}, [this] { parts_.projects.on_action_open_folder(); }},
        CommandRow::at([this](QMenu* menu) { recent_->build_files_menu(menu); }),
        CommandRow::at([this](QMenu* menu) {
            QMenu* project = menu->addMenu(tr("&Project"));
            project->setObjectName(QStringLiteral("menuProject"));
            build_project_menu(project);
        }),
        CommandRow::separator(),
        {"save", tr("&Save"), keys(QKeySequence::Save), [this] { parts_.save.on_action_save(); }},
        {"saveAs", tr("Save &As..."), keys_or(QKeySequence::SaveAs, "Ctrl+Shift+S"), [this] { parts_.save.on_action_save_as(); }},
        CommandRow::separator(),
        {"exportPdf", tr("Export to PDF…"), {}, [this] { parts_.save.on_action_export_pdf(); },
         [this] { return export_pdf_enabled(); }},
        CommandRow::separator(),
        {"fileAssociations", tr("File Associations…"), {}, [this] { open_file_associations_dialog(); }},
        CommandRow::separator(),
        {"newWindow", tr("&New Window"), key(QKeySequence(QStringLiteral("Ctrl+Shift+N"))), parts_.new_window},
        CommandRow::separator(),
    }, this);
    // Exit runs on the application object, not on the window.
    commands_.add(file, {"exit", tr("E&xit"), keys_or(QKeySequence::Quit, "Ctrl+Q"), [] { QCoreApplication::quit(); }},
                  QCoreApplication::instance());
}

void WindowMenus::build_project_menu(QMenu* menu) {
    WindowProjects& projects = parts_.projects;
    // Every command on an open project does nothing without the menu's
    // project (two open, none current).
    const auto has_target = [&projects] { return !projects.menu_project().isEmpty(); };
    commands_.add_rows(menu, {
        {"newProject", tr("&New Project…"), {}, [&projects] { projects.on_action_new_project(); }},
        {"openProject", tr("&Open Project…"), {}, [&projects] { projects.on_action_open_project(); }},
        CommandRow::at([this](QMenu* project) { recent_->build_projects_menu(project); }),
        CommandRow::separator(),
        {"closeProject", tr("&Close Project"), {}, [&projects] {
             const QString target = projects.menu_project();
             if (!target.isEmpty()) projects.close_project(target);
         },
         has_target},
        {"closeOtherProjects", tr("Close O&ther Projects"), {}, [&projects] {
             const QString target = projects.menu_project();
             if (!target.isEmpty()) projects.close_projects_except(target);
         },
         [&projects, has_target] { return has_target() && projects.open_projects().size() >= 2; }},
        {"closeAllProjects", tr("Close &All Projects"), {}, [&projects] {
             if (!projects.menu_project().isEmpty()) projects.close_projects_except(QString());
         },
         has_target},
        {"renameProject", tr("Rena&me Project…"), {}, [&projects] {
             const QString target = projects.menu_project();
             if (!target.isEmpty()) projects.rename_project(target);
         },
         has_target},
        CommandRow::separator(),
        {"rebuildContentIndex", tr("Re&build Content Index"), {}, [&projects] {
             const QString target = projects.menu_project();
             if (!target.isEmpty()) ContentIndexService::instance().rebuild_project(target);
         },
         has_target},
    }, this);

    QMenu* recent_projects = recent_->recent_projects_menu();
    const auto has_recent_projects = [] { return !RecentFiles::projects().items().isEmpty(); };
    connect(menu, &QMenu::aboutToShow, this, [this, menu, recent_projects, has_recent_projects] {
        recent_projects->setEnabled(has_recent_projects());
        commands_.apply_rules(menu);
    });

    auto* group = new QMenu(&parts_.window);
    group->setObjectName(QStringLiteral("menuProjectsGroup"));
    group->addAction(commands_.action(QStringLiteral("newProject")));
    group->addAction(commands_.action(QStringLiteral("openProject")));
    group->addMenu(recent_projects);
    connect(group, &QMenu::aboutToShow, this,
            [recent_projects, has_recent_projects] { recent_projects->setEnabled(has_recent_projects()); });
    if (ProjectTreePanel* folders = parts_.side_panel.folders_panel()) folders->set_project_menu(group);
}

// Edit ---------------------------------------------------------------------------------------

void WindowMenus::build_edit_menu() {
    QMenu* edit = parts_.window.menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    TabHost& tabs = parts_.tabs;
    // Off with no document, and while the current text tab has a block edit
    // open inside its preview.
    const auto undo_enabled = [&tabs] {
        if (tabs.current_tab() == nullptr) return false;
        EditorWidget* editor = tabs.current_editor();
        return editor == nullptr || !editor->block_editor_open();
    };
    commands_.add_rows(edit, {
        {"undo", tr("&Undo"), keys(QKeySequence::Undo), on_tab(tabs, &DocumentTab::undo), undo_enabled},
        {"redo", tr("&Redo"), keys(QKeySequence::Redo), on_tab(tabs, &DocumentTab::redo), undo_enabled},
        CommandRow::separator(),
        {"cut", tr("Cu&t"), keys(QKeySequence::Cut), on_tab(tabs, &DocumentTab::cut)},
        {"copy", tr("&Copy"), keys(QKeySequence::Copy), on_tab(tabs, &DocumentTab::copy)},
        {"paste", tr("&Paste"), keys(QKeySequence::Paste), on_tab(tabs, &DocumentTab::paste)},
        CommandRow::separator(),
        {"selectAll", tr("Select &All"), keys(QKeySequence::SelectAll), on_tab(tabs, &DocumentTab::select_all)},
        CommandRow::separator(),
        {"find", tr("&Find..."), keys(QKeySequence::Find), on_tab(tabs, &DocumentTab::show_find)},
        {"findNext", tr("Find &Next"), {}, on_editor(tabs, [](EditorWidget& editor) { editor.find_next(); })},
        {"findPrev", tr("Find Pre&vious"), {}, on_editor(tabs, [](EditorWidget& editor) { editor.find_prev(); })},
        {"nextOccurrence", tr("Next &Occurrence"), key(QKeySequence(Qt::Key_F8)),
         on_editor(tabs, [](EditorWidget& editor) { editor.next_word_occurrence(); })},
        {"prevOccurrence", tr("Previous O&ccurrence"), key(QKeySequence(Qt::SHIFT | Qt::Key_F8)),
         on_editor(tabs, [](EditorWidget& editor) { editor.prev_word_occurrence(); })},
        {"nextChange", tr("Go to Next Change"), key(QKeySequence(Qt::Key_F7)), [this] { on_action_next_change(); }},
        {"prevChange", tr("Go to Previous Change"), key(QKeySequence(Qt::SHIFT | Qt::Key_F7)),
         [this] { on_action_prev_change(); }},
        {"toggleFold", tr("Toggle &Fold"), key(QKeySequence(QStringLiteral("Ctrl+Shift+["))),
         on_editor(tabs, [](EditorWidget& editor) { editor.toggle_fold_at_caret(); })},
        {"goToMatchingBracket", tr("Go to &Matching Bracket"), key(QKeySequence(QStringLiteral("Ctrl+M"))),
         on_editor(tabs, [](EditorWidget& editor) { editor.goto_matching_bracket(); })},
        {"expandSelection", tr("&Expand Selection"), key(QKeySequence(QStringLiteral("Shift+Alt+Right"))),
         on_editor(tabs, [](EditorWidget& editor) { editor.expand_selection_semantic(); })},
        {"shrinkSelection", tr("Shrin&k Selection"), key(QKeySequence(QStringLiteral("Shift+Alt+Left"))),
         on_editor(tabs, [](EditorWidget& editor) { editor.shrink_selection_semantic(); })},
        {"selectLine", tr("Select &Line"), key(QKeySequence(QString::fromLatin1(EditorWidget::kSelectLineShortcut))),
         on_editor(tabs, [](EditorWidget& editor) { editor.select_line(); })},
        {"findInFiles", tr("Find in &Files..."), key(QKeySequence(QStringLiteral("Ctrl+Shift+F"))),
         [this] { parts_.side_panel.on_action_find_in_files(); }},
        {"replace", tr("&Replace..."), keys_with(QKeySequence::Replace, "Ctrl+H"), on_tab(tabs, &DocumentTab::show_replace)},
        {"goToLine", tr("Go to &Line…"), key(QKeySequence(QStringLiteral("Ctrl+G"))),
         on_editor(tabs, [](EditorWidget& editor) { editor.prompt_goto_line(); })},
    }, this);

    // Explicit keys win: a standard key that another item binds explicitly
    // (Ctrl+G, Ctrl+Shift+G on some desktops) is left out of Find Next and
    // Find Previous, and F3 / Shift+F3 appear once each.
    const QList<QKeySequence> explicit_keys = {commands_.action(QStringLiteral("goToLine"))->shortcut(),
                                               QKeySequence(QStringLiteral("Ctrl+Shift+G"))};
    const auto find_keys = [&](QKeySequence::StandardKey standard, const QKeySequence& own) {
        QList<QKeySequence> found;
        for (const QKeySequence& k : QKeySequence::keyBindings(standard)) {
            if (!explicit_keys.contains(k) && !found.contains(k)) found.append(k);
        }
        if (!found.contains(own)) found.append(own);
        return found;
    };
    commands_.action(QStringLiteral("findNext"))->setShortcuts(find_keys(QKeySequence::FindNext, QKeySequence(Qt::Key_F3)));
    commands_.action(QStringLiteral("findPrev"))
        ->setShortcuts(find_keys(QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)));

    encoding_->build(edit);
}

// View ---------------------------------------------------------------------------------------

void WindowMenus::build_view_menu() {
    QMenu* view = parts_.window.menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    SettingsStore& store = SettingsStore::instance();
    SidePanel& side = parts_.side_panel;

    commands_.add_rows(view, {
        {"toggleSideBar", tr("Toggle &Side Bar"), key(QKeySequence(QStringLiteral("Ctrl+B"))),
         [&side] { side.on_toggle_side_bar(); }},
        {"commandPalette", tr("Command &Palette…"), key(QKeySequence(QStringLiteral("Ctrl+Shift+P"))),
         [this] { on_action_command_palette(); }},
        {"openSettings", tr("Settings"), key(QKeySequence(Qt::CTRL | Qt::Key_Comma)), [&side] { side.open_settings(); }},
        {"sourceControl", tr("&Source Control"), key(QKeySequence(QStringLiteral("Ctrl+Shift+G"))),
         [&side] { side.toggle_source_control(); }, [this] { return source_control_available_; }},
        {"preview", tr("&Preview"), key(QKeySequence(QStringLiteral("Ctrl+Shift+M"))), [this] { on_action_toggle_preview(); },
         {}, true},
    }, this);
    update_preview_action();

    CommandRow lsp{"showLspDiagnostics", tr("Show LSP Diagnostics")};
    lsp.checkable = true;
    lsp.checked = store.value(QStringLiteral("settings/lsp/enabled")).toBool();
    lsp.toggled = [this](bool checked) { parts_.lsp.on_action_show_lsp_diagnostics(checked); };
    CommandRow ligatures{"ligatures", tr("Ligatures")};
    ligatures.checkable = true;
    ligatures.checked = store.value(QStringLiteral("settings/editor/ligatures")).toBool();
    ligatures.toggled = [](bool on) { SettingsStore::instance().setValue(QStringLiteral("settings/editor/ligatures"), on); };
    commands_.add_rows(view, {
        lsp,
        ligatures,
        {"refreshClangdConfig", tr("Refresh UE clangd Config"), {}, [this] { parts_.lsp.on_action_refresh_project_config(); }},
    }, this);

    QMenu* wrap = view->addMenu(tr("Wrap Indent"));
    auto* wrap_group = new QActionGroup(this);
    wrap_group->setExclusive(true);
    const QString current = store.value(QStringLiteral("settings/editor/wrapIndent")).toString();
    const std::pair<QString, QString> wraps[] = {
        {tr("None"), QStringLiteral("none")}, {tr("Same as Line"), QStringLiteral("same")}, {tr("Deep"), QStringLiteral("deep")}};
    for (const auto& [text, value] : wraps) {
        QAction* item = wrap->addAction(text, this, [value] {
            SettingsStore::instance().setValue(QStringLiteral("settings/editor/wrapIndent"), value);
        });
        item->setCheckable(true);
        item->setChecked(value == current);
        wrap_group->addAction(item);
    }

    appearance_->build(view);
}

// Help ---------------------------------------------------------------------------------------

void WindowMenus::build_help_menu() {
    QMenu* help_menu = parts_.window.menuBar()->addMenu(tr("&Help"));
    help_menu->setObjectName(QStringLiteral("menuHelp"));
    QList<CommandRow> rows = {
        {"openHelp", tr("Zun &Help"), key(QKeySequence(Qt::Key_F1)),
         [] { help::open_help(help::context_of(QApplication::focusWidget())); }},
        {"keyboardShortcuts", tr("&Keyboard Shortcuts"), {}, [] { help::open_help(help::kShortcutsLink); }},
        {"troubleshooting", tr("&Troubleshooting"), {}, [] { help::open_help(help::kTroubleshootingLink); }},
        CommandRow::separator(),
        {"about", tr("&About"), {}, [this] { on_action_about(); }},
    };
    if (updates::updates_supported()) {
        rows.append({"checkUpdates", tr("Check for &Updates…"), {}, parts_.check_updates});
    }
    commands_.add_rows(help_menu, rows, this);
}

// Commands and rules --------------------------------------------------------------------------

// Jumps to the next or previous changed hunk of the current text tab and
// says where it landed among them.
void WindowMenus::navigate_change(int direction) {
    EditorWidget* editor = parts_.tabs.current_editor();
    if (editor == nullptr) {
        parts_.tabs.show_status(tr("Change navigation is available in the text editor"), kChangeMessageMs);
        return;
    }
    ChangeNavResult result;
    if (direction >= 0) {
        editor->goto_next_change(result);
    } else {
        editor->goto_prev_change(result);
    }
    if (result.found) {
        parts_.tabs.show_status(tr("Change %1 of %2").arg(result.position).arg(result.count), kChangeMessageMs);
    } else {
        parts_.tabs.show_status(tr("No changes in the file"), kChangeMessageMs);
    }
}

// The palette lists the enabled items, so every rule is applied first.
void WindowMenus::on_action_command_palette() {
    if (parts_.palette == nullptr) return;
    commands_.apply_rules();
    parts_.palette->open_for(parts_.window.menuBar());
}

void WindowMenus::on_action_toggle_preview() {
    if (EditorWidget* editor = parts_.tabs.current_editor()) editor->toggle_preview();
    update_preview_action();
}

void WindowMenus::on_action_about() { AboutBox::show(&parts_.window); }

void WindowMenus::open_file_associations_dialog() {
    FileAssociationsDialog dialog(&parts_.window);
    dialog.exec();
}

void WindowMenus::update_preview_action() {
    QAction* preview = commands_.action(QStringLiteral("preview"));
    if (preview == nullptr) return;
    EditorWidget* editor = parts_.tabs.current_editor();
    if (editor == nullptr) {
        preview->setEnabled(false);
        preview->setChecked(false);
        return;
    }
    const bool html_ok = editor->is_html() && parts_.previews != nullptr && parts_.previews->html_provider != nullptr;
    // A command without a working road is off, never silently idle.
    preview->setEnabled(EditorWidget::kPreviewBuilt && (editor->is_markdown() || html_ok));
    preview->setChecked(editor->preview_active());
}

void WindowMenus::update_undo_actions() {
    commands_.apply_rule(QStringLiteral("undo"));
    commands_.apply_rule(QStringLiteral("redo"));
}

void WindowMenus::update_export_pdf_action() { commands_.apply_rule(QStringLiteral("exportPdf")); }

bool WindowMenus::export_pdf_enabled() const {
    QWidget* page = parts_.tabs.current_page();
    PdfExportState state;
    state.rich_tab = qobject_cast<RichEditorWidget*>(page) != nullptr;
    if (auto* editor = qobject_cast<EditorWidget*>(page)) {
        state.markdown_tab = editor->is_markdown();
        state.preview_active = editor->preview_active();
        state.block_edit_open = editor->block_editor_open();
        state.provider_prints = parts_.previews != nullptr && parts_.previews->markdown_provider != nullptr &&
                                parts_.previews->markdown_provider->supports_pdf_export();
    }
    return pdf_export_enabled(state);
}

void WindowMenus::set_source_control_available(bool available) {
    source_control_available_ = available;
    commands_.apply_rule(QStringLiteral("sourceControl"));
}

}  // namespace zun_app
