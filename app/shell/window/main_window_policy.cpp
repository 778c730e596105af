// The unsaved-changes policy of a window: keep-unsaved (the recovery keeper
// writes records) and autosave (dirty text tabs saved on a timer), each a
// global setting that an open project's file may override.
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/projects/project/project_file.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_paths.h"

namespace zun_app {

namespace {

constexpr char kKeepUnsavedKey[] = "settings/session/keepUnsaved";
constexpr char kAutosaveKey[] = "settings/autosave/enabled";
constexpr char kIntervalKey[] = "settings/autosave/intervalSec";
constexpr int kDefaultPeriodMs = 30000;
constexpr int kShortestSec = 5;
constexpr int kLongestSec = 600;

}  // namespace

MainWindow::Policy MainWindow::policy_of(const QString& owner) const {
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

void MainWindow::note_project_policy(const QString& owner, const project::Result& result) {
    project_overrides_.insert(owner, {result.keep_unsaved, result.autosave});
    sync_autosave_timer();
}

int MainWindow::autosave_period_ms(int interval_sec) {
    if (interval_sec <= 0) return kDefaultPeriodMs;
    return std::clamp(interval_sec, kShortestSec, kLongestSec) * 1000;
}

void MainWindow::sync_autosave_timer() {
    if (autosave_timer_ == nullptr) return;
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
bool MainWindow::holds_unwritable(const EditorWidget* tab) {
    const editor::Document* document = tab->document();
    if (document == nullptr) return false;
    const editor::PieceTable::Snapshot now = document->table.snapshot();
    const int encoding = static_cast<int>(document->encoding);
    UnwritableMemo& memo = unwritable_memo_[tab];
    if (memo.root != nullptr && memo.root == now.root && memo.encoding == encoding) return memo.unwritable;
    memo.root = now.root;
    memo.encoding = encoding;
    memo.unwritable = document->first_unmappable().has_value();
    return memo.unwritable;
}

void MainWindow::autosave_now() {
    if (tabs_ == nullptr) return;
    QHash<const EditorWidget*, UnwritableMemo> kept;
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* tab = qobject_cast<EditorWidget*>(tabs_->widget(i));
        if (tab == nullptr) continue;
        if (const auto memo = unwritable_memo_.constFind(tab); memo != unwritable_memo_.constEnd()) kept.insert(tab, *memo);
    }
    unwritable_memo_ = std::move(kept);

    for (int i = 0; i < tabs_->count(); ++i) {
        auto* tab = qobject_cast<EditorWidget*>(tabs_->widget(i));
        if (tab == nullptr) continue;
        if (!tab->is_dirty() || tab->path_empty() || tab->is_read_only() || tab->external_change_pending() ||
            tab->recovery_decision_pending()) {
            continue;
        }
        // The owner as the recovery keeper's owner hook gives it.
        const QString owner = recovery_ != nullptr ? recovery_->owner_of(tab) : QString();
        if (!autosave_on(owner) || holds_unwritable(tab)) continue;
        if (!tab->save()) {
            const QString name = QFileInfo(text_path(tab->current_path())).fileName();
            statusBar()->showMessage(tr("Autosave failed: %1").arg(name), kAutosaveFailedMs);
        }
    }
}

}  // namespace zun_app
