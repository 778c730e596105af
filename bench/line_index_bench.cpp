// Line index figures over a generated 1 GiB file of 80-byte lines, read
// through a mapping: scan throughput (one thread, warm), index memory per LF,
// and the cost of writing and reading its cache record.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "bench_support.h"
#include "editor/buffer/buffer_line_index.h"
#include "editor/io/line_index_record.h"

namespace {

constexpr uint64_t kFileSize = uint64_t{1} << 30;

struct Mapping {
    const char* data = nullptr;
    uint64_t size = 0;
};

Mapping map_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    Mapping m;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) m = {static_cast<const char*>(p), static_cast<uint64_t>(st.st_size)};
    }
    ::close(fd);
    return m;
}

// Scans every block; returns the number of LFs found.
uint64_t scan_all(std::string_view bytes) {
    uint64_t lfs = 0;
    for (uint64_t start = 0; start < bytes.size(); start += editor::kIndexBlockSize)
        lfs += editor::scan_block(bytes.substr(start, editor::kIndexBlockSize)).offsets.size();
    return lfs;
}

}  // namespace

int main() {
    const std::filesystem::path path = bench::generated_lines("line_index_bench_1g_80.txt", kFileSize, 80);
    const Mapping m = map_file(path);
    if (m.data == nullptr) {
        std::fprintf(stderr, "cannot map %s\n", path.c_str());
        return 1;
    }
    const std::string_view bytes(m.data, m.size);

    scan_all(bytes);  // warm the page cache and the mapping
    double best = 1e9;
    uint64_t lfs = 0;
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch sw;
        lfs = scan_all(bytes);
        best = std::min(best, sw.seconds());
    }
    bench::figure("scan_block_throughput", static_cast<double>(m.size) / best / 1e9, "GB/s");

    const uint64_t heap_before = bench::heap_in_use();
    bench::Stopwatch ingest_sw;
    editor::BufferLineIndex index;
    index.begin_progressive(m.size, editor::kIndexBlockSize);
    for (uint64_t b = 0; b < index.block_count(); ++b)
        index.ingest_block(b, editor::scan_block(bytes.substr(b * editor::kIndexBlockSize, editor::kIndexBlockSize)));
    const double ingest_s = ingest_sw.seconds();
    const uint64_t heap_growth = bench::heap_in_use() - heap_before;
    bench::figure("index_build_1g", ingest_s * 1e3, "ms");
    bench::figure("index_heap_per_lf", static_cast<double>(heap_growth) / static_cast<double>(lfs), "bytes/LF");
    bench::figure("index_memory_bytes_per_lf", static_cast<double>(index.memory_bytes()) / static_cast<double>(lfs),
                  "bytes/LF");
    bench::figure("index_lfs_1g", static_cast<double>(lfs), "LFs");

    // Queries on the complete index.
    {
        bench::Stopwatch sw;
        uint64_t sink = 0;
        constexpr int kQueries = 1'000'000;
        for (int i = 0; i < kQueries; ++i) sink += index.line_at_offset((uint64_t(i) * 1'000'003) % m.size);
        bench::figure("line_at_offset", sw.ms() * 1e6 / kQueries, "ns");
        sw.restart();
        for (int i = 0; i < kQueries; ++i) sink += *index.exact_offset_of_line((uint64_t(i) * 1009) % lfs);
        bench::figure("exact_offset_of_line", sw.ms() * 1e6 / kQueries, "ns");
        if (sink == 42) std::puts("");
    }

    const editor::SidecarKey key = editor::make_sidecar_key(m.data, m.size, 1);
    bench::Stopwatch sw;
    const std::string record = editor::serialize_index(index, key);
    bench::figure("record_write_1g", sw.ms(), "ms");
    bench::figure("record_size_1g", static_cast<double>(record.size()) / 1e6, "MB");
    sw.restart();
    std::optional<editor::BufferLineIndex> back = editor::deserialize_index(record, key);
    bench::figure("record_read_1g", sw.ms(), "ms");
    if (!back || back->exact_original_newline_count() != lfs) {
        std::fprintf(stderr, "record did not read back\n");
        return 1;
    }
    ::munmap(const_cast<char*>(m.data), m.size);
    return 0;
}
