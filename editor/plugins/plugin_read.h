// Opening a file through a plain format plug-in's read entry: the host reads
// and decodes the file, the plug-in turns the text into the text to edit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "editor/plugins/loaded_plugin.h"
#include "editor/encoding/text_encoding.h"

namespace editor {

// Files above this are not read through a plug-in: the whole file would be
// held several times over (bytes, decoded text, plug-in output, copy), where
// the engine's own load maps it. Callers fall back to that load.
inline constexpr uint64_t kPluginReadLimit = uint64_t{64} << 20;

enum class PluginReadError : uint32_t {
    CannotRead = 0,    // the file could not be opened or read
    CannotDecode = 1,  // its bytes are not valid in the forced or detected encoding
    PluginFailed = 2,  // no read entry, a non-zero code, or no data
    TooLarge = 3,      // above kPluginReadLimit
};

struct PluginText {
    std::string text;  // the plug-in's output, UTF-8
    encoding::TextEncoding encoding = encoding::TextEncoding::Utf8;  // what the file was decoded from
};

struct PluginReadResult {
    std::optional<PluginText> text;  // set on success
    PluginReadError error = PluginReadError::PluginFailed;  // when text is empty
    std::string reason;  // one English line naming the cause, when text is empty

    explicit operator bool() const { return text.has_value(); }
};

// Runs on the caller's thread and takes no plug-in turn. The output buffer's
// free entry is called once on every outcome after the plug-in was called.
PluginReadResult read_via_plugin(const LoadedPlugin& plugin, const std::filesystem::path& file,
                                 std::optional<encoding::TextEncoding> forced = std::nullopt);

}  // namespace editor
