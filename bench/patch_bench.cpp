// Measuring the change between a saved and a current snapshot of a huge
// mapped document (the recovery capture's first step), building its hunks,
// and encoding, decoding, placing and applying text patches.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor/patch/snapshot_hunks.h"
#include "editor/patch/text_patch.h"
#include "editor/buffer/piece_table.h"

namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kMapThreshold = 4 * kMiB;
constexpr uint64_t kContext = 64;

// Random single-line edits spread over the whole text: inserts of a few
// bytes and erases of a few bytes, as typing and deleting would make.
void edit(editor::PieceTable& table, int count, uint32_t seed) {
    std::mt19937_64 rng(seed);
    for (int i = 0; i < count; ++i) {
        const uint64_t at = rng() % table.size();
        if (rng() % 3 == 0) {
            table.erase(at, 1 + rng() % 8);
        } else {
            table.insert(at, "edit" + std::to_string(i));
        }
    }
}

struct Measure {
    double change_ms = 0;
    uint64_t pieces = 0;
    uint64_t change_bytes = 0;
};

Measure measure(const std::filesystem::path& path, int edits) {
    editor::PieceTable table;
    if (!table.load_from_file(path, kMapThreshold) || !table.finalize_lines()) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), table.last_error().c_str());
        return {};
    }
    const editor::PieceTable::Snapshot clean = table.snapshot();
    edit(table, edits, 42);
    const editor::PieceTable::Snapshot current = table.snapshot();
    Measure m;
    m.pieces = table.pieces(current).size();
    editor::snapshot_change_bytes(table, clean, current, kContext);  // warm the allocator
    constexpr int kRounds = 5;
    bench::Stopwatch sw;
    for (int i = 0; i < kRounds; ++i) m.change_bytes = editor::snapshot_change_bytes(table, clean, current, kContext);
    m.change_ms = sw.ms() / kRounds;
    return m;
}

void bench_change_bytes() {
    const auto big = bench::generated_lines("patch_bench_2g.txt", 2 * kGiB, 80);
    const auto small = bench::generated_lines("patch_bench_64m.txt", 64 * kMiB, 80);

    const Measure m10k = measure(big, 10000);
    bench::figure("snapshot_change_bytes_2gib_10k_edits", m10k.change_ms, "ms");
    bench::figure("snapshot_change_bytes_2gib_10k_edits_pieces", static_cast<double>(m10k.pieces), "pieces");
    bench::figure("snapshot_change_bytes_2gib_10k_edits_per_1k_pieces", m10k.change_ms * 1000.0 / m10k.pieces,
                  "ms");
    bench::figure("snapshot_change_bytes_2gib_10k_edits_changed", static_cast<double>(m10k.change_bytes), "bytes");

    // The same edits on a text 32 times smaller cost the same: pieces, not bytes.
    const Measure m_small = measure(small, 10000);
    bench::figure("snapshot_change_bytes_64mib_10k_edits", m_small.change_ms, "ms");
    bench::figure("snapshot_change_bytes_64mib_10k_edits_pieces", static_cast<double>(m_small.pieces), "pieces");
    bench::figure("snapshot_change_bytes_64mib_10k_edits_per_1k_pieces", m_small.change_ms * 1000.0 / m_small.pieces,
                  "ms");

    // Ten times the edits on the big text: about ten times the cost.
    const Measure m100k = measure(big, 100000);
    bench::figure("snapshot_change_bytes_2gib_100k_edits", m100k.change_ms, "ms");
    bench::figure("snapshot_change_bytes_2gib_100k_edits_pieces", static_cast<double>(m100k.pieces), "pieces");
    bench::figure("snapshot_change_bytes_2gib_100k_edits_per_1k_pieces", m100k.change_ms * 1000.0 / m100k.pieces,
                  "ms");
}

void bench_hunks_and_codec() {
    const auto big = bench::generated_lines("patch_bench_2g.txt", 2 * kGiB, 80);
    editor::PieceTable table;
    if (!table.load_from_file(big, kMapThreshold) || !table.finalize_lines()) return;
    const editor::PieceTable::Snapshot clean = table.snapshot();
    edit(table, 10000, 7);

    bench::Stopwatch sw;
    const std::vector<editor::patch::Hunk> hunks = editor::snapshot_hunks(table, clean, table.snapshot(), kContext);
    bench::figure("snapshot_hunks_2gib_10k_edits", sw.ms(), "ms");
    bench::figure("snapshot_hunks_2gib_10k_edits_hunks", static_cast<double>(hunks.size()), "hunks");

    sw.restart();
    const std::string bytes = editor::patch::encode(hunks);
    bench::figure("patch_encode_10k_edits", sw.ms(), "ms");
    bench::figure("patch_encode_10k_edits_size", static_cast<double>(bytes.size()), "bytes");
    sw.restart();
    const auto decoded = editor::patch::decode(bytes);
    bench::figure("patch_decode_10k_edits", sw.ms(), "ms");
    if (!decoded || *decoded != hunks) std::fprintf(stderr, "decode did not round-trip\n");

    // Placing the hunks in a 256 MiB text that moved by 100 bytes, then
    // applying them.
    editor::PieceTable medium;
    const auto path = bench::generated_lines("patch_bench_256m.txt", 256 * kMiB, 80);
    if (!medium.load_from_file(path, kMapThreshold) || !medium.finalize_lines()) return;
    const editor::PieceTable::Snapshot medium_clean = medium.snapshot();
    edit(medium, 10000, 9);
    const auto medium_hunks = editor::snapshot_hunks(medium, medium_clean, medium.snapshot(), kContext);
    const std::string moved = std::string(100, '#') + medium.substr(medium_clean, 0, medium_clean.size);
    sw.restart();
    const editor::patch::LocateResult found = editor::patch::locate(moved, medium_hunks);
    bench::figure("patch_locate_256mib_10k_edits_moved", sw.ms(), "ms");
    bench::figure("patch_locate_256mib_missing", static_cast<double>(found.missing), "hunks");
    sw.restart();
    const std::string applied = editor::patch::apply(moved, medium_hunks, found.positions);
    bench::figure("patch_apply_256mib_10k_edits", sw.ms(), "ms");
    if (applied.size() != medium.size() + 100) std::fprintf(stderr, "apply gave the wrong size\n");
}

}  // namespace

int main() {
    bench_change_bytes();
    bench_hunks_and_codec();
    return 0;
}
