// Feeds arbitrary text to the statistics reader. What it accepts must encode
// to a text that decodes to the same statistics, and encoding is stable.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/workspace/index/root_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto stats = editor::cidx::decode_stats(text);
    if (!stats) return 0;
    if (stats->outcome.find('\n') != std::string::npos) std::abort();
    const std::string encoded = editor::cidx::encode_stats(*stats);
    const auto again = editor::cidx::decode_stats(encoded);
    if (!again || *again != *stats || editor::cidx::encode_stats(*again) != encoded) std::abort();
    return 0;
}
