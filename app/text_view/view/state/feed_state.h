// Where the text view's background feed stands: the scheduler it feeds, the
// row-count sweep of a wrapped document (lines counted, its epoch), the
// reveals that keep a jump's target or the document end in sight while rows
// are still being counted, the long-line pass under way, whether the line
// index is still being built, a layout pass that is due, and the viewport
// the last tick saw. Written only here: the sweep's epoch only grows, and
// within one epoch the lines counted only grow.
#pragma once

#include <cstdint>

#include "app/text_view/background/viewport_priority.h"
#include "editor/layout/layout_manager.h"

namespace zun_app {

class BackgroundScheduler;

class FeedState {
public:
    BackgroundScheduler* scheduler() const { return scheduler_; }  // not owned
    void set_scheduler(BackgroundScheduler* scheduler) { scheduler_ = scheduler; }

    // The row-count sweep: a new epoch retires the counts of the earlier
    // ones; `restart` starts it over from line 0.
    void begin_sweep_epoch(bool restart);
    // The sweep's own batches have counted every line below `line`.
    void sweep_reached(uint32_t line);
    uint32_t sweep_counted() const { return sweep_counted_; }
    uint64_t sweep_epoch() const { return sweep_epoch_; }
    // One kick of the sweep after the edits of one command: true when the
    // caller must post it; the posted kick takes whether to restart.
    bool want_sweep_kick(bool restart);
    bool take_sweep_kick();

    // A jump to `line` that the sweep has not counted up to yet.
    void arm_jump_reveal(uint32_t line, bool pending) {
        jump_reveal_line_ = line;
        jump_reveal_pending_ = pending;
    }
    void arm_end_reveal(bool pending) { end_reveal_pending_ = pending; }
    void clear_jump_reveal() { jump_reveal_pending_ = false; }
    void clear_end_reveal() { end_reveal_pending_ = false; }
    void clear_reveals() {
        jump_reveal_pending_ = false;
        end_reveal_pending_ = false;
    }
    bool jump_reveal_pending() const { return jump_reveal_pending_; }
    uint32_t jump_reveal_line() const { return jump_reveal_line_; }
    bool end_reveal_pending() const { return end_reveal_pending_; }
    bool reveal_pending() const { return jump_reveal_pending_ || end_reveal_pending_; }
    // The document's end was asked for (Ctrl+End, the scroll bar at its end)
    // while the line count was an estimate: the view goes to the end again
    // once the count is final.
    void follow_end(bool on) { end_follow_ = on; }
    bool following_end() const { return end_follow_; }
    void stick_to_bottom(bool on) { bottom_stuck_ = on; }
    bool stuck_to_bottom() const { return bottom_stuck_; }

    // The long-line pass of `line` under the layout stamps `stamps`.
    void long_pass_started(uint32_t line, const editor::layout::LayoutStamps& stamps) {
        long_pass_running_ = true;
        long_pass_line_ = line;
        long_pass_stamps_ = stamps;
    }
    void long_pass_stopped() { long_pass_running_ = false; }
    // A pass runs under exactly these stamps.
    bool long_pass_runs_under(const editor::layout::LayoutStamps& stamps) const {
        return long_pass_running_ && long_pass_stamps_ == stamps;
    }
    bool long_pass_running() const { return long_pass_running_; }
    uint32_t long_pass_line() const { return long_pass_line_; }

    void set_index_building(bool on) { index_building_ = on; }
    // The bound document's line index is still being built.
    bool index_building() const { return index_building_; }

    // The font or the viewport changed: the next tick restarts the sweep.
    void mark_layout_due() { layout_due_ = true; }
    bool take_layout_due() {
        const bool due = layout_due_;
        layout_due_ = false;
        return due;
    }

    // Keeps `snapshot` as the last one seen; gives the one before it.
    ViewportSnapshot replace_viewport(const ViewportSnapshot& snapshot) {
        const ViewportSnapshot previous = last_viewport_;
        last_viewport_ = snapshot;
        return previous;
    }

    // A new document: no reveal, no pass, no viewport seen.
    void reset_for_document();

private:
    BackgroundScheduler* scheduler_ = nullptr;
    uint32_t sweep_counted_ = 0;
    uint64_t sweep_epoch_ = 0;
    bool sweep_kick_due_ = false;
    bool sweep_restart_due_ = false;
    bool jump_reveal_pending_ = false;
    uint32_t jump_reveal_line_ = 0;
    bool end_reveal_pending_ = false;
    bool end_follow_ = false;
    bool bottom_stuck_ = false;
    bool long_pass_running_ = false;
    uint32_t long_pass_line_ = 0;
    editor::layout::LayoutStamps long_pass_stamps_;
    bool index_building_ = false;
    bool layout_due_ = false;
    ViewportSnapshot last_viewport_;
};

}  // namespace zun_app
