#include "app/editor_tab/editor/tab_navigation.h"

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

std::pair<int, int> TabNavigation::cursor_line_col() const {
    const TextView* view = tab_.view_;
    if (!view || !tab_.document_ || tab_.frozen_by_disk_change()) return {1, 1};
    return line_col_for_offset(*tab_.document_, view->carets().primary().head);
}

void TabNavigation::collapse_primary_at(uint64_t offset) {
    TextView* view = tab_.view_;
    view->set_primary_range(offset, offset);
    if (tab_.controller_) tab_.controller_->on_caret_moved_externally();
    view->scroll_to_primary();
}

void TabNavigation::jump_to_line(uint32_t line) {
    if (!tab_.view_ || !tab_.document_ || tab_.frozen_by_disk_change()) return;
    const editor::PieceTable& table = tab_.document_->table;
    const uint32_t last = std::max<uint32_t>(table.line_count(), 1) - 1;
    collapse_primary_at(table.offset_of_line(std::min(line, last)));
}

void TabNavigation::reveal_offset(uint64_t offset) {
    if (!tab_.view_ || !tab_.document_ || tab_.frozen_by_disk_change()) return;
    const editor::PieceTable& table = tab_.document_->table;
    offset = std::min(offset, table.size());
    // Back to the start of a UTF-8 sequence (at most three steps) and off
    // the gap of a CR LF pair.
    for (int step = 0; step < 3 && offset > 0 && offset < table.size() && continuation(table.at(offset)); ++step) {
        --offset;
    }
    if (offset > 0 && offset < table.size() && table.at(offset) == '\n' && table.at(offset - 1) == '\r') --offset;
    collapse_primary_at(offset);
}

void TabNavigation::reveal_position(uint32_t line, int column, int rows_above) {
    if (!tab_.view_ || !tab_.document_ || tab_.frozen_by_disk_change()) return;
    const editor::PieceTable& table = tab_.document_->table;
    const uint32_t last = std::max<uint32_t>(table.line_count(), 1) - 1;
    line = std::min(line, last);
    const uint64_t start = table.offset_of_line(line);
    const uint64_t end = std::max(start, table.next_line_start(line));

    ColumnWalk walk(std::max(column, 0));
    if (column > 0) {
        table.for_each_chunk(start, end - start, [&walk](std::string_view chunk) { return walk.feed(chunk); });
    }
    collapse_primary_at(std::min(start + walk.offset(), end));
    tab_.view_->scroll_line_to_top_offset(line, rows_above);
}

}  // namespace zun_app
