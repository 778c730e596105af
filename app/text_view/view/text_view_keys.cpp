// The keyboard of the text view: standard key sequences move and extend the
// carets, Escape keeps the primary caret alone, F2 chords work the
// bookmarks, and editing keys and typed text go to the edit controller.
// Which chord is which is the platform's business (QKeyEvent::matches).
#include <QKeyEvent>

#include <algorithm>
#include <cstdint>

#include "app/text_view/editing/caret_steps.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

enum class TextView::Motion : int {
    CharBack,
    CharForward,
    LineUp,
    LineDown,
    WordBack,
    WordForward,
    LineStart,
    LineEnd,
    DocStart,
    DocEnd,
    PageUp,
    PageDown,
};

namespace {

using Motion = TextView::Motion;

struct KeyMotion {
    QKeySequence::StandardKey key;
    Motion motion;
    bool extend;
};

// Tested in this order; the first match acts.
constexpr KeyMotion kKeyMotions[] = {
    {QKeySequence::MoveToPreviousChar, Motion::CharBack, false},
    {QKeySequence::MoveToNextChar, Motion::CharForward, false},
    {QKeySequence::MoveToPreviousLine, Motion::LineUp, false},
    {QKeySequence::MoveToNextLine, Motion::LineDown, false},
    {QKeySequence::MoveToPreviousWord, Motion::WordBack, false},
    {QKeySequence::MoveToNextWord, Motion::WordForward, false},
    {QKeySequence::MoveToStartOfLine, Motion::LineStart, false},
    {QKeySequence::MoveToEndOfLine, Motion::LineEnd, false},
    {QKeySequence::MoveToStartOfDocument, Motion::DocStart, false},
    {QKeySequence::MoveToEndOfDocument, Motion::DocEnd, false},
    {QKeySequence::MoveToPreviousPage, Motion::PageUp, false},
    {QKeySequence::MoveToNextPage, Motion::PageDown, false},
    {QKeySequence::SelectPreviousChar, Motion::CharBack, true},
    {QKeySequence::SelectNextChar, Motion::CharForward, true},
    {QKeySequence::SelectPreviousLine, Motion::LineUp, true},
    {QKeySequence::SelectNextLine, Motion::LineDown, true},
    {QKeySequence::SelectPreviousWord, Motion::WordBack, true},
    {QKeySequence::SelectNextWord, Motion::WordForward, true},
    {QKeySequence::SelectStartOfLine, Motion::LineStart, true},
    {QKeySequence::SelectEndOfLine, Motion::LineEnd, true},
    {QKeySequence::SelectStartOfDocument, Motion::DocStart, true},
    {QKeySequence::SelectEndOfDocument, Motion::DocEnd, true},
    {QKeySequence::SelectPreviousPage, Motion::PageUp, true},
    {QKeySequence::SelectNextPage, Motion::PageDown, true},
};

// Moves the head of every caret to `target(head)`; the anchor follows
// unless extending. The moved carets forget their hints (End's affinity
// included: the head got where it is by a logical step), and carets that
// meet merge.
template <class Target>
void move_every_head(CaretSet& carets, uint64_t size, bool extend, Target target) {
    for (Caret& c : carets.items) {
        c.head = target(std::min(c.head, size));
        if (!extend) c.anchor = c.head;
        c.reset_hints();
        c.end_affinity = 0;
    }
    carets.normalize_and_dedup();
}

bool is_key(const QKeyEvent* event, Qt::Key key) { return event->key() == key; }

}  // namespace

void TextView::run_motion(Motion motion, bool extend, int pages) {
    const editor::Document& doc = *doc_;
    const editor::PieceTable& table = doc.table;
    const uint64_t size = table.size();
    CaretSet& carets = input_.carets();
    const QtGraphemeSegmenter& segmenter = segmenter_;
    // Character steps treat a CR LF pair as one, so no caret ever stands
    // between the two bytes of a raw CRLF file's line break.
    switch (motion) {
        case Motion::CharBack:
            move_every_head(carets, size, extend, [&](uint64_t h) { return prev_cluster_stop(table, segmenter, h); });
            break;
        case Motion::CharForward:
            move_every_head(carets, size, extend, [&](uint64_t h) { return next_cluster_stop(table, segmenter, h); });
            break;
        case Motion::LineUp:
        case Motion::LineDown: {
            const int delta = motion == Motion::LineUp ? -1 : 1;
            // By visual x, so that the caret keeps its screen column over
            // wide and proportional text; several carets move line-wise.
            if (metrics_.word_wrap() || (layout_ && carets.items.size() == 1)) {
                move_caret_visual(delta, extend);
            } else {
                carets.move_vertical(extend, doc, delta);
            }
            break;
        }
        case Motion::WordBack:
            carets.move_word_prev(extend, doc);
            break;
        case Motion::WordForward:
            carets.move_word_next(extend, doc);
            break;
        case Motion::LineStart:
        case Motion::LineEnd: {
            const bool end = motion == Motion::LineEnd;
            if (metrics_.word_wrap()) {
                move_caret_visual_home_end(end, extend);
                break;
            }
            move_every_head(carets, size, extend, [&](uint64_t h) {
                const uint32_t line = table.line_at(h);
                // The end stops before the line break, a CR LF as a whole.
                return end ? line_content_end(table, line) : std::min(table.offset_of_line(line), h);
            });
            break;
        }
        case Motion::DocStart:
            move_every_head(carets, size, extend, [](uint64_t) { return uint64_t{0}; });
            break;
        case Motion::DocEnd:
            move_every_head(carets, size, extend, [&](uint64_t) { return size; });
            arm_end_reveal();
            break;
        case Motion::PageUp:
        case Motion::PageDown: {
            // Line-wise also with wrap on: a page is lines, as the viewport
            // counts them.
            const int delta = motion == Motion::PageUp ? -1 : 1;
            for (int k = 0; k < pages; ++k) carets.move_vertical(extend, doc, delta);
            break;
        }
    }
}

void TextView::keyPressEvent(QKeyEvent* event) {
    // A key queued before a switch away from this view's tab goes nowhere:
    // neither into this hidden text nor on to the window's shortcuts.
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (!doc_) {
        event->ignore();
        return;
    }
    const int pages = visible_line_count();
    for (const KeyMotion& entry : kKeyMotions) {
        if (!event->matches(entry.key)) continue;
        feed_.clear_end_reveal();
        feed_.follow_end(false);
        run_motion(entry.motion, entry.extend, pages);
        if (controller_) controller_->on_caret_moved_externally();
        after_user_action(true);
        event->accept();
        return;
    }

    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->matches(QKeySequence::Cancel) || is_key(event, Qt::Key_Escape)) {
        input_.carets().collapse_to_primary();
        after_user_action(true);
        event->accept();
        return;
    }
    if (is_key(event, Qt::Key_F2)) {
        if (mods & Qt::ControlModifier) {
            toggle_bookmark_on_primary_line();
            event->accept();
            return;
        }
        if (mods & Qt::ShiftModifier) {
            jump_to_bookmark(-1);
            event->accept();
            return;
        }
        if (mods == Qt::NoModifier) {
            jump_to_bookmark(1);
            event->accept();
            return;
        }
        // Other chords (Alt+F2, say) are not the bookmarks'.
    }
    EditController* controller = controller_;
    if (!controller) {
        event->ignore();
        return;
    }

    const bool control = mods & Qt::ControlModifier;
    if (is_key(event, Qt::Key_Tab)) {
        controller->insert_tab();
    } else if (is_key(event, Qt::Key_Backspace)) {
        control ? controller->delete_word_backward() : controller->backspace();
    } else if (is_key(event, Qt::Key_Return) || is_key(event, Qt::Key_Enter)) {
        controller->insert_newline();
    } else if (is_key(event, Qt::Key_Delete)) {
        control ? controller->delete_word_forward() : controller->delete_forward();
    } else {
        const QString text = event->text();
        // Chords with Control or Alt are commands of someone else, never text.
        // The first code point decides, so that a key that types a character
        // beyond the first plane (a surrogate pair) is text too.
        const bool typed = !text.isEmpty() && QChar::isPrint(QStringView(text).toUcs4().front()) &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier));
        if (!typed) {
            event->ignore();
            return;
        }
        controller->type_text(text);
    }
    after_user_action(true);
    event->accept();
}

}  // namespace zun_app
