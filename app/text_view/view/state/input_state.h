// What the user's input has made of the text view: the carets and whether
// they are lit, the input method's preedit text, the clicks that make a
// double or triple click, a drag that extends the primary caret, the shape
// of the pointer, the hovered change marker, and the requests for semantic
// selection chains (serials, grow steps queued while an answer is on its
// way, a stale flag). Written only here, except for the carets, which the
// view and its edit controller move through the caret set's own operations;
// chain serials only grow, and an answered serial never passes the last
// request.
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/text_view/editing/caret_set.h"

namespace zun_app {

// One formatted run of the input method's preedit text.
struct PreeditRun {
    int start = 0;  // UTF-16 offset in the preedit text
    int length = 0;
    bool background = false;  // a background brush; otherwise underlined
};

// The input method's uncommitted text, drawn at the primary caret.
struct Preedit {
    QString text;
    int cursor = 0;  // UTF-16 position of the preedit's own cursor; -1 hides it
    std::vector<PreeditRun> runs;

    bool empty() const { return text.isEmpty(); }
};

// The request-and-replay protocol of semantic selection: each request has a
// serial, grow steps wait while it is outstanding, and an answer counts only
// for the request still outstanding; moved carets make that answer stale.
class ChainRequests {
public:
    struct Answer {
        int steps = 0;      // grow steps (negative: shrink steps) queued for it
        bool stale = false;  // the carets moved since it was asked for
    };

    bool outstanding() const { return request_serial_ != answered_serial_; }
    bool stale() const { return stale_; }
    int pending_steps() const { return pending_steps_; }
    uint64_t request_serial() const { return request_serial_; }
    uint64_t answered_serial() const { return answered_serial_; }

    // A new request; gives its serial.
    uint64_t open_request();
    void add_step() { ++pending_steps_; }
    void take_back_step() {
        if (pending_steps_ > 0) --pending_steps_;
    }
    // The outstanding answer will be dropped: this grow is asked again alone.
    void restart_with_one_step() {
        pending_steps_ = 1;
        stale_ = false;
    }
    // The carets moved: an answer on its way no longer fits them.
    void mark_stale() {
        if (outstanding()) stale_ = true;
    }
    // What the answer to `serial` is for; nothing when `serial` is not the
    // outstanding request (an older one, or one answered or closed).
    std::optional<Answer> answer(uint64_t serial);
    // Every request closed and every queued step dropped (a new document).
    void close_all();

    // Steps replayed from a chain do not drop the chains they walk.
    bool stepping() const { return stepping_; }
    void set_stepping(bool on) { stepping_ = on; }

private:
    int pending_steps_ = 0;
    uint64_t request_serial_ = 0;
    uint64_t answered_serial_ = 0;
    bool stepping_ = false;
    bool stale_ = false;
};

class InputState {
public:
    CaretSet& carets() { return carets_; }
    const CaretSet& carets() const { return carets_; }
    bool caret_visible() const { return caret_visible_; }
    void set_caret_visible(bool on) { caret_visible_ = on; }

    const Preedit& preedit() const { return preedit_; }
    void set_preedit(Preedit preedit) { preedit_ = std::move(preedit); }
    void clear_preedit() { preedit_ = {}; }

    // A press at `point` at `now_ms`: a press this close to the last one, soon
    // enough and after at most two, continues a multi-click. Gives the count.
    int count_press(QPoint point, int64_t now_ms, int double_click_ms);
    // A double click Qt reported: the next press may make it a triple.
    void note_double_click(QPoint point, int64_t now_ms);
    void forget_clicks() { click_count_ = 0; }
    int click_count() const { return click_count_; }
    // A press that a drag extends, until the button is released.
    bool selecting() const { return selecting_; }
    void set_selecting(bool on) { selecting_ = on; }

    // The viewport's cursor shape of the moment; true when it changed.
    bool set_cursor_arrow(bool arrow);
    bool cursor_arrow() const { return cursor_arrow_; }
    // The line of the hovered change marker, or -1; true when it changed.
    bool set_hovered_diff(int line);
    int hovered_diff() const { return hovered_diff_; }

    ChainRequests& chains() { return chains_; }
    const ChainRequests& chains() const { return chains_; }

    // A new document: one caret at the start, no preedit, every chain
    // request closed.
    void reset();

private:
    CaretSet carets_;
    bool caret_visible_ = true;
    Preedit preedit_;
    bool selecting_ = false;
    int click_count_ = 0;
    QPoint last_click_pos_;
    int64_t last_click_ms_ = 0;
    bool cursor_arrow_ = false;
    int hovered_diff_ = -1;
    ChainRequests chains_;
};

}  // namespace zun_app
