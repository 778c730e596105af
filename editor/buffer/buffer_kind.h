// Which of a piece table's two buffers a slice lies in.
#pragma once

#include <cstdint>

namespace editor {

enum class BufferKind : uint8_t {
    Original = 0,  // the file as loaded (owned string or read-only mapping)
    Added = 1,     // the append-only buffer of inserted bytes
};

}  // namespace editor
