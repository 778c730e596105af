// Feeds arbitrary bytes to the recovery record reader, as they are and once
// more with the last 8 bytes replaced by the right checksum (so that mutated
// records get past the trailer). Whatever it accepts must serialize back to
// the same bytes; whatever it refuses must come back empty.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/io/fnv1a64.h"
#include "editor/recovery/recovery_record.h"

namespace {

void check(std::string_view bytes) {
    const editor::recovery::ReadResult result = editor::recovery::parse(bytes);
    if (result.status > editor::recovery::kReadCorrupt) std::abort();
    if (result.status != editor::recovery::kReadOk) {
        if (!(result.record == editor::recovery::Record{})) std::abort();
        return;
    }
    if (editor::recovery::serialize(result.record) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    if (size >= 20) {
        std::string resealed(bytes);
        uint64_t sum = editor::fnv1a64(std::string_view(resealed).substr(0, size - 8));
        for (size_t i = 0; i < 8; ++i, sum >>= 8) resealed[size - 8 + i] = static_cast<char>(sum & 0xff);
        check(resealed);
    }
    return 0;
}
