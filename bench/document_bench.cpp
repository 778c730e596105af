// Document figures: loading a huge UTF-8 file, saving mapped and converted
// documents without copying the text, and the first edit of a progressive
// document that is still being indexed.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_support.h"
#include "editor/document/document.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

// Peak heap growth over a baseline while a piece of work runs, sampled from
// a second thread.
class HeapPeak {
public:
    HeapPeak() : baseline_(bench::heap_in_use()), peak_(baseline_) {
        sampler_ = std::thread([this] {
            while (!stop_.load(std::memory_order_relaxed)) {
                sample();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    double stop_mib() {
        stop_.store(true);
        sampler_.join();
        sample();
        return static_cast<double>(peak_ - baseline_) / static_cast<double>(kMiB);
    }

private:
    void sample() {
        uint64_t now = bench::heap_in_use();
        if (now > peak_) peak_ = now;
    }
    uint64_t baseline_;
    uint64_t peak_;
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

// Cyrillic prose in windows-1251, `size` bytes of 64-byte lines.
fs::path generated_cp1251(const std::string& name, uint64_t size) {
    fs::path path = bench::data_dir() / name;
    std::error_code ec;
    if (fs::file_size(path, ec) == size && !ec) return path;
    std::string line;
    for (int i = 0; line.size() < 63; ++i) line.push_back(static_cast<char>(i % 7 == 6 ? ' ' : 0xC0 + (i * 5) % 64));
    line += '\n';
    std::string chunk;
    while (chunk.size() < 8 * kMiB) chunk += line;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint64_t written = 0; written < size;) {
        uint64_t n = std::min<uint64_t>(chunk.size(), size - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    return path;
}

bool save_figures(const char* prefix, editor::Document& doc, const fs::path& out) {
    HeapPeak heap;
    bench::Stopwatch watch;
    editor::Document::SaveFailure failure;
    bool ok = doc.save(out, &failure);
    double seconds = watch.seconds();
    double growth = heap.stop_mib();
    if (!ok) {
        std::fprintf(stderr, "%s: save failed: %s\n", prefix, failure.message.c_str());
        return false;
    }
    uint64_t bytes = fs::file_size(out);
    bench::figure((std::string(prefix) + "_heap_growth").c_str(), growth, "MiB");
    bench::figure((std::string(prefix) + "_throughput").c_str(),
                  static_cast<double>(bytes) / static_cast<double>(kMiB) / seconds, "MB/s");
    bench::figure((std::string(prefix) + "_ms").c_str(), seconds * 1e3, "ms");
    std::error_code ec;
    fs::remove(out, ec);
    return true;
}

}  // namespace

int main() {
    const fs::path out = bench::data_dir() / "document_bench_saved.txt";

    // Loading a 2 GiB UTF-8 file: one mapping and one 1 MiB scan.
    const fs::path huge = bench::generated_lines("document_bench_utf8_2g.txt", 2 * kGiB, 80);
    {
        editor::Document warm;  // page cache warm for the measured load
        warm.load(huge);
    }
    {
        editor::Document doc;
        bench::Stopwatch watch;
        bool ok = doc.load(huge);
        double ms = watch.ms();
        if (!ok) {
            std::fprintf(stderr, "load failed: %s\n", doc.load_error().c_str());
            return 1;
        }
        bench::figure("document_load_2g_ms", ms, "ms");
        bench::figure("document_load_2g_mode", static_cast<double>(doc.mode), "mode");
        bench::figure("document_load_2g_mapped", doc.table.is_mapped() ? 1 : 0, "bool");
        bench::figure("document_load_2g_keep_bytes", doc.keep_bytes ? 1 : 0, "bool");

        // Saving it unedited streams the mapping to the writer.
        if (!save_figures("document_save_mapped_2g", doc, out)) return 1;
    }

    // A decoded 512 MiB windows-1251 document: converted in 1 MiB slices.
    const fs::path cyrillic = generated_cp1251("document_bench_cp1251_512m.txt", 512 * kMiB);
    {
        editor::Document doc;
        if (doc.load(cyrillic, editor::encoding::TextEncoding::Windows1251) != editor::Document::kLoadOk) {
            std::fprintf(stderr, "load failed: %s\n", doc.load_error().c_str());
            return 1;
        }
        bench::figure("document_cp1251_512m_text_size", static_cast<double>(doc.table.size()) / kMiB, "MiB");
        if (!save_figures("document_save_cp1251_512m", doc, out)) return 1;
    }

    // The first edit of a progressive 1 GiB document completes its index.
    const fs::path gig = bench::generated_lines("document_bench_utf8_1g.txt", kGiB, 80);
    {
        editor::Document warm;
        warm.load(gig);
        warm.insert(0, "x", 0);
    }
    {
        editor::Document doc;
        if (!doc.load(gig) || !doc.table.is_progressive()) {
            std::fprintf(stderr, "load of the 1 GiB file is not progressive\n");
            return 1;
        }
        bench::Stopwatch watch;
        doc.insert(0, "x", 0);
        double ms = watch.ms();
        bench::figure("document_first_edit_1g_ms", ms, "ms");
        bench::figure("document_first_edit_1g_lines", static_cast<double>(doc.table.line_count()), "lines");
    }
    return 0;
}
