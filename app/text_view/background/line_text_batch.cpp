#include "app/text_view/background/line_text_batch.h"

#include <algorithm>

#include "editor/buffer/piece_table.h"

namespace zun_app {

LineTextBatch collect_line_texts(const editor::PieceTable& table, uint32_t first_line, uint32_t end_line,
                                 uint64_t budget, uint64_t long_line) {
    LineTextBatch batch;
    const uint32_t lines = table.line_count();
    end_line = std::min(end_line, lines);
    const uint64_t size = table.size();
    uint64_t start = first_line < end_line ? table.offset_of_line(first_line) : 0;
    for (uint32_t line = first_line; line < end_line; ++line) {
        const uint64_t next = line + 1 < lines ? table.offset_of_line(line + 1) : size;
        const uint64_t raw = next > start ? next - start : 0;
        // Sizes with the line break still on; the break is one or two bytes.
        if (raw > long_line + 2) {
            batch.stopped_at_long_line = true;
            break;
        }
        if (!batch.texts.empty() && batch.bytes + raw > budget) break;
        std::string text = table.substr(start, raw);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.size() > long_line) {
            batch.stopped_at_long_line = true;
            break;
        }
        batch.bytes += text.size();
        batch.texts.push_back(std::move(text));
        start = next;
    }
    return batch;
}

}  // namespace zun_app
