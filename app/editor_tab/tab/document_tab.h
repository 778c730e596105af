// The common interface of every tab that shows one document: what the main
// window and the document roads ask of a tab whatever its kind (unsaved
// changes, its file, saving, the edit and find commands, crash recovery).
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>

#include "app/editor_tab/tab/recovery_capture.h"
#include "app/help/help_target.h"

namespace zun_app {

class DocumentTab : public QWidget {
    Q_OBJECT

public:
    explicit DocumentTab(QWidget* parent = nullptr);
    ~DocumentTab() override;

    // Recovery. A tab kind that overrides none of these captures nothing,
    // so the recovery keeper neither writes nor deletes a record for it.
    virtual bool can_recover() const;
    virtual RecoveryCapture capture_recovery() const;
    // Blocks up to `milliseconds` until a base fingerprint being computed is
    // ready.
    virtual void wait_for_recovery_base(int milliseconds);
    virtual RecoveryCapture capture_recovery_without_base() const;
    virtual bool recovery_decision_pending() const;

    // State and saving. save() false with last_save_cancelled() false makes
    // the save road offer Save As; with the flag set the road ends silently.
    virtual bool is_dirty() const = 0;
    virtual bool is_read_only() const;
    virtual bool path_empty() const = 0;
    virtual std::filesystem::path current_path() const = 0;
    virtual bool save() = 0;
    virtual bool save_as(const std::filesystem::path& target) = 0;
    virtual bool last_save_cancelled() const;
    // The last save failed while writing the file (creating, writing or
    // replacing it: the disk's fault), not at a refusal of the tab's own.
    virtual bool last_save_failed_writing() const;

    // Edit commands.
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void select_all() = 0;

    // Find: without a find UI both do nothing; without a replace UI
    // show_replace is show_find.
    virtual void show_find();
    virtual void show_replace();

    // Names the tab's recovery record: a fresh UUID without braces, replaced
    // by the owner when it restores the tab from a record.
    QString recovery_id;
    // The display title of a tab without a file; set by the owner.
    QString title;

signals:
    void dirtyChanged(bool dirty);
    void pathChanged();
    // A change a recovery capture must see.
    void contentChanged();
    // A banner's Learn more link.
    void helpRequested(const zun_app::help::HelpTarget& target);
};

}  // namespace zun_app
