// What a find-in-files worker does with one queued slot: the filter check of
// table rows, rich documents (stored texts or extraction, two at a time in
// queue order), whole plain files, and single parts of split files.
#include <algorithm>
#include <cstring>

#include "editor/encoding/binary_gate.h"
#include "editor/encoding/byte_scan.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/io/mapping_guard.h"
#include "editor/io/path_to_utf8.h"
#include "editor/search/text_query.h"
#include "editor/workspace/search/find_pipeline.h"
#include "editor/workspace/search/query_filter.h"
#include "editor/workspace/search/search_one_file.h"
#include "editor/workspace/search/text_parts.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/scan/file_stamp.h"
#include "editor/workspace/table/file_table.h"

namespace editor::detail {

namespace {

constexpr uint64_t kSplitSniffBytes = 65536;

uint64_t count_lf(std::string_view text) {
    return count_byte(reinterpret_cast<const unsigned char*>(text.data()), text.size(), '\n');
}
constexpr uint64_t kLeadBytes = 1025;

// Turns CR LF and lone CR into LF in place, moving the two marks with the
// text.
void normalize_marked(std::string& text, uint64_t& mark_a, uint64_t& mark_b) {
    if (std::memchr(text.data(), '\r', text.size()) == nullptr) return;
    const uint64_t n = text.size();
    uint64_t new_a = mark_a, new_b = mark_b;
    uint64_t w = 0;
    for (uint64_t r = 0; r < n; ++r) {
        if (r == mark_a) new_a = w;
        if (r == mark_b) new_b = w;
        const char c = text[r];
        if (c == '\r') {
            text[w++] = '\n';
            if (r + 1 < n && text[r + 1] == '\n') {
                ++r;
                if (r == mark_a) new_a = w;
                if (r == mark_b) new_b = w;
            }
        } else {
            text[w++] = c;
        }
    }
    if (n == mark_a) new_a = w;
    if (n == mark_b) new_b = w;
    text.resize(w);
    mark_a = new_a;
    mark_b = new_b;
}

}  // namespace

Pipeline::SlotOutput Pipeline::process(const Slot& slot, WorkerBuffers& buffers, MatchBudget& budget) {
    SlotOutput out;
    const SearchEntry& entry = slot.entry;
    if (listing_.filter != nullptr && entry.row >= 0 && listing_.table != nullptr) {
        const auto row = static_cast<size_t>(entry.row);
        std::string& rel = buffers.relative;
        if (!entry.in_overlay) {
            const FileTable& table = *listing_.table;
            rel = table.dir_paths[table.data.file_dir[row]];
            if (!rel.empty()) rel += '/';
            rel += table.file_name(row);
        } else if (listing_.overlay != nullptr && entry.overlay_dir < listing_.overlay_dir_paths.size()) {
            // The folder's prefix ends with its "/" already (none for the root).
            rel = listing_.overlay_dir_paths[entry.overlay_dir];
            rel += listing_.overlay->dirs[entry.overlay_dir]
                       .files[row - listing_.overlay->file_start[entry.overlay_dir]]
                       .name;
        } else {
            rel.clear();
        }
        if (!listing_.filter->admits(rel)) return out;
    }
    std::filesystem::path path = entry.path;
    if (path.empty() && entry.row >= 0) path = listing_.open_path(entry);

    if (entry.rich) {
        process_rich(slot, path, buffers, budget, out);
    } else if (entry.parts < 2) {
        const auto stop = [this] { return stopped(); };
        out.result = search_plain(entry, path, listing_, query_, buffers.read, stop, budget);
    } else {
        process_part(slot, path, buffers, budget, out);
    }
    return out;
}

void Pipeline::process_rich(const Slot& slot, const std::filesystem::path& path, WorkerBuffers& buffers,
                            MatchBudget& budget, SlotOutput& out) {
    const SearchEntry& entry = slot.entry;
    FileSearchStats* stats = listing_.stats;
    const uint64_t t0 = steady_ns();
    if (listing_.stored_text != nullptr && *listing_.stored_text && entry.row >= 0 && !entry.in_overlay) {
        const std::optional<StoredText> stored = (*listing_.stored_text)(static_cast<uint64_t>(entry.row));
        const std::optional<FileStamp> now = stored ? stamp_of(path) : std::nullopt;
        if (now && now->size == stored->size && now->mtime_ns == stored->mtime_ns) {
            const uint64_t size = now->size;
            const int64_t mtime_ns = now->mtime_ns;
            const bool wanted = size <= entry.cap && !stored->text.empty();
            std::string text(wanted ? stored->text.size() : 0, '\0');
            // The text lies in the index's mapping: should the segment be cut
            // short under us, the read faults here and the document is
            // extracted instead.
            const char* from = stored->text.data();
            if (!wanted || run_guarded([&] { std::memcpy(text.data(), from, text.size()); })) {
                if (size > entry.cap) listing_.count_rich_too_large();
                if (wanted) {
                    out.result = collect_matches(path, text, query_, listing_.regex_lines, false, budget);
                    if (out.result) {
                        out.result->size = size;
                        out.result->mtime_ms = mtime_ns / 1'000'000;
                    }
                }
                if (stats) {
                    stats->stored_used.fetch_add(1, std::memory_order_relaxed);
                    stats->stored_ns.fetch_add(steady_ns() - t0, std::memory_order_relaxed);
                }
                return;
            }
        }
    }

    bool turn = false;
    {
        std::unique_lock lock(mutex_);
        doc_turn_.wait(lock, [&] {
            return stopped() || (docs_active_ <= 1 &&
                                 *std::min_element(doc_tickets_.begin(), doc_tickets_.end()) == slot.seq);
        });
        doc_tickets_.erase(std::find(doc_tickets_.begin(), doc_tickets_.end(), slot.seq));
        if (!stopped()) {
            ++docs_active_;
            turn = true;
        }
    }
    doc_turn_.notify_all();

    if (turn && !stopped()) {
        FileReader file;
        const uint64_t open_t0 = stats ? steady_ns() : 0;
        const bool opened = file.open(path);
        count_open(stats, opened, stats ? steady_ns() - open_t0 : 0);
        // The size when opened: the listed one may be stale.
        const uint64_t size = opened ? file.file().size() : 0;
        if (opened && size <= entry.cap) {
            std::string& bytes = buffers.read;
            bytes.clear();
            read_more(file, bytes, size);
            const bool read_ok = !file.failed();
            file.close();
            if (stats) stats->bytes_loaded.fetch_add(bytes.size(), std::memory_order_relaxed);
            const std::function<bool()> stop = [this] { return stopped(); };
            std::optional<std::string> text;
            if (read_ok && extractor_ != nullptr) text = extractor_->extract(path, bytes, stop);
            if (!read_ok) listing_.count_unreadable();
            if (text && !text->empty()) {
                out.result = collect_matches(path, *text, query_, listing_.regex_lines, false, budget);
                if (out.result) stamp(*out.result, path, stats);
            }
        } else if (!opened) {
            listing_.count_unreadable();
        } else {
            listing_.count_rich_too_large();
        }
    }
    if (turn) {
        {
            std::lock_guard lock(mutex_);
            --docs_active_;
        }
        doc_turn_.notify_all();
    }
    if (buffers.read.capacity() > scratch_limit_) {
        buffers.read.clear();
        buffers.read.shrink_to_fit();
    }
    if (stats) {
        stats->extracted.fetch_add(1, std::memory_order_relaxed);
        stats->extract_ns.fetch_add(steady_ns() - t0, std::memory_order_relaxed);
    }
}

void Pipeline::process_part(const Slot& slot, const std::filesystem::path& path, WorkerBuffers& buffers,
                            MatchBudget& budget, SlotOutput& out) {
    const SearchEntry& entry = slot.entry;
    FileSearchStats* stats = listing_.stats;
    const uint64_t t0 = stats ? steady_ns() : 0;
    FileReader file;
    const bool opened = file.open(path);
    count_open(stats, opened, stats ? steady_ns() - t0 : 0);
    uint64_t size = 0;
    if (!opened || !file.current_size(size)) {
        if (entry.part == 0) listing_.count_unreadable();
        return;
    }
    std::string& buffer = buffers.read;
    buffer.clear();
    read_more(file, buffer, kSplitSniffBytes);
    const std::string_view sniff = std::string_view(buffer).substr(0, std::min<size_t>(buffer.size(), kBinarySniffBytes));
    const bool binary = !has_text_bom(sniff) && looks_binary(sniff);
    const encoding::TextEncoding enc = encoding::detect_prefix(buffer);
    if (binary || (enc != encoding::TextEncoding::Utf8 && enc != encoding::TextEncoding::Utf8Bom)) {
        if (entry.part != 0) return;
        file.close();
        const auto stop = [this] { return stopped(); };
        out.result = search_plain(entry, path, listing_, query_, buffer, stop, budget);
        return;
    }
    const uint64_t bom = enc == encoding::TextEncoding::Utf8Bom ? 3 : 0;

    std::optional<PartCut> start;
    if (entry.part == 0) {
        start = PartCut{bom, false};
        listing_.learn_verdict(entry, FileVerdict::Text);
        if (stats) {
            stats->large_files.fetch_add(1, std::memory_order_relaxed);
            stats->large_bytes.fetch_add(size, std::memory_order_relaxed);
        }
    } else {
        start = part_boundary(file, uint64_t{entry.part} * entry.part_len, size, query_, buffer);
    }
    std::optional<PartCut> end;
    if (entry.part + 1 == entry.parts)
        end = PartCut{size, false};
    else
        end = part_boundary(file, uint64_t{entry.part + 1} * entry.part_len, size, query_, buffer);
    if (!start || !end) {
        out.needs_whole = true;
        return;
    }
    out.parted = true;
    if (end->offset <= start->offset) return;

    const uint64_t lead = start->mid_line ? std::min(start->offset - std::min(start->offset, bom), kLeadBytes) : 0;
    const uint64_t tail = std::min(query_.match_bytes() + kLeadBytes, size - std::min(size, end->offset));
    const uint64_t from = start->offset - lead;
    const uint64_t want = end->offset + tail - from;
    file.clear();
    file.seek(from);
    buffer.clear();
    read_more(file, buffer, want);
    if (buffer.size() != want) {
        out.parted = false;
        out.needs_whole = true;
        return;
    }
    file.close();
    uint64_t body_start = lead;
    uint64_t body_end = lead + (end->offset - start->offset);
    normalize_marked(buffer, body_start, body_end);

    const std::string_view body(buffer.data() + body_start, body_end - body_start);
    const std::string_view lead_text(buffer.data(), body_start);
    out.newlines = count_lf(body);
    const size_t last_lf = body.rfind('\n');
    out.has_newline = last_lf != std::string_view::npos;
    out.tail_bytes = out.has_newline ? body.size() - (last_lf + 1) : body.size();
    out.line_start_unseen = start->mid_line && lead_text.find('\n') == std::string_view::npos;
    out.lead = body_start;

    SearchOutcome outcome;
    std::vector<Range> found = query_.find_all_from(buffer, body_start, budget.cap, outcome);
    while (!found.empty() && found.back().start >= body_end) found.pop_back();
    if (!found.empty()) {
        FileSearchResult result;
        result.path = path_to_utf8_generic(path);
        const TextPlace place{0, out.line_start_unseen ? kPreviewLineLimit : 0, end->offset + tail < size, true};
        const bool all = add_matches(result, buffer, found, place, budget);
        result.truncated = !all || (outcome.stop == SearchStop::MatchLimit && found.size() == budget.cap);
        const uint64_t lead_lines = count_lf(lead_text);
        for (FileSearchMatch& m : result.matches) m.line = static_cast<uint32_t>(m.line - std::min<uint64_t>(m.line, lead_lines));
        out.result = std::move(result);
    }
    if (stats) {
        stats->bytes_loaded.fetch_add(buffer.size(), std::memory_order_relaxed);
        stats->read_ns.fetch_add(steady_ns() - t0, std::memory_order_relaxed);
    }
}

}  // namespace editor::detail
