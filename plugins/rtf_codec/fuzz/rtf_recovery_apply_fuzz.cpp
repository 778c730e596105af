// A base and a recovery payload cut from the input (its first two bytes give
// the base's length): recovery either refuses, reports a hunk it cannot
// place within the payload's hunks, or reads the patched file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rtf_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t base_len = size_t(data[0]) | size_t(data[1]) << 8;
    const uint8_t* rest = data + 2;
    const size_t rest_len = size - 2;
    if (base_len > rest_len) base_len = rest_len;
    EditorRichResult result;
    size_t unplaced = SIZE_MAX;
    const int code = rtf_codec::rtf_recovery_apply(rest, base_len, rest + base_len, rest_len - base_len, &result,
                                                   &unplaced);
    if (code == EDITOR_OK && result.free_result) result.free_result(&result);
    // Every hunk is at least 24 bytes, so a failing index lies within them.
    if (code == EDITOR_ERR_PATCH_MISMATCH && unplaced > rest_len / 24) std::abort();
    return 0;
}
