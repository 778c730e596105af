// The editor tab's navigation: the caret read-out, moves of the primary
// caret to a line, an offset or a line-and-column position (each clamped to
// the text and kept on code-point and CR LF boundaries), the look of the
// search panel's fragment, and the view commands forwarded to the text view.
#include <algorithm>
#include <string_view>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/line_col_for_offset.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

namespace {

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the UTF-8 sequence a lead byte starts; 1 for a byte that
// starts none (it stands for itself, as a decoder's replacement does).
int sequence_length(unsigned char lead) {
    if (lead < 0xC2) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 1;
}

// The byte offset into a line of its first `column` UTF-16 units, found
// without decoding the line beyond that column: a column past the visible
// end (the line without its trailing control characters, the break among
// them) stops at that end, and one between the halves of a surrogate pair
// stops before the pair.
class ColumnWalk {
public:
    explicit ColumnWalk(int column) : column_(column) {}

    // Feeds the next bytes; false once the answer is known.
    bool feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (!step(static_cast<unsigned char>(c))) return false;
        }
        return true;
    }

    // After the line's last byte (or an early stop).
    uint64_t offset() const {
        if (decided_) return answer_;
        return visible_end_;  // the line ended before the column
    }

private:
    bool step(unsigned char byte) {
        if (pending_ > 0) {
            if ((byte & 0xC0) == 0x80) {
                code_point_ = (code_point_ << 6) | (byte & 0x3F);
                ++bytes_;
                if (--pending_ == 0) return finish_code_point();
                return true;
            }
            // A truncated sequence: its bytes so far count as one unit each.
            units_in_ += bytes_ - start_ - 1;
            pending_ = 0;
            code_point_ = 0xFFFD;
            if (!finish_code_point()) return false;
        }
        start_ = bytes_;
        ++bytes_;
        const int length = sequence_length(byte);
        if (length == 1) {
            code_point_ = byte < 0x80 ? byte : 0xFFFD;
            return finish_code_point();
        }
        code_point_ = byte & (0x7F >> length);
        pending_ = length - 1;
        return true;
    }

    bool finish_code_point() {
        const bool control = code_point_ < 0x20 || (code_point_ >= 0x7F && code_point_ <= 0x9F);
        const int width = code_point_ >= 0x10000 ? 2 : 1;
        if (looking_ahead_) {
            // Past the column over control characters only: a visible one
            // after them makes the column a real position.
            if (!control) {
                decided_ = true;
                answer_ = candidate_;
                return false;
            }
            return true;
        }
        if (units_ + units_in_ + width > column_) {
            // The column ends before this code point (or inside it).
            return settle(start_);
        }
        units_ += units_in_ + width;
        units_in_ = 0;
        if (!control) visible_end_ = bytes_;
        if (units_ == column_) return settle(bytes_);
        return true;
    }

    bool settle(uint64_t at) {
        if (at <= visible_end_) {
            decided_ = true;
            answer_ = at;
            return false;
        }
        // Only control characters since the visible end: the column stands
        // only if something visible follows them on the line.
        candidate_ = at;
        looking_ahead_ = true;
        if (at == start_) return finish_code_point();
        return true;
    }

    int column_;
    int units_ = 0;       // UTF-16 units of the code points consumed
    int units_in_ = 0;    // extra units of a truncated sequence
    uint64_t bytes_ = 0;  // bytes fed
    uint64_t start_ = 0;  // where the current code point starts
    uint32_t code_point_ = 0;
    int pending_ = 0;     // continuation bytes still expected
    uint64_t visible_end_ = 0;
    uint64_t candidate_ = 0;
    uint64_t answer_ = 0;
    bool looking_ahead_ = false;
    bool decided_ = false;
};

}  // namespace

std::pair<int, int> EditorWidget::cursor_line_col() const {
    if (!view_ || !document_ || frozen_) return {1, 1};
    return line_col_for_offset(*document_, view_->carets.primary().head);
}

void EditorWidget::collapse_primary_at(uint64_t offset) {
    view_->carets.set_primary_range(offset, offset);
    if (controller_) controller_->on_caret_moved_externally();
    view_->scroll_to_primary();
}

void EditorWidget::jump_to_line(uint32_t line) {
    if (!view_ || !document_ || frozen_) return;
    const editor::PieceTable& table = document_->table;
    const uint32_t last = std::max<uint32_t>(table.line_count(), 1) - 1;
    collapse_primary_at(table.offset_of_line(std::min(line, last)));
}

void EditorWidget::reveal_offset(uint64_t offset) {
    if (!view_ || !document_ || frozen_) return;
    const editor::PieceTable& table = document_->table;
    offset = std::min(offset, table.size());
    // Back to the start of a UTF-8 sequence (at most three steps) and off
    // the gap of a CR LF pair.
    for (int step = 0; step < 3 && offset > 0 && offset < table.size() && continuation(table.at(offset)); ++step) {
        --offset;
    }
    if (offset > 0 && offset < table.size() && table.at(offset) == '\n' && table.at(offset - 1) == '\r') --offset;
    collapse_primary_at(offset);
}

void EditorWidget::reveal_position(uint32_t line, int column, int rows_above) {
    if (!view_ || !document_ || frozen_) return;
    const editor::PieceTable& table = document_->table;
    const uint32_t last = std::max<uint32_t>(table.line_count(), 1) - 1;
    line = std::min(line, last);
    const uint64_t start = table.offset_of_line(line);
    const uint64_t end = std::max(start, table.next_line_start(line));

    ColumnWalk walk(std::max(column, 0));
    if (column > 0) {
        table.for_each_chunk(start, end - start, [&walk](std::string_view chunk) { return walk.feed(chunk); });
    }
    collapse_primary_at(std::min(start + walk.offset(), end));
    view_->scroll_line_to_top_offset(line, rows_above);
}

// The fragment look and forwarded view commands -------------------------------------------

void EditorWidget::set_fragment_look(const QFont& font) {
    fragment_look_ = true;
    if (!view_) return;
    view_->set_font_override(font);
    view_->set_word_wrap(false);
    view_->set_theme_match_fills(true);
}

void EditorWidget::set_highlighted_matches(std::vector<editor::Range> matches, std::optional<size_t> current) {
    if (view_) view_->set_search_matches(std::move(matches), current);
}

void EditorWidget::set_marked_line(int line) {
    if (view_) view_->set_marked_line(line);
}

int EditorWidget::marked_line() const { return view_ ? view_->marked_line : -1; }

bool EditorWidget::has_selection() const {
    if (!view_) return false;
    const Caret& primary = view_->carets.primary();
    return primary.anchor != primary.head;
}

uint32_t EditorWidget::line_count() const { return document_ ? document_->table.line_count() : 0; }

void EditorWidget::prompt_goto_line() {
    if (view_) view_->prompt_jump_to_line();
}

void EditorWidget::toggle_fold_at_caret() {
    if (view_) view_->toggle_fold_at_caret();
}

void EditorWidget::goto_matching_bracket() {
    if (view_) view_->goto_matching_bracket();
}

void EditorWidget::expand_selection_semantic() {
    if (view_) view_->expand_selection_semantic();
}

void EditorWidget::shrink_selection_semantic() {
    if (view_) view_->shrink_selection_semantic();
}

void EditorWidget::select_line() {
    if (view_) view_->select_line();
}

}  // namespace zun_app
