// The editor tab's source-control part: the change gutter (the document's
// hunks against the version-control base, diffed on the shared pool 300 ms
// after the last edit, one diff at a time), the branch, the peek card of one
// hunk with its revert and stage, and the jumps between changed hunks. The
// provider is the first enabled version-control plug-in; without one, for
// a file without a path, outside Normal mode or in UTF-16 (whose bytes the
// provider's NUL-terminated, line-split texts cannot carry) the gutter stays
// empty. GUI thread only, but for the diff task, which works on copies.
#pragma once

#include <QFutureWatcher>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/text_view/view/state/view_decorations.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/document/document.h"
#include "editor/encoding/text_encoding.h"

class QTimer;

namespace editor {
class PluginManager;
}

namespace zun_app {

class DiffPeekPopover;
class EditorWidget;

// A hunk in unified-diff numbering (starts 1-based).
struct HunkLineRange {
    int32_t old_start = 0;
    int32_t old_count = 0;
    int32_t new_start = 0;
    int32_t new_count = 0;
};

// Where a jump to the next or previous changed hunk landed; zeroed when
// there is none.
struct ChangeNavResult {
    bool found = false;
    uint32_t target_line = 0;  // 0-based
    int32_t position = 0;      // 1-based among the hunks
    int32_t count = 0;
};

// The index of the first range that covers the 0-based `line`, or -1. A pure
// deletion covers exactly the line max(new start, 0); any other range the
// lines s - 1 … s - 1 + new count - 1 with s = max(new start, 1).
int find_hunk_index_covering_line(const std::vector<HunkLineRange>& ranges, int line);

class TabVcs {
public:
    static constexpr int kRefreshDelayMs = 300;
    static constexpr int kHoverDelayMs = 400;
    // Undo keys of reverts, apart from every other multi-step edit's.
    static constexpr uint64_t kRevertGroup = uint64_t{1} << 61;

    // A hunk the peek shows.
    struct OpenHunk {
        uint32_t first = 0;
        uint32_t count = 0;
        std::string base;  // UTF-8, each line ending in a line feed
        uint32_t kind = 0;
    };

    TabVcs(EditorWidget& tab, editor::PluginManager& plugins);
    // Waits for a running diff.
    ~TabVcs();
    TabVcs(const TabVcs&) = delete;
    TabVcs& operator=(const TabVcs&) = delete;

    void rebind(editor::Document* document);
    void schedule();
    void recompute();
    // The document as the provider reads it: its text in its encoding with
    // LF ends (UTF-8 when the encoding cannot hold a character).
    std::string text() const;
    const QString& branch() const { return branch_; }

    void on_hovered(int line, const QRect& rect);
    void on_hover_left();
    void on_clicked(int line, const QRect& rect);
    void show_peek(int line, const QRect& rect, bool pinned);
    void close_peek();
    void revert_open_hunk();
    void stage_open_hunk();
    bool goto_change(bool forward, ChangeNavResult& result);

    // Read-outs for the window and tests.
    DiffPeekPopover* popover() const { return popover_; }
    const std::optional<OpenHunk>& open_hunk() const { return open_; }
    bool diff_running() const { return watcher_ != nullptr && watcher_->isRunning(); }
    int hovered_line() const { return hovered_line_; }
    // The markers the gutter shows.
    const std::vector<DiffMarker>& markers() const { return markers_; }

private:
    struct Result {
        std::vector<DiffMarker> markers;
        QString branch;
    };

    const EditorPluginInfo* provider() const;
    // The document may be diffed: a path, Normal mode, not UTF-16.
    bool diffable() const;
    // The encoding text() used, for reading the provider's base text back.
    editor::encoding::TextEncoding sent_encoding() const;
    QString decode_base(const std::string& bytes) const;
    void set_markers(std::vector<DiffMarker> markers);
    void clear_gutter();
    void on_finished();
    static Result run_diff(const EditorPluginInfo* info, std::string path, std::string text);

    EditorWidget& tab_;
    editor::PluginManager& plugins_;
    editor::Document::Subscription subscription_;
    QTimer* refresh_timer_ = nullptr;
    QFutureWatcher<Result>* watcher_ = nullptr;
    bool rerun_pending_ = false;
    QString branch_;
    std::vector<DiffMarker> markers_;
    DiffPeekPopover* popover_ = nullptr;
    QTimer* hover_timer_ = nullptr;
    std::optional<OpenHunk> open_;
    int hovered_line_ = -1;
    QRect hovered_rect_;
    uint64_t reverts_ = 0;
};

}  // namespace zun_app
