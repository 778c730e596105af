#include "app/shell/window/window_source_control.h"

#include <QFileInfo>
#include <QMessageBox>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/diff/diff_view.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/projects/vcs/source_control_worker.h"
#include "app/sessions/host/window_paths.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/window_tabs.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

const EditorPluginInfo* provider_of(editor::PluginManager& plugins) {
    const editor::LoadedPlugin* loaded = plugins.find_vcs_provider();
    return loaded != nullptr ? loaded->info : nullptr;
}

QString file_name_of(const QString& path) { return QFileInfo(path).fileName(); }

QString path_of(const DocumentTab* tab) { return tab->path_empty() ? QString() : text_path(tab->current_path()); }

// What the file at `path` is for a diff tab: readable text, or the message
// that says why not. Only the first bytes are read, for the NUL check; a
// FIFO or device is refused without waiting on it.
QString refuse_for_diff(const QString& path) {
    const QByteArray native = path.toUtf8();
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || info.st_size > WindowSourceControl::kMaxDiffBytes)
        return WindowSourceControl::tr("File too large or missing for diff");
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return WindowSourceControl::tr("Cannot read %1").arg(path);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return WindowSourceControl::tr("Cannot read %1").arg(path);
    }
    char head[WindowSourceControl::kBinaryProbeBytes];
    qint64 got = 0;
    while (got < WindowSourceControl::kBinaryProbeBytes) {
        const ssize_t n = ::read(fd, head + got, static_cast<size_t>(WindowSourceControl::kBinaryProbeBytes - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return WindowSourceControl::tr("Cannot read %1").arg(path);
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (std::memchr(head, '\0', static_cast<size_t>(got)) != nullptr)
        return WindowSourceControl::tr("Binary file — no text diff");
    return {};
}

bool shows_changes(const DiffModel& model) { return model.added != 0 || model.removed != 0; }

}  // namespace

WindowSourceControl::WindowSourceControl(editor::PluginManager& plugins, WindowTabs& tabs,
                                         SourceControlBinding& binding, QObject* parent)
    : QObject(parent), plugins_(plugins), tabs_(tabs), binding_(binding) {
    if (SourceControlPanel* panel = binding_.source_control_panel()) {
        connect(panel, &SourceControlPanel::openDiff, this, &WindowSourceControl::open_diff_tab);
        connect(panel, &SourceControlPanel::stageFile, this, &WindowSourceControl::stage_file);
        connect(panel, &SourceControlPanel::unstageFile, this, &WindowSourceControl::unstage_file);
        connect(panel, &SourceControlPanel::stageAll, this, &WindowSourceControl::stage_all);
        connect(panel, &SourceControlPanel::unstageAll, this, &WindowSourceControl::unstage_all);
        connect(panel, &SourceControlPanel::commitRequested, this, &WindowSourceControl::commit_changes);
        connect(panel, &SourceControlPanel::discardFile, this, &WindowSourceControl::discard_file);
        connect(panel, &SourceControlPanel::ignoreFile, this, &WindowSourceControl::add_to_gitignore);
        connect(panel, &SourceControlPanel::discardAll, this, &WindowSourceControl::discard_all);
    }
    connect(&binding_, &SourceControlBinding::pathsFinished, this, &WindowSourceControl::on_paths_finished);
}

bool WindowSourceControl::ask(const QString& title, const QString& text) {
    if (ask_) return ask_(title, text);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, tabs_.dialog_parent());
    box.setTextFormat(Qt::PlainText);  // file names are shown as they are
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void WindowSourceControl::show(const QString& text, int timeout_ms) { tabs_.show_status(text, timeout_ms); }

// The panel's commands ------------------------------------------------------------------

// Stage and unstage report nothing: the refreshed panel shows their effect.
void WindowSourceControl::stage_file(const QString& path) {
    if (const EditorPluginInfo* info = provider_of(plugins_)) path_command(info->vcs_stage, path);
}

void WindowSourceControl::unstage_file(const QString& path) {
    if (const EditorPluginInfo* info = provider_of(plugins_)) path_command(info->vcs_unstage, path);
}

void WindowSourceControl::path_command(int (*entry)(const char*), const QString& path) {
    if (entry == nullptr) return;
    entry(path.toUtf8().constData());
    rebuild_diff_tabs_for_path(path);
    binding_.refresh_source_control();
}

void WindowSourceControl::stage_all() {
    binding_.run_paths(SourceControlWorker::kStagePaths, binding_.scm_unstaged_paths());
}

void WindowSourceControl::unstage_all() {
    binding_.run_paths(SourceControlWorker::kUnstagePaths, binding_.scm_staged_paths());
}

void WindowSourceControl::discard_all() {
    const EditorPluginInfo* info = provider_of(plugins_);
    if (info == nullptr || info->vcs_discard == nullptr) return;
    const QStringList paths = binding_.scm_discardable_paths();
    if (paths.isEmpty()) return;
    if (!ask(tr("Discard all changes"),
             tr("Discard changes to %1 file(s)? This cannot be undone.").arg(paths.size())))
        return;
    binding_.run_paths(SourceControlWorker::kDiscardPaths, paths);
}

void WindowSourceControl::on_paths_finished(int op, const QStringList& paths, const QVector<int>& results) {
    int failures = 0;
    if (op == SourceControlWorker::kDiscardPaths) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (i < results.size() && results[i] == EDITOR_OK) {
                reload_tab_for_path(paths[i]);
            } else {
                ++failures;
            }
        }
    }
    binding_.refresh_source_control();
    if (failures > 0) show(tr("%1 file(s) could not be discarded").arg(failures));
}

void WindowSourceControl::commit_changes(const QString& message) {
    const EditorPluginInfo* info = provider_of(plugins_);
    if (info == nullptr || info->vcs_commit == nullptr) return;
    const QString root = binding_.scm_repo_root();
    if (root.isEmpty() || message.trimmed().isEmpty()) return;
    const int rc = info->vcs_commit(root.toUtf8().constData(), message.toUtf8().constData());
    if (rc == EDITOR_ERR_NOTHING_STAGED) {
        show(tr("Nothing staged to commit"));
        return;
    }
    if (rc == EDITOR_ERR_NO_IDENTITY) {
        show(tr("Set git user.name and user.email to commit"), kLongMessageMs);
        return;
    }
    if (rc != EDITOR_OK) {
        show(tr("Commit failed"));
        return;
    }
    if (SourceControlPanel* panel = binding_.source_control_panel()) panel->clear_message();
    binding_.refresh_source_control();
    QStringList diff_paths;
    for (int i = 0; i < tabs_.tab_count(); ++i) {
        if (auto* editor = qobject_cast<EditorWidget*>(tabs_.page_at(i))) {
            editor->recompute_vcs();
        } else if (auto* diff = qobject_cast<DiffView*>(tabs_.page_at(i))) {
            if (!diff_paths.contains(diff->model().abs_path)) diff_paths.append(diff->model().abs_path);
        }
    }
    for (const QString& path : diff_paths) rebuild_diff_tabs_for_path(path);
    show(tr("Committed"));
}

void WindowSourceControl::discard_file(const QString& path) {
    const EditorPluginInfo* info = provider_of(plugins_);
    if (info == nullptr || info->vcs_discard == nullptr) return;
    if (!ask(tr("Discard changes"), tr("Discard changes to %1? This cannot be undone.").arg(file_name_of(path))))
        return;
    if (info->vcs_discard(path.toUtf8().constData()) != EDITOR_OK) {
        show(tr("Discard failed"));
        return;
    }
    reload_tab_for_path(path);
    rebuild_diff_tabs_for_path(path);
    binding_.refresh_source_control();
}

void WindowSourceControl::add_to_gitignore(const QString& path) {
    const EditorPluginInfo* info = provider_of(plugins_);
    if (info == nullptr || info->vcs_ignore == nullptr) return;
    if (info->vcs_ignore(path.toUtf8().constData()) != EDITOR_OK) {
        show(tr("Failed to update .gitignore"));
        return;
    }
    show(tr("Added %1 to .gitignore").arg(file_name_of(path)));
    binding_.refresh_source_control();
}

// Diff tabs ------------------------------------------------------------------------------

QString WindowSourceControl::diff_tab_title(const QString& file_name, int axis) {
    return axis == EDITOR_VCS_DIFF_STAGED ? tr("HEAD ↔ %1").arg(file_name) : tr("%1 ↔ Index").arg(file_name);
}

QList<DiffView*> WindowSourceControl::diff_tabs() const {
    QList<DiffView*> found;
    for (int i = 0; i < tabs_.tab_count(); ++i) {
        if (auto* diff = qobject_cast<DiffView*>(tabs_.page_at(i))) found.append(diff);
    }
    return found;
}

DiffView* WindowSourceControl::diff_tab(const QString& path, int axis) const {
    for (DiffView* diff : diff_tabs()) {
        if (diff->model().abs_path == path && (diff->model().staged == 1 ? 1 : 0) == (axis == 1 ? 1 : 0)) return diff;
    }
    return nullptr;
}

void WindowSourceControl::open_diff_tab(const QString& path, int axis) {
    if (DiffView* open = diff_tab(path, axis)) {
        tabs_.set_current_page(open);
        return;
    }
    const EditorPluginInfo* info = provider_of(plugins_);
    if (info == nullptr || info->vcs_diff == nullptr) return;
    // A deleted file has nothing on disk to check: its diff is the
    // provider's alone.
    int status = EDITOR_VCS_STATUS_NONE;
    const bool deleted = !QFileInfo::exists(path) && info->vcs_file_status != nullptr &&
                         info->vcs_file_status(path.toUtf8().constData(), &status) == EDITOR_OK &&
                         status == EDITOR_VCS_STATUS_DELETED;
    if (!deleted) {
        const QString refused = refuse_for_diff(path);
        if (!refused.isEmpty()) {
            show(refused);
            return;
        }
    }
    DiffModel model;
    if (!build_diff_model(path, axis, model)) return;

    auto* tab = new DiffView(tabs_.dialog_parent());
    tab->set_model(model);
    const int index = tabs_.insert_tab(-1, tab, diff_tab_title(model.file_name, model.staged), path);
    tabs_.set_current_index(index);
    tabs_.connect_tab_signals(tab);
    connect(tab, &DiffView::stageRequested, this, &WindowSourceControl::stage_file);
    connect(tab, &DiffView::unstageRequested, this, &WindowSourceControl::unstage_file);
    connect(tab, &DiffView::hunkApplyRequested, this, &WindowSourceControl::apply_hunk);
    tab->setActionsBlocked(file_buffer_dirty(path), tr("Save the file to stage hunks"));
}

bool WindowSourceControl::build_diff_model(editor::PluginManager& plugins, const QString& path, int axis,
                                           DiffModel& model) {
    const EditorPluginInfo* info = provider_of(plugins);
    if (info == nullptr || info->vcs_diff == nullptr) return false;
    EditorSideBySideDiff* diff = nullptr;
    EditorVcsHunkList* hunks = nullptr;
    const QByteArray native = path.toUtf8();
    const int rc = info->vcs_diff(native.constData(), axis, &diff, &hunks);
    if (rc == EDITOR_OK) model = DiffView::from_abi(diff, hunks, path, axis);
    // Whatever came back is the provider's to release, also after a failure.
    if (diff != nullptr && info->vcs_free_diff != nullptr) info->vcs_free_diff(diff);
    if (hunks != nullptr && info->vcs_free_hunks != nullptr) info->vcs_free_hunks(hunks);
    if (rc != EDITOR_OK) return false;
    int status = EDITOR_VCS_STATUS_NONE;
    if (info->vcs_file_status != nullptr && info->vcs_file_status(native.constData(), &status) == EDITOR_OK)
        model.untracked = status == EDITOR_VCS_STATUS_UNTRACKED;
    return true;
}

bool WindowSourceControl::file_buffer_dirty(const QString& path) const {
    for (int i = 0; i < tabs_.tab_count(); ++i) {
        DocumentTab* tab = tabs_.tab_at(i);
        if (tab == nullptr || qobject_cast<DiffView*>(tab) != nullptr) continue;
        if (path_of(tab) == path) return tab->is_dirty();
    }
    return false;
}

void WindowSourceControl::update_diff_tabs_blocked() {
    for (DiffView* diff : diff_tabs())
        diff->setActionsBlocked(file_buffer_dirty(diff->model().abs_path), tr("Save the file to stage hunks"));
}

void WindowSourceControl::apply_hunk(const QString& path, int op, int hunk_index) {
    const EditorPluginInfo* info = provider_of(plugins_);
    if (info == nullptr || info->vcs_apply_hunk == nullptr) return;
    if (op == kHunkDiscard &&
        !ask(tr("Discard hunk"), tr("Discard this hunk in %1? This cannot be undone.").arg(file_name_of(path))))
        return;
    const int rc = info->vcs_apply_hunk(path.toUtf8().constData(), op, hunk_index);
    if (rc != EDITOR_OK) {
        show(tr("Could not apply hunk"));
    } else if (op == kHunkDiscard) {
        reload_tab_for_path(path);
    }
    rebuild_diff_tabs_for_path(path);
    binding_.refresh_source_control();
}

void WindowSourceControl::reload_tab_for_path(const QString& path) {
    for (int i = 0; i < tabs_.tab_count(); ++i) {
        DocumentTab* tab = tabs_.tab_at(i);
        if (tab == nullptr || qobject_cast<DiffView*>(tab) != nullptr || path_of(tab) != path) continue;
        bool reloaded = true;
        if (auto* editor = qobject_cast<EditorWidget*>(tab)) {
            if (editor->is_dirty()) {
                // Unsaved edits are never dropped here: the tab's banner
                // says the file changed and offers Reload.
                editor->on_file_changed(path);
                return;
            }
            reloaded = editor->load_file(editor->current_path(), std::nullopt) == EditorWidget::kLoaded;
        } else if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
            if (rich->is_dirty()) return;
            reloaded = rich->load_file(rich->current_path());
        } else if (auto* table = qobject_cast<CsvTableWidget*>(tab)) {
            if (table->is_dirty()) return;
            reloaded = table->load_file(table->current_path());
        }
        if (!reloaded)
            show(tr("Could not reload %1 after discard — its tab may be stale").arg(file_name_of(path)),
                 kLongMessageMs);
        return;
    }
}

void WindowSourceControl::retitle(DiffView* tab) {
    const int index = tabs_.index_of(tab);
    if (index >= 0 && tabs_.strip() != nullptr)
        tabs_.strip()->setTabText(index, diff_tab_title(tab->model().file_name, tab->model().staged));
}

void WindowSourceControl::rebuild_diff_tabs_for_path(const QString& path) {
    const QList<DiffView*> all = diff_tabs();
    for (DiffView* tab : all) {
        if (tab->model().abs_path != path) continue;
        const int axis = tab->model().staged == 1 ? 1 : 0;
        DiffModel model;
        const bool built = build_diff_model(path, axis, model);
        if (built && shows_changes(model)) {
            tab->set_model(model);
        } else if (diff_tab(path, 1 - axis) != nullptr) {
            if (built) tab->set_model(model);
        } else {
            DiffModel other;
            if (build_diff_model(path, 1 - axis, other) && shows_changes(other)) {
                tab->set_model(other);
            } else if (built) {
                tab->set_model(model);
            }
        }
        retitle(tab);
        tab->setActionsBlocked(file_buffer_dirty(path), tr("Save the file to stage hunks"));
    }
}

}  // namespace zun_app
