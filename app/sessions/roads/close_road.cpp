#include "app/sessions/roads/close_road.h"

#include <QCloseEvent>

#include <algorithm>
#include <chrono>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/tab/document_tab.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/roads/save_road.h"

namespace zun_app {

CloseRoad::CloseRoad(TabHost& host, RecoveryKeeper& keeper, SaveRoad& save, QObject* parent)
    : QObject(parent), host_(host), keeper_(keeper), save_(save) {
    roads().append(this);
}

CloseRoad::~CloseRoad() { roads().removeOne(this); }

QList<CloseRoad*>& CloseRoad::roads() {
    static QList<CloseRoad*> all;
    return all;
}

void CloseRoad::on_tab_close(int index) {
    QWidget* page = host_.page_at(index);
    if (page == nullptr) return;
    auto* tab = qobject_cast<DocumentTab*>(page);
    if (tab == nullptr) {
        host_.remove_tab(index);
        return;
    }
    // A save in flight ends first (its progress shows); it may leave the tab clean.
    if (auto* editor = qobject_cast<EditorWidget*>(tab)) editor->wait_for_save();
    if (host_.index_of(tab) < 0) return;
    if (tab->is_dirty() && !WindowPrompts::current().confirm_close_unsaved(host_.dialog_parent())) return;
    host_.close_tab_now(host_.index_of(tab));
}

QList<DocumentTab*> CloseRoad::dirty_tabs() const {
    // Quitting waits for the saves in flight, never cuts one short.
    for (int i = 0; i < host_.tab_count(); ++i) {
        if (auto* editor = qobject_cast<EditorWidget*>(host_.tab_at(i))) editor->wait_for_save();
    }
    QList<DocumentTab*> dirty;
    for (int i = 0; i < host_.tab_count(); ++i) {
        DocumentTab* tab = host_.tab_at(i);
        if (tab != nullptr && tab->is_dirty()) dirty.append(tab);
    }
    return dirty;
}

// Base fingerprints still being computed get one deadline for all the tabs
// together, so that quitting with many large files waits seconds, not
// seconds per file.
QList<DocumentTab*> CloseRoad::unprotected(const QList<DocumentTab*>& tabs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBaseWaitMs);
    QList<DocumentTab*> asked;
    for (DocumentTab* tab : tabs) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (keeper_.flush(tab, static_cast<int>(std::max<long long>(0, left)))) continue;
        // A record of the last run that waits for the user's answer still
        // holds the edits.
        if (tab->recovery_decision_pending() && !keeper_.file_of(tab).isEmpty()) continue;
        asked.append(tab);
    }
    keeper_.wait_for_writes();
    return asked;
}

bool CloseRoad::save_or_discard(const QList<DocumentTab*>& tabs) {
    if (tabs.isEmpty()) return true;
    QWidget* parent = host_.dialog_parent();
    const WindowPrompts::Unsaved answer = WindowPrompts::current().ask_save_before_closing(parent, tabs.size());
    if (answer == WindowPrompts::Unsaved::Discard) {
        for (DocumentTab* tab : tabs) keeper_.discard(tab);
        keeper_.wait_for_writes();
        return true;
    }
    if (answer != WindowPrompts::Unsaved::Save) return false;

    // A failure of the disk says so; any other refusal gives the tab's own
    // reason.
    const auto failed = [parent](DocumentTab* tab, const QString& reason) {
        if (tab->last_save_cancelled()) return false;
        if (tab->last_save_failed_writing() || reason.isEmpty()) {
            WindowPrompts::current().warn(parent, tr("Save failed"), tr("Could not write to disk."), reason);
        } else {
            WindowPrompts::current().warn(parent, tr("Save failed"), reason, QString());
        }
        return false;
    };
    for (DocumentTab* tab : tabs) {
        QString reason;
        if (!tab->path_empty()) {
            if (!SaveRoad::save_tab(tab, std::nullopt, &reason)) return failed(tab, reason);
            continue;
        }
        if (host_.has_strip()) host_.set_current_page(tab);
        const QString path = WindowPrompts::current().save_file(parent, tr("Save As"), QString());
        if (path.isEmpty() || save_.refuses_save_over_another_tab(tab, path)) return false;
        if (!SaveRoad::save_tab(tab, fs_path(path), &reason)) return failed(tab, reason);
    }
    return true;
}

bool CloseRoad::save_or_discard_dirty_tabs() {
    if (closing_) return true;
    return save_or_discard(unprotected(dirty_tabs()));
}

bool CloseRoad::save_or_discard_dirty_tabs_everywhere() {
    if (!save_or_discard_dirty_tabs()) return false;
    for (CloseRoad* other : QList<CloseRoad*>(roads())) {
        if (other == this || other->closing_) continue;
        const QList<DocumentTab*> asked = other->unprotected(other->dirty_tabs());
        if (asked.isEmpty()) continue;
        other->host_.bring_to_front(false);
        if (!other->save_or_discard(asked)) return false;
    }
    return true;
}

void CloseRoad::accept_close(QCloseEvent* event) {
    event->accept();
    closing_ = true;
    for (int i = 0; i < host_.tab_count(); ++i) {
        if (DocumentTab* tab = host_.tab_at(i)) keeper_.release(tab, RecoveryKeeper::Release::Keep);
    }
}

}  // namespace zun_app
