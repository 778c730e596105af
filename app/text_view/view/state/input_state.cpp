#include "app/text_view/view/state/input_state.h"

#include "app/text_view/view/state/state_checks.h"

namespace zun_app {

namespace {

// Presses this close (Manhattan distance in pixels) continue a multi-click.
constexpr int kMultiClickDistance = 4;

}  // namespace

uint64_t ChainRequests::open_request() { return bump(request_serial_, "the chain request serial"); }

std::optional<ChainRequests::Answer> ChainRequests::answer(uint64_t serial) {
    // Only the answer to the request still outstanding counts: an answer that
    // comes again, or one for a request closed when a document was bound,
    // is ignored like one for an older serial.
    if (serial != request_serial_ || serial == answered_serial_) return std::nullopt;
    check_grows(answered_serial_, serial, "the answered chain serial");
    answered_serial_ = serial;
    const Answer out{pending_steps_, stale_};
    pending_steps_ = 0;
    stale_ = false;
    return out;
}

void ChainRequests::close_all() {
    pending_steps_ = 0;
    check_grows(answered_serial_, request_serial_, "the answered chain serial");
    answered_serial_ = request_serial_;
    stale_ = false;
}

int InputState::count_press(QPoint point, int64_t now_ms, int double_click_ms) {
    const bool continues = (point - last_click_pos_).manhattanLength() <= kMultiClickDistance &&
                           now_ms - last_click_ms_ <= double_click_ms && click_count_ <= 2;
    click_count_ = continues ? click_count_ + 1 : 1;
    last_click_pos_ = point;
    last_click_ms_ = now_ms;
    return click_count_;
}

void InputState::note_double_click(QPoint point, int64_t now_ms) {
    click_count_ = 2;
    last_click_pos_ = point;
    last_click_ms_ = now_ms;
}

bool InputState::set_cursor_arrow(bool arrow) {
    if (arrow == cursor_arrow_) return false;
    cursor_arrow_ = arrow;
    return true;
}

bool InputState::set_hovered_diff(int line) {
    if (line == hovered_diff_) return false;
    hovered_diff_ = line;
    return true;
}

void InputState::reset() {
    carets_.items.assign(1, Caret::at(0));
    carets_.chains.clear();
    chains_.close_all();
    preedit_ = {};
    caret_visible_ = true;
}

}  // namespace zun_app
