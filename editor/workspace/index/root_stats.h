// The statistics of one content index folder, kept as "build-stats.txt":
// lines of key=value ended by a line feed, first "version=1", then
// "outcome=<text>", then every counter of kRootCounts in decimal.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace editor::cidx {

class SegmentView;

struct RootStats {
    std::string outcome;  // "finished" after a complete build
    // Set by the builder.
    uint64_t files_left = 0;     // candidates not indexed, left for a later build
    uint64_t just_modified = 0;  // of these, files changed just before their read
    uint64_t table_files = 0;
    uint64_t rich = 0;
    uint64_t large_binary = 0;
    uint64_t large_binary_bytes = 0;
    uint64_t large_unreadable = 0;
    uint64_t binary_known = 0;
    uint64_t binary_learned = 0;
    uint64_t unreadable = 0;
    uint64_t indexed = 0;
    uint64_t utf16_32 = 0;
    uint64_t large_text = 0;
    uint64_t large_text_bytes = 0;
    uint64_t large_text_max = 0;
    uint64_t builder = 0;
    // Set by fill_sizes from the opened segments.
    uint64_t segments = 0;
    uint64_t pairs = 0;
    uint64_t dictionary_bytes = 0;
    uint64_t lists_bytes = 0;
    uint64_t files_bytes = 0;
    uint64_t disk_bytes = 0;

    bool operator==(const RootStats&) const = default;
};

// One saved counter: its key in the file and its field.
struct RootCount {
    std::string_view key;
    uint64_t RootStats::*counter;
};

inline constexpr std::array<RootCount, 22> kRootCounts{{
    {"files_left", &RootStats::files_left},
    {"just_modified", &RootStats::just_modified},
    {"table_files", &RootStats::table_files},
    {"rich", &RootStats::rich},
    {"large_binary", &RootStats::large_binary},
    {"large_binary_bytes", &RootStats::large_binary_bytes},
    {"large_unreadable", &RootStats::large_unreadable},
    {"binary_known", &RootStats::binary_known},
    {"binary_learned", &RootStats::binary_learned},
    {"unreadable", &RootStats::unreadable},
    {"indexed", &RootStats::indexed},
    {"utf16_32", &RootStats::utf16_32},
    {"large_text", &RootStats::large_text},
    {"large_text_bytes", &RootStats::large_text_bytes},
    {"large_text_max", &RootStats::large_text_max},
    {"builder", &RootStats::builder},
    {"segments", &RootStats::segments},
    {"pairs", &RootStats::pairs},
    {"dictionary_bytes", &RootStats::dictionary_bytes},
    {"lists_bytes", &RootStats::lists_bytes},
    {"files_bytes", &RootStats::files_bytes},
    {"disk_bytes", &RootStats::disk_bytes},
}};

inline constexpr std::string_view kStatsName = "build-stats.txt";

// The outcome is written up to its first line feed.
std::string encode_stats(const RootStats& stats);
// Nothing for an empty text, a line without "=", a version other than "1",
// a counter that is not plain decimal digits fitting 64 bits, or no version
// line; unknown keys are ignored and a later line for a key wins.
std::optional<RootStats> decode_stats(std::string_view text);

// Replaces the segment count, the posting count and the byte totals with the
// sums over `views`.
void fill_sizes(std::span<const SegmentView> views, RootStats& stats);

bool save_stats(const std::filesystem::path& folder, const RootStats& stats);
// Nothing when the file is missing, over 1 MiB or malformed.
std::optional<RootStats> load_stats(const std::filesystem::path& folder);

}  // namespace editor::cidx
