// Reading the text fields a plug-in hands over without trusting a NUL to be
// there: every read stops at a known size.
#pragma once

#include <cstddef>
#include <string_view>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace editor {

// Longest descriptor string (id, name, extension, ...) the host reads.
inline constexpr size_t kMaxDescriptorText = 4096;
// Most entries the host reads from one extension or language list.
inline constexpr size_t kMaxDescriptorListEntries = 4096;

// A string of a descriptor: up to its NUL, at most kMaxDescriptorText bytes;
// empty for null.
std::string_view descriptor_text(const char* text);

// Text in a field of known size: up to the first NUL within `size` bytes,
// else all of them; empty for null.
std::string_view bounded_text(const char* data, size_t size);

// A fixed NUL-padded label such as a revision (all bytes used when no NUL).
template <size_t N>
std::string_view bounded_text(const char (&field)[N]) {
    return bounded_text(field, N);
}

// The text a plug-in put into a buffer: `size` bytes of `data`, cut at a NUL
// within them (for names such as the branch that arrive NUL-terminated).
std::string_view buffer_text(const EditorBuffer& buffer);

// True when the null-terminated list holds `key` (exact bytes). A null list
// holds nothing; at most kMaxDescriptorListEntries entries are read.
bool list_contains(const char* const* list, std::string_view key);

}  // namespace editor
