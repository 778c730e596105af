// The stored text of a rich document that the content index hands to find in
// files, with the size and time the index recorded for the file; find in
// files uses it only while they match the file on disk.
#pragma once

#include <cstdint>
#include <string_view>

namespace editor {

struct StoredText {
    std::string_view text;  // into the segment mapping: valid while the provider's index is alive
    uint64_t size = 0;
    int64_t mtime_ns = 0;  // nanoseconds since the Unix epoch
};

}  // namespace editor
