// The gate before a file opens as text: a NUL byte in the first 8192 bytes
// marks a file as binary unless it begins with a byte-order mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

// How many leading bytes of a file the gate looks at.
inline constexpr size_t kBinarySniffBytes = 8192;

enum class BinaryGateAction : int {
    OpenAsText = 0,
    AskUser = 1,
    Skip = 2,  // while a session is being restored
};

// A NUL byte within the first min(size, 8192) bytes.
bool looks_binary(std::string_view bytes);

// The bytes begin with a UTF-32, UTF-8 or UTF-16 byte-order mark.
bool has_text_bom(std::string_view bytes);

// True exactly where `binary_gate_action` would not open the file as text.
bool should_ask_binary(bool forced_text, bool plugin_reads_extension, std::string_view bytes);

// `bytes` are the file's first 8192 bytes (or all of a shorter file).
BinaryGateAction binary_gate_action(bool restoring_session, bool forced_text, bool plugin_reads_extension,
                                    std::string_view bytes);

}  // namespace editor
