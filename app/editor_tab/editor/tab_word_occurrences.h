// The text editor tab's word occurrences: the other places of the word at
// the caret, marked near the view (and around the caret when it is off
// screen), and the jumps to the next and previous one. Independent of the
// find bar: always case-sensitive, whole-word and literal.
#pragma once

#include <cstdint>

#include "editor/buffer/range.h"

class QTimer;

namespace zun_app {

class EditorWidget;

class TabWordOccurrences {
public:
    explicit TabWordOccurrences(EditorWidget& tab) : tab_(tab) {}

    // Restarts the debounce of the recompute. A tab out of sight when it
    // ends (a session restore's tab, hidden by the next one a turn later)
    // recomputes when it is shown: laying out the rows near the caret costs
    // more than anything else the tab does for its first show.
    void schedule();
    void recompute();
    // The tab came into sight.
    void shown();
    void next();
    void prev();
    // The first chunk of a jump: the bytes the view shows, at least the
    // smallest step and at most the largest window of the windowed search.
    uint64_t viewport_byte_span() const;
    void jump_to(const editor::Range& range);

private:
    EditorWidget& tab_;
    QTimer* timer_ = nullptr;  // a child of the tab, made at the first schedule
    bool due_on_show_ = false;
};

}  // namespace zun_app
