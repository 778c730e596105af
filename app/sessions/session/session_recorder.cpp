#include "app/sessions/session/session_recorder.h"

#include <QSettings>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/open_projects.h"
#include "app/projects/project/project_paths.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/sessions/session/session_plan.h"
#include "app/sessions/session/session_records.h"
#include "app/settings_themes/settings/settings_store.h"

namespace zun_app {

namespace {

constexpr char kActiveOwnerKey[] = "session/activeOwner";
constexpr char kRestoreTabsKey[] = "settings/session/restoreTabs";

// Claimed by the first window that asks; never given back.
bool& session_claimed() {
    static bool claimed = false;
    return claimed;
}

// The index of the first tab whose key matches: by same_path for two paths,
// exactly when either names a recovery record; -1 when none does.
int index_of_key(const session::SessionState& state, const QString& key) {
    for (qsizetype i = 0; i < state.tabs.size(); ++i) {
        const QString other = session::tab_key(state.tabs[i]);
        const bool exact = session::is_recovery_key(key) || session::is_recovery_key(other);
        if (exact ? other == key : same_path(other, key)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

SessionRecorder::SessionRecorder(TabHost& host, const RecoveryKeeper& keeper, const UnsavedPolicy& policy,
                                 const OpenProjects& projects, ProjectTreePanel* folders, QObject* parent)
    : QObject(parent), host_(host), keeper_(keeper), policy_(policy), projects_(projects), folders_(folders) {
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kRestoreTabsKey)) on_restore_tabs_changed();
    });
}

bool SessionRecorder::restore_tabs_setting() {
    return SettingsStore::instance().value(QLatin1String(kRestoreTabsKey)).toBool();
}

void SessionRecorder::set_session_owner() {
    if (session_claimed()) return;
    session_claimed() = true;
    session_owner_ = true;
}

void SessionRecorder::release_session_claim_for_tests() { session_claimed() = false; }

QStringList SessionRecorder::open_project_files() const {
    QStringList out;
    for (const OpenProject& project : projects_.items()) out.append(project.file);
    return out;
}

QStringList SessionRecorder::session_owners() const { return open_project_files() << QString(); }

QString SessionRecorder::session_owner_of(const QString& path_or_key) const {
    if (path_or_key.isEmpty() || session::is_recovery_key(path_or_key)) return {};
    return projects_.owner_of(path_or_key);
}

session::Target SessionRecorder::target_of(const QString& owner) const {
    return owner.isEmpty() ? session::Target{} : session::Target{project::session_file_for(owner)};
}

QList<session::StripTab> SessionRecorder::recordable_strip(QString* active_key, bool recovery_only) const {
    QList<session::StripTab> strip;
    for (int i = 0; i < host_.tab_count(); ++i) {
        DocumentTab* tab = host_.tab_at(i);
        if (tab == nullptr) continue;
        const QString path = tab->path_empty() ? QString() : text_path(tab->current_path());
        const QString owner = session_owner_of(path);
        const bool kept_by_keeper = !keeper_.file_of(tab).isEmpty();
        const bool keeps = kept_by_keeper || (tab->is_dirty() && tab->can_recover() && policy_.policy_of(owner).keep_unsaved);
        const QString recovery = keeps ? tab->recovery_id : QString();
        if (recovery_only ? recovery.isEmpty() : (path.isEmpty() && recovery.isEmpty())) continue;

        session::TabRecord record;
        record.path = path;
        if (const auto* editor = qobject_cast<const EditorWidget*>(tab); editor != nullptr && editor->forced_encoding())
            record.encoding = QString::fromLatin1(editor::encoding::to_id(*editor->forced_encoding()).data());
        record.recovery = recovery;
        if (path.isEmpty()) record.title = tab->title;
        if (active_key != nullptr && host_.current_page() == tab) *active_key = session::tab_key(record);
        strip.append({record, owner});
    }
    return strip;
}

void SessionRecorder::persist_session_tabs() {
    if (!session_owner_ || restoring_ || persist_suspended_ || !restore_started_) return;
    QString active_key;
    const QList<session::StripTab> strip = recordable_strip(&active_key, !restore_tabs_setting());
    if (!active_key.isEmpty()) {
        const QString owner = session_owner_of(active_key);
        active_keys_.insert(owner, active_key);
        QSettings store;
        // Written only when it changes: this runs on every tab switch.
        if (!store.contains(QLatin1String(kActiveOwnerKey)) || store.value(QLatin1String(kActiveOwnerKey)).toString() != owner)
            store.setValue(QLatin1String(kActiveOwnerKey), owner);
    }
    if (folders_ != nullptr && !folders_->current_project().isEmpty() && folders_->active_root() != auto_active_root_)
        active_roots_.insert(folders_->current_project(), folders_->active_root());

    QList<session::OwnerSlice> slices;
    for (const QString& owner : session_owners()) slices.append({owner, active_keys_.value(owner)});
    for (session::OwnedState& owned : session::split_by_owner(strip, slices)) {
        if (!owned.owner.isEmpty()) owned.state.active_root = recorded_active_root(owned.owner);
        record_cache_.save(target_of(owned.owner), as_written(owned.owner, owned.state));
    }
}

QString SessionRecorder::recorded_active_root(const QString& project_file) const {
    const QString root = active_roots_.value(project_file);
    if (root.isEmpty()) return {};
    if (const OpenProject::Folder* folder = projects_.folder_of(project_file, root)) return folder->recorded;
    return {};
}

session::SessionState SessionRecorder::as_written(const QString& owner, const session::SessionState& state) const {
    if (owner.isEmpty()) return state;
    session::SessionState out = state;
    for (session::TabRecord& tab : out.tabs) {
        const QString recorded = projects_.as_recorded(tab.path);
        tab.resolved = recorded != tab.path;
        tab.path = recorded;
    }
    return out;
}

session::SessionState SessionRecorder::as_held(const QString& owner, const session::SessionState& state) const {
    if (owner.isEmpty()) return state;
    session::SessionState out = state;
    for (session::TabRecord& tab : out.tabs) {
        if (tab.resolved) tab.path = projects_.as_opened(tab.path);
        tab.resolved = false;
    }
    return out;
}

QStringList SessionRecorder::with_recorded_spellings(const QStringList& paths) const {
    QStringList out = paths;
    for (const QString& path : paths) {
        const QString recorded = projects_.as_recorded(path);
        if (recorded != path) out.append(recorded);
    }
    return out;
}

void SessionRecorder::add_open_tabs_to_record(const QString& owner, const QList<session::StripTab>& strip,
                                              const QString& active_key) {
    const session::Target target = target_of(owner);
    session::SessionState state = as_held(owner, session::load(target));
    bool changed = false;
    for (const session::StripTab& tab : strip) {
        if (tab.owner != owner || index_of_key(state, session::tab_key(tab.record)) >= 0) continue;
        state.tabs.append(tab.record);
        changed = true;
    }
    if (!active_key.isEmpty()) {
        const int index = index_of_key(state, active_key);
        if (index >= 0 && index != state.active_index) {
            state.active_index = index;
            changed = true;
        }
    }
    if (!changed) return;
    const session::SessionState written = as_written(owner, state);
    if (session::save(target, written)) record_cache_.note(target, written);
}

void SessionRecorder::record_tabs_opened_meanwhile(const QStringList& owners, bool with_active) {
    if (!session_owner_ || !restore_tabs_setting()) return;
    QString key;
    const QList<session::StripTab> strip = recordable_strip(&key, false);
    QString active_owner;
    if (with_active && !key.isEmpty() && !session::is_recovery_key(key)) active_owner = projects_.owner_of(key);
    else if (!with_active) key.clear();
    for (const QString& owner : owners) add_open_tabs_to_record(owner, strip, owner == active_owner ? key : QString());
    if (!key.isEmpty() && owners.contains(active_owner)) {
        active_keys_.insert(active_owner, key);
        QSettings().setValue(QLatin1String(kActiveOwnerKey), active_owner);
    }
}

void SessionRecorder::drop_from_session(const QString& path) {
    for (const QString& project : open_project_files()) drop_tabs_of(project, {path});
}

void SessionRecorder::drop_tabs_of(const QString& owner, const QStringList& paths) {
    const session::Target target = target_of(owner);
    if (session::drop_tabs(target, with_recorded_spellings(paths))) record_cache_.forget(target);
}

void SessionRecorder::begin_restore_pass() {
    restore_started_ = true;
    restoring_ = true;
}

void SessionRecorder::store_active_owner(const QString& owner) const {
    if (session_owner_) QSettings().setValue(QLatin1String(kActiveOwnerKey), owner);
}

void SessionRecorder::on_restore_tabs_changed() {
    if (!restore_tabs_setting()) {
        session::clear();
        record_cache_.forget(session::Target{});
    }
    persist_session_tabs();
}

}  // namespace zun_app
