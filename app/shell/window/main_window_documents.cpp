// The roads that open, save and close documents in a window.
//
// Stand-in for the documents subsystem, text tabs only: every file opens in
// a text editor tab (no quarantine or binary gate, no open-attempt journal,
// no other tab kinds), the saved tab lists and recovery records are not
// kept, autosave never runs, and dropped local files and folders open like
// any other path. The
// documents issue replaces these members in place.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/project_file.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/restart/app_restart.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/plain_text.h"
#include "app/shell/window/window_paths.h"
#include "app/shell/window/window_prompts.h"

namespace zun_app {

namespace {

// Why `target` could not be written, when the tab did not say: the folder
// it goes to is missing or may not be written to.
QString save_failure_reason(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// Runs a save of `tab`; the last status message the tab gave meanwhile (the
// reason of a failure) goes to `reason`.
template <class Save>
bool save_noting_reason(DocumentTab* tab, QString* reason, Save save) {
    QMetaObject::Connection listen;
    if (auto* editor = qobject_cast<EditorWidget*>(tab)) {
        listen = QObject::connect(editor, &EditorWidget::statusMessage, [reason](const QString& text) { *reason = text; });
    }
    const bool saved = save();
    QObject::disconnect(listen);
    return saved;
}

}  // namespace

DocumentTab* MainWindow::current_tab() const {
    return tabs_ == nullptr ? nullptr : qobject_cast<DocumentTab*>(tabs_->currentWidget());
}

EditorWidget* MainWindow::current_editor() const {
    return tabs_ == nullptr ? nullptr : qobject_cast<EditorWidget*>(tabs_->currentWidget());
}

QString MainWindow::display_name(const DocumentTab* tab) const {
    if (tab == nullptr) return tr("[Untitled]");
    if (!tab->path_empty()) {
        const QString name = text_path(tab->current_path().filename());
        if (!name.isEmpty()) return name;
    }
    if (!tab->title.isEmpty()) return tab->title;
    return tr("[Untitled]");
}

void MainWindow::open_path(const QString& path) {
    if (path.isEmpty()) return;
    if (project::is_project_file(path)) {
        open_project(path);
        return;
    }
    if (QFileInfo(path).isDir()) {
        if (folders_ != nullptr) folders_->add_root(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        return;
    }
    open_file_in_tab(path, false, std::nullopt);
}

void MainWindow::open_paths(const QStringList& paths) {
    for (const QString& path : paths) open_path(path);
}

void MainWindow::handle_external_open(const QStringList& paths) {
    open_paths(paths);
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::open_recent(const QString& path) { open_path(path); }

void MainWindow::refresh_tab_label(DocumentTab* tab) {
    const int index = tabs_ == nullptr ? -1 : tabs_->indexOf(tab);
    if (index < 0) return;
    const bool dirty = tab->is_dirty();
    tabs_->setTabText(index, display_name(tab) + (dirty ? QStringLiteral("*") : QString()));
    tabs_->setTabToolTip(index, tab->path_empty() ? QString()
                                                   : plain_tool_tip(QDir::toNativeSeparators(text_path(tab->current_path()))));
    tabs_->tabBar()->setTabData(index, dirty);
}

void MainWindow::connect_tab_signals(DocumentTab* tab) {
    connect(tab, &DocumentTab::dirtyChanged, this, [this, tab] {
        refresh_tab_label(tab);
        if (tab == current_tab()) update_title();
    });
    connect(tab, &DocumentTab::pathChanged, this, [this, tab] {
        refresh_tab_label(tab);
        if (tab == current_tab()) {
            update_title();
            update_preview_action();
            update_status_segments();
        }
    });
    auto* editor = qobject_cast<EditorWidget*>(tab);
    if (editor == nullptr) return;
    connect(editor, &EditorWidget::statusMessage, this, [this](const QString& text) { statusBar()->showMessage(text, 4000); });
    connect(editor, &EditorWidget::recoveryDiscarded, this, [this, tab] { recovery_->discard(tab); });
    connect(editor, &EditorWidget::previewModeChanged, this, &MainWindow::update_preview_action);
    connect_status_signals(editor);
    connect(editor, &EditorWidget::lspSync, this, [this](int kind, const QString& path, const QString& text) {
        if (lsp_ == nullptr || !lsp_->running()) return;
        if (kind == EditorWidget::kLspClosed) lsp_->document_closed(path);
        else if (kind == EditorWidget::kLspChanged) lsp_->document_changed(path, text);
        else if (kind == EditorWidget::kLspOpened) lsp_->document_opened(path, text);
    });
    // Text goes out only for a file the running server takes.
    editor->set_lsp_wanted([this](const QString& path) { return lsp_ != nullptr && lsp_->running() && lsp_->handles(path); });
    if (lsp_ != nullptr && lsp_->running()) {
        if (discover_compile_commands_dir().isEmpty()) ensure_project_config(false);
        editor->resync_lsp();
    }
    update_preview_action();
}

void MainWindow::on_action_new() {
    if (tabs_ == nullptr) return;
    auto* tab = new EditorWidget(plugin_manager(), previews_.get());
    tab->start_new_document(editor::encoding::TextEncoding::Utf8);
    add_text_tab(tab, QString());
}

void MainWindow::on_action_open_file() {
    const QString path = WindowPrompts::current().open_file(this, tr("Open File"), QString());
    if (!path.isEmpty()) open_file_in_tab(path, false, std::nullopt);
}

bool MainWindow::on_action_save() { return save_tab(current_tab()); }

bool MainWindow::on_action_save_as() { return save_tab_as(current_tab()); }

// A failed save says what failed and why before Save As is offered.
bool MainWindow::save_tab(DocumentTab* tab) {
    if (tab == nullptr) return false;
    if (tab->path_empty()) return save_tab_as(tab);
    QString reason;
    if (save_noting_reason(tab, &reason, [tab] { return tab->save(); })) {
        refresh_tab_label(tab);
        return true;
    }
    if (tab->last_save_cancelled()) return false;
    if (reason.isEmpty()) reason = save_failure_reason(tab->current_path());
    WindowPrompts::current().warn(this, tr("Save"),
                                  tr("%1 could not be saved.").arg(QDir::toNativeSeparators(text_path(tab->current_path()))),
                                  reason);
    return save_tab_as(tab);
}

bool MainWindow::save_tab_as(DocumentTab* tab) {
    if (tab == nullptr) return false;
    const QString suggested = tab->path_empty() ? QString() : text_path(tab->current_path());
    const QString target = WindowPrompts::current().save_file(this, tr("Save As"), suggested);
    if (target.isEmpty()) return false;
    QString reason;
    if (!save_noting_reason(tab, &reason, [tab, &target] { return tab->save_as(fs_path(target)); })) {
        if (!tab->last_save_cancelled()) {
            if (reason.isEmpty()) reason = save_failure_reason(fs_path(target));
            WindowPrompts::current().warn(this, tr("Save As"),
                                          tr("%1 could not be saved.").arg(QDir::toNativeSeparators(target)), reason);
        }
        return false;
    }
    RecentFiles::instance().push(text_path(tab->current_path()));
    refresh_tab_label(tab);
    update_title();
    return true;
}

bool MainWindow::settle_unsaved(DocumentTab* tab) {
    if (tab == nullptr || !tab->is_dirty()) return true;
    if (tabs_ != nullptr) tabs_->setCurrentWidget(tab);
    switch (WindowPrompts::current().ask_unsaved(this, display_name(tab))) {
        case WindowPrompts::Unsaved::Save:
            return save_tab(tab);
        case WindowPrompts::Unsaved::Discard:
            return true;
        case WindowPrompts::Unsaved::Cancel:
            return false;
    }
    return false;
}

void MainWindow::on_tab_close(int index) {
    if (tabs_ == nullptr) return;
    auto* tab = qobject_cast<DocumentTab*>(tabs_->widget(index));
    if (tab == nullptr) return;
    if (!settle_unsaved(tab)) return;
    close_tab_now(tabs_->indexOf(tab));
}

void MainWindow::close_tab_now(int index) {
    QWidget* page = tabs_->widget(index);
    if (page == nullptr) return;
    if (auto* editor = qobject_cast<EditorWidget*>(page); editor != nullptr && !editor->path_empty()) {
        if (lsp_ != nullptr && lsp_->running()) lsp_->document_closed(text_path(editor->current_path()));
    }
    tabs_->removeTab(index);
    delete page;
    update_title();
}

bool MainWindow::save_or_discard_dirty_tabs() {
    if (tabs_ == nullptr) return true;
    for (int i = 0; i < tabs_->count(); ++i) {
        if (!settle_unsaved(qobject_cast<DocumentTab*>(tabs_->widget(i)))) return false;
    }
    return true;
}

bool MainWindow::save_or_discard_dirty_tabs_everywhere() {
    if (!save_or_discard_dirty_tabs()) return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<MainWindow*>(widget);
        if (other == nullptr || other == this) continue;
        if (!other->save_or_discard_dirty_tabs()) return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const bool installing = updates::UpdateService::instance().state() == updates::State::Installing;
    if (!app_restart::armed() && !installing && !save_or_discard_dirty_tabs()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    open_paths(paths);
}

// Session and recovery: not kept yet.
void MainWindow::retract_stale_notice() {}
void MainWindow::autosave_now() {}
void MainWindow::sync_autosave_timer() {
    if (autosave_timer_ != nullptr) autosave_timer_->stop();
}
MainWindow::Policy MainWindow::policy_of(const QString&) const { return {}; }
void MainWindow::note_project_policy(const QString&, const QJsonObject&) {}

// Only text tabs exist, and their previews export nothing yet.
void MainWindow::update_export_pdf_action() {
    if (export_pdf_action_ != nullptr) export_pdf_action_->setEnabled(false);
}
void MainWindow::on_action_export_pdf() {}

}  // namespace zun_app
