// Small helpers shared by the benchmark programs: figures printed as
// "name: value unit", wall-clock timing, heap accounting and generated inputs.
#pragma once

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline void figure(const char* name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// The middle of `values` (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value that 95 of a hundred of `values` do not pass; 0 for none.
inline double p95(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

// The average of `values`; 0 for none.
inline double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// A folder of its own for a benchmark's files, in /dev/shm where there is
// one, removed with everything in it at the end; empty when it could not be
// made.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    double ms() const { return seconds() * 1e3; }
    double us() const { return seconds() * 1e6; }
    void restart() { start_ = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point start_;
};

// The processor time the calling thread has used, in milliseconds: on a
// loaded machine a wall-clock figure also holds the waits for a processor.
inline double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Bytes currently allocated through malloc (small and large blocks).
inline uint64_t heap_in_use() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

// The largest heap in use while it lives, sampled every millisecond by a
// thread of its own (heap_in_use).
class PeakHeap {
public:
    PeakHeap() : peak_(heap_in_use()), thread_([this] { run(); }) {}
    ~PeakHeap() { stop(); }
    uint64_t stop() {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
        }
        return std::max<uint64_t>(peak_, heap_in_use());
    }

private:
    void run() {
        while (!done_) {
            peak_ = std::max<uint64_t>(peak_, heap_in_use());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<bool> done_{false};
    std::atomic<uint64_t> peak_;
    std::thread thread_;
};

inline std::filesystem::path data_dir() {
    const char* env = std::getenv("ZUN_BENCH_DIR");
    std::filesystem::path dir = env && *env ? env : "/tmp/zun-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

// A file of `size` bytes of printable lines, each `line_len` bytes including
// its "\n" (the last line may be cut short). Reused when it already exists
// with the right size.
inline std::filesystem::path generated_lines(const std::string& name, uint64_t size, uint64_t line_len,
                                             const std::string& eol = "\n") {
    std::filesystem::path path = data_dir() / name;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == size && !ec) return path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string line;
    for (uint64_t i = 0; i + eol.size() < line_len; ++i) line.push_back(static_cast<char>('a' + (i * 7) % 26));
    line += eol;
    std::string chunk;
    while (chunk.size() < (8u << 20)) chunk += line;
    uint64_t written = 0;
    while (written < size) {
        uint64_t n = std::min<uint64_t>(chunk.size(), size - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    return path;
}

// `size` bytes without a single line break: `piece` repeated (by default
// letters and spaces). Written under a temporary name and reused once it
// exists with its size; empty when it cannot be written.
inline std::filesystem::path generated_one_line(const std::string& name, uint64_t size, std::string piece = {}) {
    const std::filesystem::path path = data_dir() / name;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == size && !ec) return path;
    const std::filesystem::path partial = path.string() + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (piece.empty()) {
        for (size_t i = 0; i < 26 * 9; ++i) piece.push_back(i % 9 == 8 ? ' ' : static_cast<char>('a' + i % 26));
    }
    std::string chunk;
    while (chunk.size() < (8u << 20)) chunk += piece;
    for (uint64_t written = 0; written < size;) {
        const uint64_t n = std::min<uint64_t>(chunk.size(), size - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    out.close();
    if (!out) return {};
    std::filesystem::rename(partial, path, ec);
    return ec ? std::filesystem::path() : path;
}

// The process's anonymous resident memory in MiB (RssAnon of /proc/self/status).
inline double anon_mib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    double kib = 0;
    while (status >> key) {
        if (key == "RssAnon:" && status >> kib) return kib / 1024;
    }
    return 0;
}

// The source tree the workspace benchmarks scan ($ZUN_BENCH_CORPUS, which
// scripts/bench sets to the unpacked Linux tree); empty, with a note on
// standard error naming `program`, when there is none.
inline std::filesystem::path corpus_dir(const char* program) {
    const char* env = std::getenv("ZUN_BENCH_CORPUS");
    std::error_code ec;
    if (env == nullptr || *env == '\0' || !std::filesystem::is_directory(env, ec)) {
        std::fprintf(stderr, "%s: no corpus folder (set ZUN_BENCH_CORPUS)\n", program);
        return {};
    }
    return env;
}

// Reads the whole file once so that timed runs find it in the page cache.
inline void warm_page_cache(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(8u << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

// Reads the file's first `bytes` once (the part a first screen reads).
inline void warm_page_cache_prefix(const std::filesystem::path& path, uint64_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(8u << 20);
    for (uint64_t read = 0; read < bytes && in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));) {
        read += static_cast<uint64_t>(in.gcount());
    }
}

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when absent.
inline long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string name(field);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    }
    return 0;
}

// Starts the peak resident size ("VmHWM:") afresh from the current one.
inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench
