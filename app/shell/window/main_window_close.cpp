// Closing tabs and windows without losing edits. A tab the user closes loses
// its recovery record; a window that closes keeps the records of its tabs for
// the next start and asks only about the edits no record holds.
#include <QApplication>
#include <QCloseEvent>

#include <algorithm>
#include <chrono>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/shell/restart/app_restart.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_paths.h"
#include "app/shell/window/window_prompts.h"

namespace zun_app {

void MainWindow::on_tab_close(int index) {
    if (tabs_ == nullptr) return;
    QWidget* page = tabs_->widget(index);
    if (page == nullptr) return;
    auto* tab = qobject_cast<DocumentTab*>(page);
    if (tab == nullptr) {
        tabs_->removeTab(index);
        return;
    }
    if (tab->is_dirty() && !WindowPrompts::current().confirm_close_unsaved(this)) return;
    close_tab_now(tabs_->indexOf(tab));
}

void MainWindow::close_tab_now(int index) {
    QWidget* page = tabs_->widget(index);
    if (page == nullptr) return;
    auto* tab = qobject_cast<DocumentTab*>(page);
    if (tab != nullptr) recovery_->release(tab, RecoveryKeeper::Release::Delete);
    if (auto* editor = qobject_cast<EditorWidget*>(page); editor != nullptr && !editor->path_empty()) {
        if (lsp_ != nullptr && lsp_->running()) lsp_->document_closed(text_path(editor->current_path()));
    }
    tabs_->removeTab(index);
    delete page;
    update_title();
}

QList<DocumentTab*> MainWindow::dirty_tabs() const {
    QList<DocumentTab*> dirty;
    for (int i = 0; tabs_ != nullptr && i < tabs_->count(); ++i) {
        auto* tab = qobject_cast<DocumentTab*>(tabs_->widget(i));
        if (tab != nullptr && tab->is_dirty()) dirty.append(tab);
    }
    return dirty;
}

// Base fingerprints still being computed get one deadline for all the tabs
// together, so that quitting with many large files waits seconds, not
// seconds per file.
QList<DocumentTab*> MainWindow::unprotected(const QList<DocumentTab*>& tabs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBaseWaitMs);
    QList<DocumentTab*> asked;
    for (DocumentTab* tab : tabs) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (recovery_->flush(tab, static_cast<int>(std::max<long long>(0, left)))) continue;
        // A record of the last run that waits for the user's answer still
        // holds the edits.
        if (tab->recovery_decision_pending() && !recovery_->file_of(tab).isEmpty()) continue;
        asked.append(tab);
    }
    recovery_->wait_for_writes();
    return asked;
}

bool MainWindow::save_or_discard(const QList<DocumentTab*>& tabs) {
    if (tabs.isEmpty()) return true;
    const WindowPrompts::Unsaved answer = WindowPrompts::current().ask_save_before_closing(this, tabs.size());
    if (answer == WindowPrompts::Unsaved::Discard) {
        for (DocumentTab* tab : tabs) recovery_->discard(tab);
        recovery_->wait_for_writes();
        return true;
    }
    if (answer != WindowPrompts::Unsaved::Save) return false;

    const auto failed = [this](DocumentTab* tab) {
        if (!tab->last_save_cancelled()) {
            WindowPrompts::current().warn(this, tr("Save failed"), tr("Could not write to disk."), QString());
        }
        return false;
    };
    for (DocumentTab* tab : tabs) {
        if (!tab->path_empty()) {
            if (!tab->save()) return failed(tab);
            continue;
        }
        if (tabs_ != nullptr) tabs_->setCurrentWidget(tab);
        const QString path = WindowPrompts::current().save_file(this, tr("Save As"), QString());
        if (path.isEmpty() || refuses_save_over_another_tab(tab, path)) return false;
        if (!tab->save_as(fs_path(path))) return failed(tab);
    }
    return true;
}

bool MainWindow::save_or_discard_dirty_tabs() {
    if (closing_) return true;
    return save_or_discard(unprotected(dirty_tabs()));
}

bool MainWindow::save_or_discard_dirty_tabs_everywhere() {
    if (!save_or_discard_dirty_tabs()) return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<MainWindow*>(widget);
        if (other == nullptr || other == this || other->closing_) continue;
        const QList<DocumentTab*> asked = other->unprotected(other->dirty_tabs());
        if (asked.isEmpty()) continue;
        other->raise();
        other->activateWindow();
        if (!other->save_or_discard(asked)) return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const bool installing = updates::UpdateService::instance().state() == updates::State::Installing;
    if (installing || app_restart::armed() || save_or_discard_dirty_tabs()) {
        accept_close(event);
        return;
    }
    event->ignore();
}

void MainWindow::accept_close(QCloseEvent* event) {
    event->accept();
    closing_ = true;
    for (int i = 0; tabs_ != nullptr && i < tabs_->count(); ++i) {
        if (auto* tab = qobject_cast<DocumentTab*>(tabs_->widget(i))) recovery_->release(tab, RecoveryKeeper::Release::Keep);
    }
    FileTableService::instance().release(this);
    sync_all_search_roots();
    if (find_in_files_ != nullptr) find_in_files_->cancel_search();
}

}  // namespace zun_app
