// The unsaved-changes policy of a window: keep-unsaved (the recovery keeper
// writes records) and autosave (dirty text tabs saved on a timer), each a
// global setting that an open project's file may override.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

#include "app/projects/project/unsaved_overrides.h"

class QTimer;

namespace zun_app {

namespace project {
struct Result;
}

class EditorWidget;
class RecoveryKeeper;
class TabHost;

class UnsavedPolicy : public QObject {
    Q_OBJECT

public:
    static constexpr int kAutosaveFailedMs = 8000;
    struct Policy {
        bool keep_unsaved = true;
        bool autosave = false;
    };

    // `keeper` gives each tab's owner, as its records are kept under.
    UnsavedPolicy(TabHost& host, const RecoveryKeeper& keeper, QObject* parent = nullptr);

    // A project's override where its file sets one, else the global setting.
    Policy policy_of(const QString& owner) const;
    bool keep_unsaved(const QString& owner) const { return policy_of(owner).keep_unsaved; }
    bool autosave_on(const QString& owner) const { return policy_of(owner).autosave; }
    // Stores the overrides a project's file gives, then syncs the timer.
    void note_project_policy(const QString& owner, const project::Result& result);
    // Drops a closed project's overrides (the caller syncs the timer).
    void forget_project_policy(const QString& owner) { project_overrides_.remove(owner); }
    // Runs the autosave timer while the global setting or any project turns
    // autosave on, at the period of "settings/autosave/intervalSec".
    void sync_autosave_timer();
    // The autosave period for a stored interval in seconds.
    static int autosave_period_ms(int interval_sec);
    QTimer* autosave_timer() const { return autosave_timer_; }
    // Saves the dirty text tabs whose owner has autosave on, never with a
    // question: a tab that waits for the user, holds a character its
    // encoding cannot write or whose file is write-protected is passed over,
    // said once in the status bar until its reason changes. The writes run
    // on the save worker; a failure is told when it ends.
    void autosave_now();

private:
    // What the last autosave scan found about a tab's unwritable characters
    // (a full pass over a large document), kept while its text and encoding
    // stay the same.
    struct UnwritableMemo {
        std::shared_ptr<const void> root;
        int encoding = -1;
        bool unwritable = false;
    };
    bool holds_unwritable(EditorWidget* tab);
    void note_autosave(EditorWidget* tab, bool saved, const QString& skipped);

    TabHost& host_;
    const RecoveryKeeper& keeper_;
    QTimer* autosave_timer_ = nullptr;
    QHash<QString, UnsavedOverrides> project_overrides_;
    QHash<const EditorWidget*, UnwritableMemo> unwritable_memo_;
    QHash<const EditorWidget*, QString> skip_told_;  // the reason last shown per passed-over tab
};

}  // namespace zun_app
