#include "app/sessions/session/session_restorer.h"

#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QtDebug>

#include <utility>

#include "app/editor_tab/tab/document_tab.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/open_projects.h"
#include "app/projects/project/project_paths.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/workspace_host.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/sessions/roads/open_road.h"
#include "app/sessions/session/session_filters.h"
#include "app/sessions/session/session_plan.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_records.h"
#include "editor/encoding/text_encoding.h"

namespace zun_app {

namespace {

constexpr char kActiveOwnerKey[] = "session/activeOwner";
constexpr char kWorkspaceActiveRootKey[] = "workspace/activeRoot";
constexpr qint64 kProgressPaintMs = 1000;

bool is_regular_file(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// Marks the open road's opens as those of a restored tab of `owner` for the
// life of one open, then puts the road's mark back as it was.
class RestoringScope {
public:
    RestoringScope(OpenRoad& road, const QString& owner)
        : road_(road), old_flag_(road.opening_restored_tab()), old_owner_(road.restoring_owner()) {
        road_.set_opening_restored_tab(true, owner);
    }
    ~RestoringScope() { road_.set_opening_restored_tab(old_flag_, old_owner_); }
    RestoringScope(const RestoringScope&) = delete;
    RestoringScope& operator=(const RestoringScope&) = delete;

private:
    OpenRoad& road_;
    bool old_flag_;
    QString old_owner_;
};

}  // namespace

SessionRestorer::SessionRestorer(const Parts& parts, QObject* parent)
    : QObject(parent),
      host_(parts.host),
      road_(parts.road),
      notices_(parts.notices),
      recorder_(parts.recorder),
      keeper_(parts.keeper),
      projects_(parts.projects),
      folders_(parts.folders),
      previews_(parts.previews),
      workspace_(parts.workspace) {
    step_timer_.setSingleShot(true);
    step_timer_.setInterval(0);
    connect(&step_timer_, &QTimer::timeout, this, &SessionRestorer::restore_next_tab);
}

session::SessionState SessionRestorer::restorable(const QString& owner, const session::SessionState& state) const {
    session::SessionState held = recorder_.as_held(owner, usable_session(owner, state));
    if (owner.isEmpty()) return held;
    return keep_tabs(held, [this, &owner](const session::TabRecord& tab) {
        if (tab.path.isEmpty() || same_path(recorder_.session_owner_of(tab.path), owner)) return true;
        qWarning("session: %s names %s outside the project; skipped", qUtf8Printable(owner), qUtf8Printable(tab.path));
        return false;
    });
}

void SessionRestorer::restore_session_tabs() {
    if (recorder_.restoring()) {
        qWarning("Session restore already in progress; ignoring re-entry");
        return;
    }
    QSettings settings;
    const QString workspace_root = settings.value(QLatin1String(kWorkspaceActiveRootKey)).toString();
    recorder_.begin_restore_pass();
    restore_queue_.clear();
    restore_active_key_.clear();
    restore_pin_ = nullptr;
    kept_in_front_ = false;
    road_.take_quarantine_skips();
    orphan_scans_.clear();
    const bool restore_all = SessionRecorder::restore_tabs_setting();

    QSet<QString> named_ids;
    QList<session::OwnedState> owned;
    for (const QString& owner : recorder_.session_owners()) {
        const session::Target target = recorder_.target_of(owner);
        const session::SessionState loaded = session::load(target);
        recorder_.record_cache().note(target, loaded);
        const session::SessionState usable = restorable(owner, loaded);
        if (usable.active_index >= 0 && usable.active_index < usable.tabs.size())
            recorder_.note_active_key(owner, session::tab_key(usable.tabs[usable.active_index]));
        if (!owner.isEmpty()) {
            recorder_.note_active_root(owner, usable.active_root);
            if (!usable.active_root.isEmpty() && folders_ != nullptr) folders_->set_active_root(usable.active_root);
        }
        for (const session::TabRecord& tab : loaded.tabs) {
            if (!tab.recovery.isEmpty()) named_ids.insert(tab.recovery);
        }
        owned.append({owner, restore_all ? usable : recovered_only(usable)});
    }

    orphan_scans_.append({recovery_store::app_dir(), named_ids, QString()});
    for (const QString& project : recorder_.open_project_files())
        orphan_scans_.append({recovery_store::project_dir(project), named_ids, project});

    if (folders_ != nullptr && !workspace_root.isEmpty()) {
        folders_->set_active_root(workspace_root);
        const QStringList roots = folders_->roots();
        if (folders_->active_root() != workspace_root && !roots.isEmpty() &&
            !same_path(folders_->active_root(), workspace_root))
            folders_->set_active_root(roots.first());
    }

    QString active_owner = settings.value(QLatin1String(kActiveOwnerKey)).toString();
    const QString startup = std::exchange(startup_project_, QString());
    if (!startup.isEmpty()) {
        if (folders_ != nullptr) workspace_.activate_folder_of(startup, recorder_.active_root_of(startup));
        if (recorder_.active_keys().contains(startup)) {
            active_owner = startup;
            recorder_.store_active_owner(active_owner);
        }
    }

    const session::RestorePlan plan = session::restore_plan(owned, active_owner);
    restore_queue_ = plan.queue;
    restore_active_key_ = plan.active_key;
    keep_in_front(host_.current_page());
    since_front_painted_.start();
    step_timer_.start();
}

void SessionRestorer::keep_in_front(QWidget* widget) {
    if (!recorder_.restoring()) return;
    auto* tab = qobject_cast<DocumentTab*>(widget);
    if (tab == nullptr || tab->path_empty()) return;
    restore_pin_ = widget;
    kept_in_front_ = true;
    restore_active_key_.clear();
}

void SessionRestorer::restore_next_tab() {
    if (restore_queue_.isEmpty()) {
        if (!orphan_scans_.isEmpty()) queue_orphans();
        if (restore_queue_.isEmpty()) {
            finish_restore_pass();
            return;
        }
    }
    const session::QueuedTab entry = restore_queue_.takeFirst();
    open_restored_tab(entry);
    hold_paint_of_front(!restore_queue_.isEmpty() || !orphan_scans_.isEmpty());
    step_timer_.start();
}

void SessionRestorer::hold_paint_of_front(bool more_steps) {
    QWidget* front = host_.has_strip() ? host_.current_page() : nullptr;
    const bool paint_due = !since_front_painted_.isValid() || since_front_painted_.elapsed() >= kProgressPaintMs;
    if (front == held_page_ && more_steps && !paint_due) return;
    release_held_page();
    if (!more_steps || front == nullptr || !front->updatesEnabled()) return;
    if (paint_due) {
        since_front_painted_.start();
        return;
    }
    front->setUpdatesEnabled(false);
    held_page_ = front;
}

void SessionRestorer::release_held_page() {
    if (QWidget* page = held_page_.data()) page->setUpdatesEnabled(true);
    held_page_ = nullptr;
}

void SessionRestorer::open_restored_tab(const session::QueuedTab& entry) {
    const session::TabRecord& record = entry.record;
    QString record_file;
    if (!record.recovery.isEmpty() && !recovery_store::is_live(record.recovery)) {
        record_file = orphan_record_files_.take(record.recovery);
        if (record_file.isEmpty()) record_file = recovery_store::find(entry.owner, record.recovery);
    }
    const QString key = session::tab_key(record);
    if (!record_file.isEmpty()) {
        DocumentTab* tab = nullptr;
        {
            RestoringScope scope(road_, entry.owner);
            tab = restore_recovered_tab(entry, record_file);
        }
        if (tab != nullptr && !restore_active_key_.isEmpty() && key == restore_active_key_) {
            restore_pin_ = tab;
            restore_active_key_.clear();
        }
        return;
    }
    if (!is_regular_file(record.path)) return;
    std::optional<editor::encoding::TextEncoding> encoding;
    if (!record.encoding.isEmpty()) {
        encoding = editor::encoding::from_id(record.encoding.toStdString());
        if (!encoding) {
            qWarning("session: unknown encoding id %s for %s - detecting", qUtf8Printable(record.encoding),
                     qUtf8Printable(record.path));
        }
    }
    {
        RestoringScope scope(road_, entry.owner);
        road_.open_file_in_tab(record.path, false, encoding);
    }
    if (!restore_active_key_.isEmpty() && record.path == restore_active_key_) {
        restore_pin_ = host_.current_page();
        restore_active_key_.clear();
    }
}

void SessionRestorer::finish_restore_pass() {
    if (restore_pin_ != nullptr && host_.has_strip() && host_.current_page() != restore_pin_) {
        host_.set_current_page(restore_pin_);
        road_.give_open_marker_to(restore_pin_);
    }
    release_held_page();
    const bool user_kept =
        kept_in_front_ && restore_pin_ != nullptr && host_.has_strip() && host_.current_page() == restore_pin_;
    restore_pin_ = nullptr;
    kept_in_front_ = false;
    restore_active_key_.clear();
    road_.restore_pass_ended();
    recorder_.end_restore_pass();
    drop_quarantine_skips();
    recorder_.record_tabs_opened_meanwhile(recorder_.session_owners(), user_kept);
    emit sessionRestoreFinished();
}

void SessionRestorer::drop_quarantine_skips() {
    const QHash<QString, QStringList> skips = road_.take_quarantine_skips();
    for (auto it = skips.constBegin(); it != skips.constEnd(); ++it) {
        if (!it.key().isEmpty() && !recorder_.session_owner()) continue;
        recorder_.drop_tabs_of(it.key(), it.value());
    }
}

void SessionRestorer::append_project_restore(const QString& project_file, bool pass_running) {
    const session::Target target = recorder_.target_of(project_file);
    const session::SessionState loaded = session::load(target);
    recorder_.record_cache().note(target, loaded);
    const session::SessionState usable = restorable(project_file, loaded);
    recorder_.note_active_root(project_file, workspace_.activate_folder_of(project_file, usable.active_root));

    QSet<QString> named_ids;
    for (const session::TabRecord& tab : loaded.tabs) {
        if (!tab.recovery.isEmpty()) named_ids.insert(tab.recovery);
    }
    orphan_scans_.append({recovery_store::project_dir(project_file), named_ids, project_file});

    const session::RestorePlan plan = session::restore_plan(
        {{project_file, SessionRecorder::restore_tabs_setting() ? usable : recovered_only(usable)}}, project_file);
    if (!plan.active_key.isEmpty()) {
        recorder_.note_active_key(project_file, plan.active_key);
        restore_active_key_ = plan.active_key;
        restore_pin_ = nullptr;
        kept_in_front_ = false;
        recorder_.store_active_owner(project_file);
    }
    restore_queue_.append(plan.queue);
    if (!pass_running) step_timer_.start();
}

void SessionRestorer::drop_restore_of(const QString& project_file) {
    for (const session::QueuedTab& entry : std::as_const(restore_queue_)) {
        if (entry.owner == project_file && session::tab_key(entry.record) == restore_active_key_) {
            restore_active_key_.clear();
            break;
        }
    }
    restore_queue_.removeIf([&project_file](const session::QueuedTab& entry) { return entry.owner == project_file; });
    if (!project_file.isEmpty())
        orphan_scans_.removeIf([&project_file](const OrphanScan& scan) { return scan.owner == project_file; });
    const QStringList skipped = road_.take_quarantine_skips(project_file);
    if (!skipped.isEmpty()) recorder_.drop_tabs_of(project_file, skipped);
}

}  // namespace zun_app
