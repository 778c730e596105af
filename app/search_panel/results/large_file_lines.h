// Lines of a file too large to hold: read in 4 MiB blocks, only the wanted
// lines kept, and each of those only as the window the result list shows
// (so a line of gigabytes costs a few kilobytes). Where every 65,536th line
// starts is remembered for the last few files, so that a window moving back
// and forth in a big file does not read it from its start every time.
// One thread at a time (the line loader's).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/search_panel/results/line_window.h"

namespace zun_app {

class LargeFileLines {
public:
    static constexpr uint64_t kCheckpointLines = 65536;
    static constexpr size_t kFilesKept = 4;
    static constexpr uint64_t kBlockBytes = uint64_t{4} << 20;

    // One wanted line; `column` and `length` place the match the window is
    // cut around (bytes of the line) when `has_match`, else the window is
    // the line's head of up to 1 MiB, to be searched and cut again.
    struct Wanted {
        uint32_t line = 0;
        bool has_match = false;
        uint64_t column = 0;
        uint64_t length = 0;
    };
    struct Found {
        bool found = false;  // the file has that line
        WindowedText text;
    };

    // The lines of `wanted` (ascending, no repeats), one entry each; nothing
    // when the file cannot be opened, is binary or does not decode.
    // `size` and `mtime_ns` identify the version whose line starts are kept.
    std::optional<std::vector<Found>> read(const std::filesystem::path& path, uint64_t size, int64_t mtime_ns,
                                           std::span<const Wanted> wanted);

    // Line starts known for the file (for tests and benchmarks).
    size_t checkpoints(const std::filesystem::path& path) const;

private:
    struct Mark {
        uint64_t offset = 0;
        bool after_cr = false;  // a LF at offset still belongs to the break before
    };
    struct Known {
        std::filesystem::path path;
        uint64_t size = 0;
        int64_t mtime_ns = 0;
        std::vector<Mark> marks;  // marks[k]: where line k x 65,536 starts
    };
    Known& known_for(const std::filesystem::path& path, uint64_t size, int64_t mtime_ns, uint64_t first_offset);
    std::optional<std::vector<Found>> read_decoded(const std::filesystem::path& path, std::span<const Wanted> wanted);

    std::vector<Known> files_;  // the most recently used last
};

}  // namespace zun_app
