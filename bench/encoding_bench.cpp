// Encoding detection and decoding, and line-ending normalisation, over large
// in-memory texts.
//
// detect_*: the whole-file detector (`detect`), the one that reads every byte
// of a valid UTF-8 file; the loader's 64 KiB sample detector is timed too.
// Allocation counts are large blocks (1 MiB and more) requested through
// operator new while one call runs. Every timed call runs three times (a
// fresh output each time) and the best run is reported, since the machine
// may be busy with other work.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bench_support.h"
#include "editor/encoding/encoder.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/encoding/line_endings.h"

namespace {

std::atomic<uint64_t> g_large_allocations{0};

}  // namespace

void* operator new(size_t size) {
    if (size >= (size_t{1} << 20)) g_large_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using editor::encoding::TextEncoding;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

struct Lcg {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Fills `out` with `size` bytes by repeating an 8 MiB pattern from `make`.
template <typename Make>
void fill_repeating(std::string& out, uint64_t size, Make make) {
    std::string pattern;
    while (pattern.size() < 8 * kMiB) make(pattern);
    out.resize(size);
    for (uint64_t at = 0; at < size; at += pattern.size()) {
        std::memcpy(out.data() + at, pattern.data(), std::min<uint64_t>(pattern.size(), size - at));
    }
}

// Russian-looking prose in windows-1251: lower-case letters (0xE0-0xFF) in
// words of 2-9 letters, a capital now and then, punctuation and CR LF lines.
void cp1251_line(std::string& out, Lcg& rng) {
    const int words = 6 + static_cast<int>(rng.next() % 8);
    for (int w = 0; w < words; ++w) {
        const int letters = 2 + static_cast<int>(rng.next() % 8);
        for (int l = 0; l < letters; ++l) {
            const bool capital = l == 0 && rng.next() % 5 == 0;
            out.push_back(static_cast<char>((capital ? 0xC0 : 0xE0) + rng.next() % 32));
        }
        out += (w + 1 == words) ? "." : (rng.next() % 7 == 0 ? ", " : " ");
    }
    out += "\r\n";
}

// Cuts the tail so that a repeated pattern never splits a UTF-8 sequence.
void trim_to_line(std::string& pattern) {
    const size_t end = pattern.rfind('\n');
    pattern.resize(end == std::string::npos ? 0 : end + 1);
}

// Frees the string's memory (assigning an empty string keeps the buffer).
void release(std::string& s) { std::string().swap(s); }

constexpr int kRuns = 3;

// The shortest of kRuns runs of `run`, in seconds.
template <typename Run>
double best_seconds(Run run) {
    double best = 1e30;
    for (int r = 0; r < kRuns; ++r) {
        bench::Stopwatch watch;
        run();
        best = std::min(best, watch.seconds());
    }
    return best;
}

double gb_per_s(uint64_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e9; }
double mb_per_s(uint64_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }

void bench_detect(std::string& buffer) {
    Lcg rng;
    // Log-like ASCII lines, one in four carrying a Cyrillic word in UTF-8.
    fill_repeating(buffer, kGiB, [&](std::string& out) {
        for (int i = 0; i < 1000; ++i) {
            out += "2024-05-17 12:00:00 INFO worker ";
            out += std::to_string(rng.next() % 100000);
            out += (i % 4 == 0) ? " \xD0\xB3\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE done\n" : " request done\n";
        }
        trim_to_line(out);
    });
    TextEncoding got = TextEncoding::Utf8;
    double seconds = best_seconds([&] { got = editor::encoding::detect(buffer); });
    bench::figure("detect_utf8_log_1gib", gb_per_s(kGiB, seconds), "GB/s");
    if (got != TextEncoding::Utf8) bench::figure("detect_utf8_log_1gib_wrong_answer", 1, "flag");

    // Russian prose in UTF-8: two bytes for most characters.
    std::string utf8_line;
    fill_repeating(buffer, kGiB, [&](std::string& out) {
        std::string line;
        cp1251_line(line, rng);
        editor::encoding::decode_into(line, TextEncoding::Windows1251, utf8_line);
        out += utf8_line;
        trim_to_line(out);
    });
    seconds = best_seconds([&] { got = editor::encoding::detect(buffer); });
    bench::figure("detect_utf8_cyrillic_1gib", gb_per_s(kGiB, seconds), "GB/s");
    if (got != TextEncoding::Utf8) bench::figure("detect_utf8_cyrillic_1gib_wrong_answer", 1, "flag");

    // The same prose in windows-1251: the census gives up early, then the
    // byte statistics read the whole file.
    fill_repeating(buffer, kGiB, [&](std::string& out) { cp1251_line(out, rng); });
    seconds = best_seconds([&] { got = editor::encoding::detect(buffer); });
    bench::figure("detect_windows1251_1gib", gb_per_s(kGiB, seconds), "GB/s");
    if (got != TextEncoding::Windows1251) bench::figure("detect_windows1251_1gib_wrong_answer", 1, "flag");

    bench::Stopwatch watch;
    constexpr int kSamples = 1000;
    for (int i = 0; i < kSamples; ++i) {
        got = editor::encoding::detect_prefix(std::string_view(buffer).substr(static_cast<size_t>(i) * 4096, 65536));
    }
    bench::figure("detect_prefix_64kib", watch.us() / kSamples, "us");
}

void bench_decode() {
    Lcg rng;
    std::string cp1251;
    fill_repeating(cp1251, 256 * kMiB, [&](std::string& out) { cp1251_line(out, rng); });
    std::string text;
    uint64_t allocations = 0;
    double seconds = best_seconds([&] {
        release(text);
        const uint64_t before = g_large_allocations.load();
        editor::encoding::decode_into(cp1251, TextEncoding::Windows1251, text);
        allocations = g_large_allocations.load() - before;
    });
    bench::figure("decode_windows1251_256mib", mb_per_s(cp1251.size(), seconds), "MB/s");
    bench::figure("decode_windows1251_256mib_output_allocations", static_cast<double>(allocations), "count");
    // The same into an output whose memory is already mapped: the decoder's
    // own work without the first touch of fresh pages.
    seconds = best_seconds([&] { editor::encoding::decode_into(cp1251, TextEncoding::Windows1251, text); });
    bench::figure("decode_windows1251_256mib_reused_output", mb_per_s(cp1251.size(), seconds), "MB/s");

    {
        std::string back;
        bool ok = false;
        seconds = best_seconds([&] {
            editor::encoding::Encoder encoder{TextEncoding::Windows1251};
            release(back);
            back.reserve(cp1251.size());
            ok = encoder.feed(text, back) && encoder.finish(back);
        });
        bench::figure("encode_windows1251_256mib", mb_per_s(cp1251.size(), seconds), "MB/s");
        if (!ok || back != cp1251) bench::figure("encode_windows1251_mismatch", 1, "flag");
    }
    release(cp1251);

    // UTF-16LE of ASCII lines: 512 MiB of input, 256 MiB of text.
    std::string utf16;
    fill_repeating(utf16, 512 * kMiB, [&](std::string& out) {
        const std::string line = "ascii only line of text " + std::to_string(rng.next()) + "\n";
        for (char c : line) {
            out.push_back(c);
            out.push_back('\0');
        }
    });
    utf16[0] = '\xFF';
    utf16[1] = '\xFE';
    bool ok = false;
    seconds = best_seconds([&] {
        release(text);
        const uint64_t before = g_large_allocations.load();
        ok = editor::encoding::decode_into(utf16, TextEncoding::Utf16Le, text);
        allocations = g_large_allocations.load() - before;
    });
    bench::figure("decode_utf16le_ascii_512mib", gb_per_s(utf16.size(), seconds), "GB/s");
    bench::figure("decode_utf16le_ascii_512mib_output_allocations", static_cast<double>(allocations), "count");
    if (!ok || text.size() != utf16.size() / 2 - 1) bench::figure("decode_utf16le_wrong_size", 1, "flag");
}

void bench_normalize(std::string& buffer) {
    release(buffer);
    fill_repeating(buffer, kGiB, [](std::string& out) {
        out += "a line of text that ends in carriage return and line feed, as files from Windows do\r\n";
    });
    bench::Stopwatch watch;
    const editor::EolKind detected = editor::detect_eol(buffer);
    bench::figure("detect_eol_crlf_1gib", gb_per_s(kGiB, watch.seconds()), "GB/s");

    const uint64_t heap_before = bench::heap_in_use();
    const uint64_t allocations_before = g_large_allocations.load();
    watch.restart();
    editor::EolCounts counts;
    const editor::EolKind kind = editor::normalize_to_lf(buffer, &counts);
    const double seconds = watch.seconds();
    const uint64_t heap_after = bench::heap_in_use();
    bench::figure("normalize_to_lf_crlf_1gib", gb_per_s(kGiB, seconds), "GB/s");
    bench::figure("normalize_to_lf_crlf_1gib_heap_growth",
                  static_cast<double>(heap_after > heap_before ? heap_after - heap_before : 0) / 1024.0, "KiB");
    bench::figure("normalize_to_lf_crlf_1gib_large_allocations",
                  static_cast<double>(g_large_allocations.load() - allocations_before), "count");
    if (detected != editor::EolKind::Crlf || kind != editor::EolKind::Crlf || counts.cr != 0) {
        bench::figure("normalize_to_lf_wrong_kind", 1, "flag");
    }
}

}  // namespace

int main() {
    std::string buffer;
    bench_detect(buffer);
    release(buffer);
    bench_decode();
    bench_normalize(buffer);
    return 0;
}
