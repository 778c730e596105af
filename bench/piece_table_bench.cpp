// Opening, indexing and editing huge files through the piece table.
#include <cstdio>
#include <random>
#include <string>

#include "bench_support.h"
#include "editor/buffer/piece_table.h"

namespace {

constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kMapThreshold = 4ull << 20;

void bench_open_and_index(const std::filesystem::path& path) {
    {
        editor::PieceTable warm;  // first touch of the page cache is not the figure
        warm.load_from_file(path, kMapThreshold);
        warm.finalize_lines();
    }
    editor::PieceTable table;
    bench::Stopwatch sw;
    if (!table.load_from_file(path, kMapThreshold)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), table.last_error().c_str());
        return;
    }
    bench::figure("load_from_file_2gib", sw.ms(), "ms");
    bench::figure("load_progressive", table.is_progressive() ? 1 : 0, "bool");

    sw.restart();
    table.finalize_lines();
    bench::figure("finalize_lines_2gib", sw.ms(), "ms");
    bench::figure("finalize_lines_2gib_lines", table.line_count(), "lines");

    // With the background worker's blocks in, completing scans only the rest.
    editor::PieceTable worked;
    worked.load_from_file(path, kMapThreshold);
    const uint64_t blocks = worked.index_block_count();
    for (uint64_t b = 1; b + 1 < blocks; ++b) {
        editor::BlockNewlines found;
        editor::scan_mapped_block(worked.original_block_bytes(b), found);
        worked.ingest_block_from_worker(b, found, worked.version());
    }
    sw.restart();
    worked.finalize_lines();
    bench::figure("finalize_lines_one_block_left", sw.ms(), "ms");
}

void bench_edits(const std::filesystem::path& path) {
    editor::PieceTable table;
    if (!table.load_from_file(path, kMapThreshold) || !table.finalize_lines()) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return;
    }

    auto time_snapshots = [&](const char* name) {
        constexpr int kRounds = 1000000;
        uint64_t sink = 0;
        bench::Stopwatch sw;
        for (int i = 0; i < kRounds; ++i) sink += table.snapshot().size;
        const double ns = sw.us() * 1000.0 / kRounds;
        if (sink == 0) std::puts("");
        bench::figure(name, ns, "ns");
    };
    time_snapshots("snapshot_fresh_1gib");

    std::mt19937_64 rng(42);
    constexpr int kInserts = 100000;
    const uint64_t heap_before = bench::heap_in_use();
    bench::Stopwatch sw;
    for (int i = 0; i < kInserts; ++i) {
        const uint64_t offset = rng() % (table.size() + 1);
        table.insert(offset, (i % 16) == 0 ? "\n" : "x");
    }
    bench::figure("insert_single_byte_mean_1gib", sw.us() / kInserts, "us");
    bench::figure("pieces_after_inserts", static_cast<double>(table.pieces(table.snapshot()).size()), "pieces");
    bench::figure("heap_growth_after_inserts", static_cast<double>(bench::heap_in_use() - heap_before) / (1 << 20),
                  "MiB");
    time_snapshots("snapshot_after_inserts_1gib");

    constexpr int kLookups = 100000;
    uint64_t sink = 0;
    sw.restart();
    for (int i = 0; i < kLookups; ++i) {
        sink += table.offset_of_line(static_cast<uint32_t>(rng() % table.line_count()));
        sink += table.line_at(rng() % table.size());
    }
    bench::figure("line_lookup_pair_mean_after_inserts", sw.us() / kLookups, "us");

    sw.restart();
    for (int i = 0; i < kLookups; ++i) sink += table.substr(rng() % table.size(), 80).size();
    bench::figure("substr_80_mean_after_inserts", sw.us() / kLookups, "us");
    if (sink == 0) std::puts("");
}

}  // namespace

int main() {
    const auto two = bench::generated_lines("piece_table_bench_2g.txt", 2 * kGiB, 80);
    bench_open_and_index(two);
    const auto one = bench::generated_lines("piece_table_bench_1g.txt", kGiB, 80);
    bench_edits(one);
    return 0;
}
