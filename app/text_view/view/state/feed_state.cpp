#include "app/text_view/view/state/feed_state.h"

#include "app/text_view/view/state/state_checks.h"

namespace zun_app {

void FeedState::begin_sweep_epoch(bool restart) {
    if (restart) sweep_counted_ = 0;
    bump(sweep_epoch_, "the row-count sweep's epoch");
}

void FeedState::sweep_reached(uint32_t line) {
    check_grows(sweep_counted_, line, "the lines the row-count sweep counted");
    sweep_counted_ = line;
}

bool FeedState::want_sweep_kick(bool restart) {
    sweep_restart_due_ = sweep_restart_due_ || restart;
    if (sweep_kick_due_) return false;
    sweep_kick_due_ = true;
    return true;
}

bool FeedState::take_sweep_kick() {
    const bool restart = sweep_restart_due_;
    sweep_kick_due_ = false;
    sweep_restart_due_ = false;
    return restart;
}

void FeedState::reset_for_document() {
    clear_reveals();
    long_pass_running_ = false;
    last_viewport_ = {};
}

}  // namespace zun_app
