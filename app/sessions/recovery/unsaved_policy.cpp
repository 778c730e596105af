#include "app/sessions/recovery/unsaved_policy.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/projects/project/project_file.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/settings_themes/settings/settings_store.h"

namespace zun_app {

namespace {

constexpr char kKeepUnsavedKey[] = "settings/session/keepUnsaved";
constexpr char kAutosaveKey[] = "settings/autosave/enabled";
constexpr char kIntervalKey[] = "settings/autosave/intervalSec";
constexpr int kDefaultPeriodMs = 30000;
constexpr int kShortestSec = 5;
constexpr int kLongestSec = 600;

}  // namespace

UnsavedPolicy::UnsavedPolicy(TabHost& host, const RecoveryKeeper& keeper, QObject* parent)
    : QObject(parent), host_(host), keeper_(keeper) {
    autosave_timer_ = new QTimer(this);
    connect(autosave_timer_, &QTimer::timeout, this, &UnsavedPolicy::autosave_now);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kAutosaveKey) || key == QLatin1String(kIntervalKey)) sync_autosave_timer();
    });
    sync_autosave_timer();
}

UnsavedPolicy::Policy UnsavedPolicy::policy_of(const QString& owner) const {
    const SettingsStore& settings = SettingsStore::instance();
    Policy policy;
    policy.keep_unsaved = settings.value(QLatin1String(kKeepUnsavedKey)).toBool();
    policy.autosave = settings.value(QLatin1String(kAutosaveKey)).toBool();
    if (owner.isEmpty()) return policy;
    const auto it = project_overrides_.constFind(owner);
    if (it == project_overrides_.constEnd()) return policy;
    policy.keep_unsaved = it->keep_unsaved.value_or(policy.keep_unsaved);
    policy.autosave = it->autosave.value_or(policy.autosave);
    return policy;
}

void UnsavedPolicy::note_project_policy(const QString& owner, const project::Result& result) {
    project_overrides_.insert(owner, {result.keep_unsaved, result.autosave});
    sync_autosave_timer();
}

int UnsavedPolicy::autosave_period_ms(int interval_sec) {
    if (interval_sec <= 0) return kDefaultPeriodMs;
    return std::clamp(interval_sec, kShortestSec, kLongestSec) * 1000;
}

void UnsavedPolicy::sync_autosave_timer() {
    bool wanted = autosave_on(QString());
    for (auto it = project_overrides_.constBegin(); !wanted && it != project_overrides_.constEnd(); ++it) {
        wanted = autosave_on(it.key());
    }
    if (!wanted) {
        autosave_timer_->stop();
        return;
    }
    autosave_timer_->setInterval(autosave_period_ms(SettingsStore::instance().value(QLatin1String(kIntervalKey)).toInt()));
    if (!autosave_timer_->isActive()) autosave_timer_->start();
}

// A whole encoding pass over the text; a tab left dirty because of such a
// character would repeat it at every tick, so the answer is kept while the
// text (the piece tree's root) and the encoding stay the same.
bool UnsavedPolicy::holds_unwritable(EditorWidget* tab) {
    const editor::Document* document = tab->document();
    if (document == nullptr) return false;
    const editor::PieceTable::Snapshot now = document->table.snapshot();
    const int encoding = static_cast<int>(document->encoding);
    UnwritableMemo& memo = unwritable_memo_[tab];
    if (memo.root != nullptr && memo.root == now.root && memo.encoding == encoding) return memo.unwritable;
    memo.root = now.root;
    memo.encoding = encoding;
    memo.unwritable = tab->first_unwritable().has_value();
    return memo.unwritable;
}

// How one tab's autosave ended; a reason is shown once until it changes.
void UnsavedPolicy::note_autosave(EditorWidget* tab, bool saved, const QString& skipped) {
    if (saved) {
        skip_told_.remove(tab);
        return;
    }
    const QString name = QFileInfo(text_path(tab->current_path())).fileName();
    if (skipped.isEmpty()) {
        skip_told_.remove(tab);
        host_.show_status(tr("Autosave failed: %1").arg(name), kAutosaveFailedMs);
        return;
    }
    const auto said = skip_told_.constFind(tab);
    if (said != skip_told_.constEnd() && *said == skipped) return;
    skip_told_.insert(tab, skipped);
    host_.show_status(tr("Autosave skipped %1: %2").arg(name, skipped), kAutosaveFailedMs);
}

void UnsavedPolicy::autosave_now() {
    QHash<const EditorWidget*, UnwritableMemo> kept;
    QHash<const EditorWidget*, QString> told;
    for (int i = 0; i < host_.tab_count(); ++i) {
        auto* tab = qobject_cast<EditorWidget*>(host_.page_at(i));
        if (tab == nullptr) continue;
        if (const auto memo = unwritable_memo_.constFind(tab); memo != unwritable_memo_.constEnd()) kept.insert(tab, *memo);
        if (const auto said = skip_told_.constFind(tab); said != skip_told_.constEnd()) told.insert(tab, *said);
    }
    unwritable_memo_ = std::move(kept);
    skip_told_ = std::move(told);

    for (int i = 0; i < host_.tab_count(); ++i) {
        auto* tab = qobject_cast<EditorWidget*>(host_.page_at(i));
        if (tab == nullptr) continue;
        // The previous tick's write of this tab is still going.
        if (tab->save_in_flight()) continue;
        // The owner as the recovery keeper's owner hook gives it.
        if (!tab->is_dirty() || tab->path_empty() || tab->is_read_only() || !autosave_on(keeper_.owner_of(tab))) {
            skip_told_.remove(tab);
            continue;
        }
        QString skipped;
        if (tab->external_change_pending()) {
            skipped = tr("it changed on disk");
        } else if (tab->recovery_decision_pending()) {
            skipped = tr("the recovery banner waits for an answer");
        } else if (holds_unwritable(tab)) {
            skipped = tr("a character cannot be written in its encoding");
        } else {
            // The write runs on the save worker; its end is told later.
            const QPointer<UnsavedPolicy> self(this);
            const QPointer<EditorWidget> target(tab);
            const auto done = [self, target](bool saved, const QString& why_not) {
                if (self && target) self->note_autosave(target, saved, why_not);
            };
            if (tab->start_save_unasked(done, &skipped)) continue;
        }
        note_autosave(tab, false, skipped);
    }
}

}  // namespace zun_app
