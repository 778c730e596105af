// Saving a memory-mapped plain text of 1 GiB through the save pipeline: the
// time, and the peak heap growth while it runs (the text itself must never be
// copied; conversions work in 1 MiB slices).
// Links: zun_app_save_pipeline
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/save_pipeline/save_document.h"
#include "bench_support.h"
#include "editor/buffer/piece_table.h"
#include "editor/plugins/plugin_manager.h"

namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;

// Samples the heap in use on a second thread and keeps the highest value.
class HeapPeak {
public:
    HeapPeak() : base_(bench::heap_in_use()), peak_(base_) {
        thread_ = std::thread([this] {
            while (!stop_.load(std::memory_order_relaxed)) {
                note(bench::heap_in_use());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~HeapPeak() { stop(); }

    void stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
            note(bench::heap_in_use());
        }
    }
    // Highest growth over the heap in use when sampling began.
    double growth_mib() const { return static_cast<double>(peak_ > base_ ? peak_ - base_ : 0) / kMiB; }

private:
    void note(uint64_t value) {
        if (value > peak_) peak_ = value;
    }

    uint64_t base_;
    uint64_t peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void bench_save(const char* name, const editor::PieceTable& table, editor::PluginManager& plugins,
                editor::EolKind eol, editor::encoding::TextEncoding encoding, bool keep_bytes) {
    const std::filesystem::path target = bench::data_dir() / "save_bench_out.txt";
    zun_app::SaveSource source;
    source.kind = zun_app::SourceKind::Plain;
    source.buffer = &table;
    source.eol = eol;
    source.encoding = encoding;
    source.keep_bytes = keep_bytes;

    zun_app::SaveFailure failure;
    HeapPeak heap;
    bench::Stopwatch sw;
    const bool ok = zun_app::save_document(target, source, plugins, &failure);
    const double ms = sw.ms();
    heap.stop();
    if (!ok) {
        std::fprintf(stderr, "%s: save failed: %s\n", name, failure.reason.c_str());
        return;
    }
    std::error_code ec;
    const double written = static_cast<double>(std::filesystem::file_size(target, ec));
    std::string figure = std::string(name) + "_ms";
    bench::figure(figure.c_str(), ms, "ms");
    figure = std::string(name) + "_throughput";
    bench::figure(figure.c_str(), written / kMiB / (ms / 1000.0), "MiB/s");
    figure = std::string(name) + "_heap_growth";
    bench::figure(figure.c_str(), heap.growth_mib(), "MiB");
    std::filesystem::remove(target, ec);
}

}  // namespace

int main() {
    const auto path = bench::generated_lines("save_bench_1g.txt", kGiB, 80);
    editor::PieceTable table;
    if (!table.load_from_file(path, 4 * kMiB)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), table.last_error().c_str());
        return 1;
    }
    editor::PluginManager plugins;
    using editor::EolKind;
    using editor::encoding::TextEncoding;
    // As the document saves a mapped file: its raw bytes, unchanged.
    bench_save("save_mapped_1gib_raw", table, plugins, EolKind::Lf, TextEncoding::Utf8, true);
    // The same text written with CR LF line endings, and also encoded.
    bench_save("save_mapped_1gib_crlf", table, plugins, EolKind::Crlf, TextEncoding::Utf8, false);
    bench_save("save_mapped_1gib_crlf_cp1251", table, plugins, EolKind::Crlf, TextEncoding::Windows1251, false);
    return 0;
}
