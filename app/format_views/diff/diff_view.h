// The read-only tab that shows one file's version-control differences side
// by side: a top bar (file, counts, axis, whole-file stage or unstage), a
// strip naming the two columns, and the scrolling body of rows and hunk
// bands. The tab changes nothing itself: it asks the window to stage,
// unstage or discard through its signals, and the window hands it a fresh
// model afterwards. Copy takes the new side of the shown lines.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

#include "app/editor_tab/tab/document_tab.h"
#include "app/format_views/diff/diff_model.h"
#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_app {

class DiffBody;
class DiffColumnsHeader;
class DiffTopBar;

class DiffView : public DocumentTab {
    Q_OBJECT

public:
    // What from_abi takes from a provider at most; a record claiming more is
    // refused (with one log line) rather than trusted.
    static constexpr uint64_t kMaxRecordItems = uint64_t{1} << 25;

    explicit DiffView(QWidget* parent = nullptr);
    ~DiffView() override;

    // The model of a provider's two records (either may be null), copied
    // whole: nothing of the records is kept. `mode` 1 is staged, any other
    // value unstaged. Records that break their own rules are read safely: a
    // null array with a count, or a count over kMaxRecordItems, reads as
    // empty; spans are clamped to their text, negative counts read as 0 and
    // line numbers saturate. Each such fault is logged once per call.
    static DiffModel from_abi(const EditorSideBySideDiff* diff, const EditorVcsHunkList* hunks,
                              const QString& abs_path, int mode);

    void set_model(const DiffModel& model);
    const DiffModel& model() const { return model_; }
    // The hunk a request with `index` names, so that the window can see
    // whether a fresh model still has the same hunk there; none outside.
    std::optional<DiffHunk> hunk(int index) const;

    // Suppresses stage, unstage and discard, showing `reason` in the bands.
    void setActionsBlocked(bool blocked, const QString& reason);
    bool actions_blocked() const { return actions_blocked_; }
    const QString& blocked_reason() const { return blocked_reason_; }

    DiffTopBar* top_bar() const { return top_bar_; }
    DiffColumnsHeader* columns_header() const { return header_; }
    DiffBody* body() const { return body_; }

    // DocumentTab.
    bool can_recover() const override { return false; }
    bool recovery_decision_pending() const override { return false; }
    bool is_dirty() const override { return false; }
    bool is_read_only() const override { return true; }
    bool path_empty() const override { return model_.abs_path.isEmpty(); }
    std::filesystem::path current_path() const override;
    bool save() override { return false; }
    bool save_as(const std::filesystem::path&) override { return false; }
    bool last_save_cancelled() const override { return false; }
    void undo() override {}
    void redo() override {}
    void cut() override {}
    // The text of every row that is not a removed one, each ended by a line
    // feed.
    void copy() override;
    void paste() override {}
    void select_all() override {}

signals:
    void stageRequested(const QString& absPath);
    void unstageRequested(const QString& absPath);
    // op: 0 stage, 1 unstage, 2 discard; hunkIndex: the hunk's place in the
    // model's list.
    void hunkApplyRequested(const QString& absPath, int op, int hunkIndex);

private:
    void file_action();
    void hunk_action(int op, int hunk);
    void relayout_body();

    DiffModel model_;
    bool actions_blocked_ = false;
    QString blocked_reason_;
    DiffTopBar* top_bar_ = nullptr;
    DiffColumnsHeader* header_ = nullptr;
    DiffBody* body_ = nullptr;
};

}  // namespace zun_app
