// Sizing of large text buffers. A freshly allocated buffer of hundreds of
// MiB costs more in first-touch page faults than the work that fills it;
// asking the kernel for transparent huge pages cuts that cost several-fold.
#pragma once

#include <cstddef>
#include <string>

namespace editor {

// Buffers at least this large are worth huge pages.
inline constexpr size_t kHugePageWorthy = size_t{64} << 20;

// Resizes `out` to `size` bytes (contents unspecified past what it held),
// advising huge pages for the new memory first when it is large. Only a hint:
// without transparent huge pages it is a plain resize.
void resize_large(std::string& out, size_t size);

// Resizes `out` to `size` bytes, the new memory's pages first brought in by
// `threads` threads side by side (each in its own part), so that the
// kernel's zeroing of them is shared out instead of falling on the one
// thread that resizes. With several threads no huge pages are asked for
// (their compaction would serialise the threads when memory is short).
void resize_large_parallel(std::string& out, size_t size, size_t threads);

}  // namespace editor
