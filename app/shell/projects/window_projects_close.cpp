// Closing projects in a window: every unsaved edit of the project's tabs is
// saved, discarded by the user or left in its recovery record before the
// tabs, the folders and the bookkeeping of the project go.
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>

#include "app/editor_tab/tab/document_tab.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/sessions/roads/close_road.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_restorer.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

QList<DocumentTab*> WindowProjects::tabs_of(const QString& key) const {
    QList<DocumentTab*> tabs;
    for (int i = 0; i < host_.tab_count(); ++i) {
        DocumentTab* tab = host_.tab_at(i);
        if (tab == nullptr || tab->path_empty()) continue;
        const QString path = text_path(tab->current_path());
        if (path.startsWith(QLatin1String("recovery:"))) continue;
        if (open_projects_.owner_of(path) == key) tabs.append(tab);
    }
    return tabs;
}

// The question runs a nested event loop, in which tabs of the project may
// become dirty or open (a restore goes on). So the tabs are gathered again
// after every answer, until none holds an edit that no record keeps and the
// user did not answer for. Tabs the user chose to discard stay dirty, and
// must not get a record again.
bool WindowProjects::settle_unsaved_tabs(const QString& key) {
    CloseRoad& road = main_window()->close_road();
    QSet<const DocumentTab*> discarded;
    for (;;) {
        QList<DocumentTab*> dirty;
        for (DocumentTab* tab : tabs_of(key)) {
            if (tab->is_dirty() && !discarded.contains(tab)) dirty.append(tab);
        }
        const QList<DocumentTab*> asked = road.unprotected(dirty);
        if (asked.isEmpty()) return true;
        if (!road.save_or_discard(asked)) return false;
        const QList<DocumentTab*> still_open = tabs_of(key);
        for (DocumentTab* tab : asked) {
            if (still_open.contains(tab) && tab->is_dirty()) discarded.insert(tab);
        }
    }
}

// The current tab goes last: closing it earlier would make each of the
// others current in turn. Removing a tab before the current one shifts the
// current index, which the tab widget reports as a change of the current
// tab although the page stays; the strip is quiet while the others go, and
// says once afterwards that its tabs changed.
void WindowProjects::close_tabs(const QList<DocumentTab*>& tabs) {
    MainWindow* window = main_window();
    RecoveryKeeper* keeper = window->recovery_keeper();
    EditorTabWidget* strip = window->tabs();
    DocumentTab* current = host_.current_tab();
    const auto close_one = [&](DocumentTab* tab) {
        const int index = host_.index_of(tab);
        if (index < 0) return;
        if (keeper != nullptr && tab->is_dirty()) keeper->release(tab, RecoveryKeeper::Release::Keep);
        host_.close_tab_now(index);
    };
    {
        const QSignalBlocker quiet(strip);
        const EditorTabWidget::BulkRemoval bulk(strip);
        for (DocumentTab* tab : tabs) {
            if (tab != current) close_one(tab);
        }
    }
    if (tabs.contains(current)) {
        close_one(current);
    } else if (strip != nullptr && !tabs.isEmpty()) {
        emit strip->tabsChanged();
    }
}

bool WindowProjects::close_project(const QString& project_file) {
    const OpenProject* open = open_projects_.find(project_file);
    if (open == nullptr) return true;
    const QString key = open->file;
    MainWindow* window = main_window();
    if (window == nullptr || refused(close_refused_message())) return false;
    const QScopedValueRollback running(project_change_running_, true);
    SessionRecorder& recorder = window->session_recorder();

    if (!settle_unsaved_tabs(key)) return false;
    window->session_restorer().drop_restore_of(key);
    if (recorder.restoring()) recorder.record_tabs_opened_meanwhile(QStringList{key}, false);
    // The project's record names its tabs with the recovery records just
    // written, so that opening it again brings them back.
    recorder.persist_session_tabs();
    if (FindInFilesDock* find = find_in_files()) find->cancel_search();

    window->source_control().raise_epoch();
    roots_changing_ = true;
    recorder.set_persist_suspended(true);
    const QString active_before = folders_ != nullptr ? folders_->active_root() : QString();

    close_tabs(tabs_of(key));
    show_project_sections(key);
    open_projects_.close(key);
    policy_.forget_project_policy(key);
    policy_.sync_autosave_timer();
    recorder.forget_owner(key);

    const QString active_after = folders_ != nullptr ? folders_->active_root() : QString();
    if (active_after != active_before) {
        auto_active_root_ = active_after;
        recorder.set_auto_active_root(active_after);
    }
    recorder.set_persist_suspended(false);
    roots_changing_ = false;

    persist_open_projects();
    persist_active_root();
    after_project_change();
    retract_status_line(close_refused_message());
    return true;
}

void WindowProjects::close_projects_except(const QString& project_file) {
    QStringList closing;
    for (const OpenProject& project : open_projects_.items()) {
        if (project_file.isEmpty() || !same_path(project.file, project_file)) closing.append(project.file);
    }
    for (const QString& file : closing) {
        if (!close_project(file)) return;
    }
}

}  // namespace zun_app
