// The caret read-out on a mapped 1 GiB document of one line: the first
// line/column answer at its end (one counting pass over the line), then the
// answer after each of many one-byte inserts at the end (typing there), and
// the heap growth of the answers.
// Links: zun_app_editor_tab
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/editor_tab/helpers/line_col_for_offset.h"
#include "bench_support.h"
#include "editor/document/document.h"

namespace {

constexpr uint64_t kBytes = uint64_t{1} << 30;
constexpr int kTypedBytes = 2000;

// One line of words with some two- and three-byte letters, no line break.
std::filesystem::path one_line_file() {
    const std::filesystem::path path = bench::data_dir() / "one_line_1gib.txt";
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == kBytes && !ec) return path;
    std::string pattern;
    while (pattern.size() < (8u << 20)) pattern += "lorem ipsum dolor sit amet, naïve café 日本語 ";
    pattern.resize(8u << 20);
    // Never end the block inside a letter.
    while ((static_cast<unsigned char>(pattern.back()) & 0x80u) != 0) pattern.back() = ' ';
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        for (uint64_t written = 0; written < kBytes; written += pattern.size()) {
            out.write(pattern.data(), static_cast<std::streamsize>(std::min<uint64_t>(pattern.size(), kBytes - written)));
        }
    }
    std::filesystem::rename(partial, path);
    return path;
}

}  // namespace

int main() {
    const std::filesystem::path path = one_line_file();
    bench::warm_page_cache(path);

    editor::Document document;
    if (!document.load(path)) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    // The line index is complete before the caret is read, as it is once a
    // tab has indexed the file (the first edit would complete it anyway).
    document.table.finalize_lines();
    std::printf("mapped: %d, lines: %u\n", document.table.is_mapped() ? 1 : 0, document.table.line_count());

    const uint64_t heap_before = bench::heap_in_use();
    bench::Stopwatch first;
    const auto [line, column] = zun_app::line_col_for_offset(document, document.table.size());
    const double first_ms = first.ms();
    const uint64_t heap_after_first = bench::heap_in_use();
    std::printf("at the end: line %d, column %d\n", line, column);
    bench::figure("line_col_first_answer_1gib_line", first_ms, "ms");

    std::vector<double> after_insert_us;
    after_insert_us.reserve(kTypedBytes);
    int last_column = column;
    const uint64_t heap_before_typing = bench::heap_in_use();
    for (int i = 0; i < kTypedBytes; ++i) {
        document.insert(document.table.size(), i % 3 == 0 ? "é" : "x", 1);
        bench::Stopwatch answer;
        const auto [l, c] = zun_app::line_col_for_offset(document, document.table.size());
        after_insert_us.push_back(answer.us());
        if (l != 1 || c != last_column + 1) {
            std::fprintf(stderr, "wrong answer after insert %d: %d:%d\n", i, l, c);
            return 1;
        }
        last_column = c;
    }
    const uint64_t heap_after_typing = bench::heap_in_use();
    std::sort(after_insert_us.begin(), after_insert_us.end());
    double total = 0;
    for (double us : after_insert_us) total += us;
    bench::figure("line_col_after_insert_mean", total / kTypedBytes / 1000.0, "ms");
    bench::figure("line_col_after_insert_p99", after_insert_us[kTypedBytes * 99 / 100] / 1000.0, "ms");
    bench::figure("line_col_after_insert_max", after_insert_us.back() / 1000.0, "ms");

    // A caret stepping back from the end by 1000 code points, one at a time.
    bench::Stopwatch back;
    uint64_t offset = document.table.size();
    for (int i = 0; i < 1000; ++i) {
        --offset;
        while (offset > 0 && (static_cast<unsigned char>(document.table.at(offset)) & 0xC0u) == 0x80u) --offset;
        zun_app::line_col_for_offset(document, offset);
    }
    bench::figure("line_col_caret_step_back_mean", back.ms() / 1000.0, "ms");

    const double mib = 1024.0 * 1024.0;
    bench::figure("line_col_first_answer_heap_growth",
                  static_cast<double>(static_cast<int64_t>(heap_after_first - heap_before)) / mib, "MiB");
    // Typing itself grows the document's added buffer and pieces; the answers
    // add nothing beyond that.
    bench::figure("line_col_typing_heap_growth",
                  static_cast<double>(static_cast<int64_t>(heap_after_typing - heap_before_typing)) / mib, "MiB");
    return 0;
}
