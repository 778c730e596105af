// The stored text of a rich document that the content index hands to find in
// files, with the size and time the index recorded for the file.
//
// Stand-in: the content index's query side is not built yet; this record
// holds only what find in files reads of it.
#pragma once

#include <cstdint>
#include <string_view>

namespace editor {

struct StoredText {
    std::string_view text;  // valid while the provider's index is alive
    uint64_t size = 0;
    int64_t mtime_ns = 0;  // nanoseconds since the Unix epoch
};

}  // namespace editor
