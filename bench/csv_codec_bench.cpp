// Links: csv_codec_core
// The CSV highlighter over a generated 1 GiB file (byte-order mark, CR LF,
// quoted fields with doubled quotes and line breaks, Cyrillic, CJK, emoji,
// numbers), in 1 MiB windows cut at line starts as the syntax worker hands
// them, against `wc -l` and Python's csv.reader in the same run. Python
// reads a 256 MiB prefix and its time is scaled to the whole file. The
// generated file is deleted at the end.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "csv_codec.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kFileBytes = uint64_t{1} << 30;
constexpr uint64_t kPythonBytes = uint64_t{256} << 20;
constexpr uint64_t kWindowBytes = uint64_t{1} << 20;

std::string quoted(const std::string& field) {
    std::string out = "\"";
    for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Rows of eight fields; a pool of distinct rows repeated in a shuffled order.
std::vector<std::string> row_pool() {
    std::mt19937 random(1024);
    const std::vector<std::string> words = {"Москва", "Санкт-Петербург", "東京都", "北京市", "서울", "Zürich",
                                            "São Paulo", "😀", "👩‍💻", "naïve", "alpha", "omega", "שלום", "مرحبا"};
    std::vector<std::string> rows;
    for (int i = 0; i < 4096; ++i) {
        std::string row = std::to_string(random() % 10000000) + ",";
        row += words[random() % words.size()] + ",";
        row += quoted(words[random() % words.size()] + ", " + words[random() % words.size()]) + ",";
        row += std::to_string(random() % 100000) + "." + std::to_string(random() % 100) + ",";
        if (i % 4 == 0) {
            row += quoted("he said \"" + words[random() % words.size()] + "\"\r\nand left") + ",";
        } else {
            row += words[random() % words.size()] + " " + words[random() % words.size()] + ",";
        }
        row += std::to_string(random() % 2 == 0 ? -1 : 1) + "e" + std::to_string(random() % 30) + ",";
        row += i % 3 == 0 ? std::string() : std::string("2026-12-") + std::to_string(10 + random() % 18);
        row += ",";
        row += words[random() % words.size()];
        row += "\r\n";
        rows.push_back(std::move(row));
    }
    return rows;
}

// Writes the file; returns the offset of the first row start at or after
// kPythonBytes (where the Python prefix ends).
uint64_t generate(const fs::path& path) {
    const std::vector<std::string> rows = row_pool();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk = "\xEF\xBB\xBFid,city,place,amount,note,exponent,date,word\r\n";
    uint64_t written = 0;
    uint64_t prefix_end = 0;
    std::mt19937 random(7);
    while (written < kFileBytes) {
        while (chunk.size() < (4u << 20)) {
            if (prefix_end == 0 && written + chunk.size() >= kPythonBytes) prefix_end = written + chunk.size();
            chunk += rows[random() % rows.size()];
        }
        const uint64_t n = std::min<uint64_t>(chunk.size(), kFileBytes - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
        chunk.clear();
    }
    return prefix_end;
}

double run_seconds(const std::string& command) {
    bench::Stopwatch watch;
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return watch.seconds();
}

// Python's own time for csv.reader over the first `bytes` bytes (decoded
// beforehand, so only the reader is timed).
double python_seconds(const fs::path& path, uint64_t bytes) {
    const fs::path script = bench::data_dir() / "csv_reader_time.py";
    std::ofstream(script) << "import csv, io, sys, time\n"
                             "data = open(sys.argv[1], 'rb').read(int(sys.argv[2])).decode('utf-8')\n"
                             "start = time.perf_counter()\n"
                             "rows = 0\n"
                             "for row in csv.reader(io.StringIO(data, newline='')):\n"
                             "    rows += 1\n"
                             "print(time.perf_counter() - start)\n";
    const std::string command = "python3 '" + script.string() + "' '" + path.string() + "' " + std::to_string(bytes);
    FILE* pipe = ::popen(command.c_str(), "r");
    double seconds = 0;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) std::fprintf(stderr, "python failed\n");
    if (pipe) ::pclose(pipe);
    fs::remove(script);
    return seconds;
}

int never_cancelled(void*) { return 0; }

struct Pass {
    double seconds = 0;
    uint64_t spans = 0;
    uint64_t largest_window_span_bytes = 0;
    double largest_anon_growth_mib = 0;
};

// One pass over the file in windows: each window ends after the line feed
// that follows its first kWindowBytes.
Pass tokenize_windows(const char* text, uint64_t size, bool sample_memory) {
    Pass pass;
    EditorSyntaxState* state = csv_codec::csv_syntax_create("csv");
    const double anon_before = sample_memory ? bench::anon_mib() : 0;
    bench::Stopwatch watch;
    for (uint64_t begin = 0; begin < size;) {
        uint64_t end = std::min(size, begin + kWindowBytes);
        while (end < size && text[end - 1] != '\n') ++end;
        EditorTokenSpan* spans = nullptr;
        size_t count = 0;
        csv_codec::csv_tokenize(state, text + begin, end - begin, begin, never_cancelled, nullptr, &spans, &count);
        pass.spans += count;
        if (sample_memory) {
            pass.largest_window_span_bytes =
                std::max<uint64_t>(pass.largest_window_span_bytes, count * sizeof(EditorTokenSpan));
            pass.largest_anon_growth_mib = std::max(pass.largest_anon_growth_mib, bench::anon_mib() - anon_before);
        }
        csv_codec::csv_syntax_free_spans(spans);
        begin = end;
    }
    pass.seconds = watch.seconds();
    csv_codec::csv_syntax_destroy(state);
    return pass;
}

}  // namespace

int main() {
    const fs::path path = bench::data_dir() / "csv_codec_1gib.csv";
    const uint64_t prefix = generate(path);
    bench::warm_page_cache(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    void* mapped = fd >= 0 ? ::mmap(nullptr, kFileBytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "cannot map %s\n", path.c_str());
        fs::remove(path);
        return 1;
    }
    const char* text = static_cast<const char*>(mapped);

    // Memory first, while the heap has not yet grown to a window's spans.
    const Pass sampled = tokenize_windows(text, kFileBytes, true);
    std::vector<double> wc_runs, tokenize_runs;
    Pass memory;
    for (int round = 0; round < 3; ++round) {
        wc_runs.push_back(run_seconds("wc -l < '" + path.string() + "' > /dev/null"));
        const Pass pass = tokenize_windows(text, kFileBytes, false);
        tokenize_runs.push_back(pass.seconds);
        memory.spans = pass.spans;
    }
    const double python = python_seconds(path, prefix) * static_cast<double>(kFileBytes) / static_cast<double>(prefix);
    const double wc = bench::median(wc_runs);
    const double tokenize = bench::median(tokenize_runs);

    bench::figure("csv_tokenize_1gib_1mib_windows", tokenize, "s");
    bench::figure("csv_tokenize_1gib_throughput", static_cast<double>(kFileBytes) / (1 << 20) / tokenize, "MiB/s");
    bench::figure("csv_tokenize_1gib_spans", static_cast<double>(memory.spans), "spans");
    bench::figure("wc_l_1gib", wc, "s");
    bench::figure("python_csv_reader_1gib_scaled_from_256mib", python, "s");
    bench::figure("csv_tokenize_over_wc_l", tokenize / wc, "x");              // target: <= 10
    bench::figure("python_csv_reader_over_csv_tokenize", python / tokenize, "x");  // target: >= 20
    bench::figure("csv_tokenize_largest_window_spans", static_cast<double>(sampled.largest_window_span_bytes) / (1 << 20),
                  "MiB");
    // target: <= largest window's spans + 1 MiB
    bench::figure("csv_tokenize_rss_growth", sampled.largest_anon_growth_mib, "MiB");

    ::munmap(mapped, kFileBytes);
    ::close(fd);
    fs::remove(path);
    return 0;
}
