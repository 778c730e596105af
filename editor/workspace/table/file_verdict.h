// Whether a file of a table has been found to be text or binary; learned by
// the readers of find in files and the content index.
#pragma once

#include <cstdint>

namespace editor {

enum class FileVerdict : uint8_t {
    None = 0,    // not judged yet
    Text = 1,
    Binary = 2,  // values of 3 and above are invalid in a table
};

}  // namespace editor
