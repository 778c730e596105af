// Any bytes handed to the RTF reader: a refusal or a result whose free
// function releases everything.
#include <cstddef>
#include <cstdint>

#include "rtf_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditorRichResult result;
    if (rtf_codec::rtf_rich_read(data, size, &result) == EDITOR_OK && result.free_result)
        result.free_result(&result);
    return 0;
}
