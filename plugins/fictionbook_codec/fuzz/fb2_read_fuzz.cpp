// Any bytes handed to the FB2 reader: a refusal or a result whose free
// function releases everything.
#include <cstddef>
#include <cstdint>

#include "fictionbook_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditorRichResult result;
    if (fictionbook_codec::fb2_rich_read(data, size, &result) == EDITOR_OK && result.free_result)
        result.free_result(&result);
    return 0;
}
