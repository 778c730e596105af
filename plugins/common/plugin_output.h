// What every format plug-in does with its outputs: zero the record first,
// copy blocks of bytes into memory from the C allocator, and release them
// through free functions that zero the record again, so a second call does
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "editor_plugin_api.h"

namespace zun_plugin {

// The most text a rich result carries: its chapter offsets are 32-bit and
// the host reads sizes as signed 32-bit, so larger texts are refused rather
// than left to wrap.
inline constexpr uint64_t kMaxRichText = 0x7fffffff;

template <class Record>
void zero(Record* record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(static_cast<void*>(record), 0, sizeof(Record));
}

// Fills `out` with a copy of `len` bytes: max(len, 1) bytes allocated, so an
// empty copy still has a pointer; size `len`, capacity max(len, 1), free
// free_buffer. Null `out`: EDITOR_ERR_INVALID and nothing written; a failed
// allocation: EDITOR_ERR_NO_MEMORY with `out` zeroed. Throws nothing, so the
// pass-through entries call it without the guard.
int copy_to_buffer(const void* bytes, size_t len, EditorBuffer* out);

// Releases data and zeroes the record; null is ignored.
void free_buffer(EditorBuffer* buffer);

// Releases everything a rich result holds (text, each image's name, type and
// bytes, the image array, each chapter title, the chapter array, metadata,
// source and package path) and zeroes it; null is ignored.
void free_rich_result(EditorRichResult* result);

// Releases the pixels and the format name and zeroes the record; null is
// ignored.
void free_image_result(EditorImageResult* image);

// A NUL-terminated copy from the allocator; null when it fails.
char* copy_string(std::string_view text);
// A copy of `len` bytes (max(len, 1) allocated); null when it fails.
unsigned char* copy_bytes(const void* bytes, size_t len);

}  // namespace zun_plugin
