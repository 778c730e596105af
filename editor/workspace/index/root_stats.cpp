#include "editor/workspace/index/root_stats.h"

#include "editor/workspace/index/segment_view.h"
#include "editor/workspace/index/small_file.h"

namespace editor::cidx {

namespace {

constexpr uint64_t kReadCap = uint64_t{1} << 20;

std::optional<uint64_t> parse_decimal(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::string encode_stats(const RootStats& stats) {
    std::string text = "version=1\noutcome=";
    text += std::string_view(stats.outcome).substr(0, stats.outcome.find('\n'));
    text += '\n';
    for (const RootCount& count : kRootCounts) {
        text += count.key;
        text += '=';
        text += std::to_string(stats.*count.counter);
        text += '\n';
    }
    return text;
}

std::optional<RootStats> decode_stats(std::string_view text) {
    if (text.empty()) return std::nullopt;
    RootStats stats;
    bool versioned = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "version") {
            if (value != "1") return std::nullopt;
            versioned = true;
            continue;
        }
        if (key == "outcome") {
            stats.outcome.assign(value);
            continue;
        }
        for (const RootCount& count : kRootCounts) {
            if (count.key != key) continue;
            const std::optional<uint64_t> number = parse_decimal(value);
            if (!number) return std::nullopt;
            stats.*count.counter = *number;
            break;
        }
    }
    if (!versioned) return std::nullopt;
    return stats;
}

void fill_sizes(std::span<const SegmentView> views, RootStats& stats) {
    stats.segments = views.size();
    stats.pairs = 0;
    stats.dictionary_bytes = 0;
    stats.lists_bytes = 0;
    stats.files_bytes = 0;
    stats.disk_bytes = 0;
    for (const SegmentView& view : views) {
        const SegmentSizes sizes = view.sizes();
        stats.pairs += view.posting_count();
        stats.dictionary_bytes += sizes.dictionary_bytes;
        stats.lists_bytes += sizes.lists_bytes;
        stats.files_bytes += sizes.files_bytes;
        stats.disk_bytes += sizes.disk_bytes;
    }
}

bool save_stats(const std::filesystem::path& folder, const RootStats& stats) {
    return write_index_file(folder, kStatsName, encode_stats(stats));
}

std::optional<RootStats> load_stats(const std::filesystem::path& folder) {
    const std::optional<std::string> text = read_small_file(folder / kStatsName, kReadCap);
    if (!text) return std::nullopt;
    return decode_stats(*text);
}

}  // namespace editor::cidx
