// Feeds arbitrary text to the statistics reader and checks it against an
// independent reading of the format (lines at LF; "version=1" required; each
// known counter plain decimal digits fitting 64 bits, the last line for a key
// winning; other keys ignored). What it accepts must encode to a text that
// decodes to the same statistics, and encoding is stable.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "editor/workspace/index/root_stats.h"

namespace {

using editor::cidx::RootStats;

std::optional<RootStats> reference_decode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    RootStats stats;
    bool versioned = false;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "version") {
            if (value != "1") return std::nullopt;
            versioned = true;
        } else if (key == "outcome") {
            stats.outcome = value;
        } else {
            for (const auto& count : editor::cidx::kRootCounts) {
                if (count.key != key) continue;
                uint64_t number = 0;
                if (value.empty() || value.front() < '0' || value.front() > '9') return std::nullopt;
                const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
                if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
                stats.*count.counter = number;
            }
        }
    }
    if (!versioned) return std::nullopt;
    return stats;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto stats = editor::cidx::decode_stats(text);
    if (stats != reference_decode(text)) std::abort();
    if (!stats) return 0;
    const std::string encoded = editor::cidx::encode_stats(*stats);
    const auto again = editor::cidx::decode_stats(encoded);
    if (!again || *again != *stats || editor::cidx::encode_stats(*again) != encoded) std::abort();
    return 0;
}
