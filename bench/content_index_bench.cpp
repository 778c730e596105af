// Content index building blocks: the trigram collector's throughput over a
// generated source tree, sorting 67,108,864 (trigram, file) pairs (with a
// fresh scratch vector, with one kept from an earlier sort, and with every
// key byte varying), and
// writing them as one segment (time, and the heap the writer adds beyond
// the pairs and the file list).
//
// The corpus is generated in memory: about 320 MB of C-like source files
// (median near 4 KB, a tail up to 1 MB) with identifiers from a large
// vocabulary, comments with some Cyrillic, Greek and CJK text, strings and
// numbers, in LF and CR LF files.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "editor/workspace/index/radix_sort_pairs.h"
#include "editor/workspace/index/segment_file.h"
#include "editor/workspace/index/segment_writer.h"
#include "editor/workspace/index/trigram_collector.h"

namespace {

using editor::cidx::make_pair;

constexpr uint64_t kCorpusBytes = 320'000'000;
constexpr size_t kPairs = 67'108'864;

class SourceGenerator {
public:
    explicit SourceGenerator(uint64_t seed) : rng_(seed) {
        const char* syllables[] = {"net", "dev", "buf", "skb", "irq", "pci", "mem", "page", "lock", "spin",
                                   "inode", "file", "sock", "tcp", "ip", "usb", "hid", "drm", "fb", "gpu",
                                   "clk", "reg", "dma", "map", "ctx", "req", "queue", "list", "node", "tree",
                                   "hash", "read", "write", "init", "exit", "probe", "open", "close", "alloc",
                                   "free", "get", "put", "set", "clear", "flag", "state", "info", "data", "ops"};
        for (const char* a : syllables) {
            for (const char* b : syllables) {
                words_.push_back(std::string(a) + "_" + b);
                if (words_.size() % 3 == 0) words_.push_back(std::string(a) + b + std::to_string(words_.size() % 97));
            }
        }
        for (const char* a : syllables) words_.push_back(a);
    }

    std::string file(size_t size) {
        std::string out;
        out.reserve(size + 200);
        const bool crlf = pick(10) == 0;
        const char* eol = crlf ? "\r\n" : "\n";
        out += "// SPDX-License-Identifier: GPL-2.0\n#include <linux/" + word() + ".h>\n\n";
        int depth = 0;
        while (out.size() < size) {
            const uint32_t kind = pick(100);
            std::string line(static_cast<size_t>(depth) * 4, ' ');
            if (depth > 0) line.assign(static_cast<size_t>(depth), '\t');
            if (kind < 8) {
                line += "/* " + word() + " " + word() + " " + comment_text() + " */";
            } else if (kind < 14) {
                line += "static int " + word() + "(struct " + word() + " *" + word() + ", unsigned long " + word() + ")";
                out += line + eol + "{" + eol;
                depth = 1;
                continue;
            } else if (kind < 20 && depth > 0) {
                line += "if (" + word() + "->" + word() + " & " + hex() + ") {";
                ++depth;
            } else if (kind < 30 && depth > 1) {
                --depth;
                line.assign(static_cast<size_t>(depth), '\t');
                line += "}";
            } else if (kind < 36) {
                line += "pr_err(\"" + word() + ": failed to " + word() + " %d\\n\", " + word() + ");";
            } else if (kind < 40) {
                line += "#define " + upper(word()) + " " + hex();
            } else if (kind < 43 && depth == 1) {
                line += "return " + word() + ";";
                out += line + eol + "}" + eol + eol;
                depth = 0;
                continue;
            } else {
                line += word() + "->" + word() + " = " + word() + "(" + word() + ", " + std::to_string(pick(4096)) + ");";
            }
            out += line;
            out += eol;
        }
        return out;
    }

    // Sizes of a source tree: mostly a few KB, a long tail.
    size_t file_size() {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        const double size = 4000.0 * std::exp(1.4 * std::sqrt(2.0) * erfinv(2.0 * u - 1.0));
        return static_cast<size_t>(std::clamp(size, 200.0, 1'000'000.0));
    }

private:
    static double erfinv(double x) {
        // Good to a few per cent, which is plenty for a size distribution.
        const double a = 0.147;
        const double ln = std::log(1.0 - x * x);
        const double t = 2.0 / (3.14159265358979 * a) + ln / 2.0;
        return std::copysign(std::sqrt(std::sqrt(t * t - ln / a) - t), x);
    }
    uint32_t pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
    const std::string& word() {
        // Skewed: a few names are everywhere, most are rare.
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        return words_[static_cast<size_t>(u * u * u * static_cast<double>(words_.size()))];
    }
    std::string hex() {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04x", pick(65536));
        return buffer;
    }
    static std::string upper(std::string s) {
        for (char& c : s) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        return s;
    }
    std::string comment_text() {
        switch (pick(40)) {
            case 0: return "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBA\xD0\xB0 \xD0\x91\xD0\xA3\xD0\xA4\xD0\x95\xD0\xA0\xD0\x90";
            case 1: return "\xCE\xA3\xCF\x86\xCE\xAC\xCE\xBB\xCE\xBC\xCE\xB1";
            case 2: return "\xE7\xBC\x93\xE5\x86\xB2\xE5\x8C\xBA";
            default: return "TODO: check the " + word() + " path";
        }
    }

    std::mt19937_64 rng_;
    std::vector<std::string> words_;
};

// Bytes allocated on the heap at most while `work` runs, above what was
// allocated when it started (sampled every 100 microseconds).
template <class F>
uint64_t heap_growth_during(F&& work) {
    const uint64_t before = bench::heap_in_use();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> peak{before};
    std::thread sampler([&] {
        while (!done.load()) {
            const uint64_t now = bench::heap_in_use();
            if (now > peak.load()) peak.store(now);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    work();
    done.store(true);
    sampler.join();
    const uint64_t after = bench::heap_in_use();
    const uint64_t top = std::max(peak.load(), after);
    return top > before ? top - before : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "collector" as the only argument stops after the collector's figures.
    const bool collector_only = argc > 1 && std::string(argv[1]) == "collector";
    // The corpus.
    SourceGenerator generator(2024);
    std::vector<std::string> files;
    uint64_t corpus = 0;
    while (corpus < kCorpusBytes) {
        files.push_back(generator.file(generator.file_size()));
        corpus += files.back().size();
    }

    // Collector throughput: one thread, each file in 64 KiB pieces; the best
    // of three passes over the corpus, since a shared machine can slow any
    // single one.
    editor::cidx::TrigramCollector collector;
    std::vector<uint64_t> pairs;
    pairs.reserve(kPairs);
    uint64_t distinct = 0;
    double collect_seconds = 1e30;
    double first_seconds = 0;
    for (int pass = 0; pass < 3; ++pass) {
        distinct = 0;
        bench::Stopwatch watch;
        for (size_t f = 0; f < files.size(); ++f) {
            collector.begin();
            const std::string& text = files[f];
            for (size_t pos = 0; pos < text.size(); pos += 65536) {
                collector.feed(std::string_view(text).substr(pos, 65536));
            }
            distinct += collector.end().size();
        }
        collect_seconds = std::min(collect_seconds, watch.seconds());
        if (pass == 0) first_seconds = watch.seconds();
    }
    bench::Stopwatch watch;
    bench::figure("collector_corpus_bytes", static_cast<double>(corpus) / 1e6, "MB");
    bench::figure("collector_corpus_files", static_cast<double>(files.size()), "files");
    bench::figure("collector_pairs_per_file", static_cast<double>(distinct) / static_cast<double>(files.size()), "pairs");
    bench::figure("collector_throughput", static_cast<double>(corpus) / 1e6 / collect_seconds, "MB/s");
    bench::figure("collector_throughput_first_pass", static_cast<double>(corpus) / 1e6 / first_seconds, "MB/s");
    {  // Text that is mostly two-byte letters (Russian prose with capitals):
        // every sequence is decoded and folded on the general path.
        const char* words[] = {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xD0\xB3\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4",
                               "\xD0\xA0\xD0\x95\xD0\x9A\xD0\x90", "\xD0\xB8", "\xD0\xB2",
                               "\xD0\xBD\xD0\xB0\xD0\xB1\xD0\xB5\xD1\x80\xD0\xB5\xD0\xB6\xD0\xBD\xD0\xB0\xD1\x8F",
                               "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD0\xBB\xD0\xB5\xD1\x82\xD0\xBE\xD0\xBC"};
        std::mt19937 rng(3);
        std::string text;
        while (text.size() < 64'000'000) {
            text += words[rng() % 8];
            text += rng() % 12 == 0 ? ".\n" : " ";
        }
        double best = 1e30;
        for (int pass = 0; pass < 3; ++pass) {
            bench::Stopwatch w;
            for (size_t pos = 0; pos < text.size(); pos += 8192) collector.collect(std::string_view(text).substr(pos, 8192));
            best = std::min(best, w.seconds());
        }
        bench::figure("collector_throughput_cyrillic", static_cast<double>(text.size()) / 1e6 / best, "MB/s");
    }
    if (collector_only) return 0;

    // 67,108,864 pairs as a builder accumulates them: per file, in the order
    // the collector lists them; the corpus is gone through again (as new
    // files) until there are enough.
    uint32_t file_index = 0;
    for (size_t f = 0; pairs.size() < kPairs; f = (f + 1) % files.size(), ++file_index) {
        for (const uint32_t t : collector.collect(files[f])) {
            if (pairs.size() == kPairs) break;
            pairs.push_back(make_pair(t, file_index));
        }
    }
    const uint32_t file_count = file_index;
    files.clear();
    files.shrink_to_fit();
    bench::figure("radix_sort_pairs_67m_files", file_count, "files");
    std::vector<uint64_t> again = pairs;
    std::vector<uint64_t> scratch;
    watch.restart();
    editor::cidx::radix_sort_pairs(pairs, scratch, nullptr);
    bench::figure("radix_sort_pairs_67m", watch.seconds(), "s");
    // A builder keeps its scratch from one segment to the next.
    watch.restart();
    editor::cidx::radix_sort_pairs(again, scratch, nullptr);
    bench::figure("radix_sort_pairs_67m_scratch_reused", watch.seconds(), "s");
    if (again != pairs) {
        std::fprintf(stderr, "the two sorts differ\n");
        return 1;
    }
    again.clear();
    again.shrink_to_fit();

    {  // Every one of the seven key bytes varying: the worst case.
        std::vector<uint64_t> random(kPairs);
        std::mt19937_64 rng(9);
        for (uint64_t& p : random) p = rng() & ((uint64_t{1} << 56) - 1);
        std::vector<uint64_t> random_scratch;
        watch.restart();
        editor::cidx::radix_sort_pairs(random, random_scratch, nullptr);
        bench::figure("radix_sort_pairs_67m_seven_passes", watch.seconds(), "s");
    }
    scratch.clear();
    scratch.shrink_to_fit();

    // One segment of those pairs.
    std::vector<editor::cidx::SegmentFile> segment_files(file_count);
    for (uint32_t i = 0; i < file_count; ++i) {
        segment_files[i].path = "drivers/net/ethernet/vendor" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".c";
        segment_files[i].size = 4000 + i;
        segment_files[i].mtime_ns = 1'700'000'000'000'000'000 + i;
    }
    const std::filesystem::path path = bench::data_dir() / "content_index_bench.seg";
    editor::cidx::SegmentSizes sizes;
    bool ok = false;
    watch.restart();
    const uint64_t extra = heap_growth_during(
        [&] { ok = editor::cidx::write_segment(path, pairs, segment_files, nullptr, &sizes); });
    const double write_seconds = watch.seconds();
    if (!ok) {
        std::fprintf(stderr, "write_segment failed\n");
        return 1;
    }
    bench::figure("write_segment_67m", write_seconds, "s");
    bench::figure("write_segment_67m_heap_beyond_pairs", static_cast<double>(extra) / (1 << 20), "MiB");
    bench::figure("write_segment_67m_dictionary", static_cast<double>(sizes.dictionary_bytes) / (1 << 20), "MiB");
    bench::figure("write_segment_67m_lists", static_cast<double>(sizes.lists_bytes) / (1 << 20), "MiB");
    bench::figure("write_segment_67m_file", static_cast<double>(sizes.disk_bytes) / (1 << 20), "MiB");
    std::filesystem::remove(path);
    return 0;
}
