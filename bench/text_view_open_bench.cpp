// Opening huge files in the text view, shown at 1000x800 on the offscreen
// platform with a background scheduler of up to eight threads, wrap off:
// - the first painted viewport of a 2 GiB and an 8 GiB file of short lines,
//   from the start of the load, and their ratio (it should not grow with the
//   file);
// - the background line index of a 1 GiB file of 27-byte lines, from
//   binding to index_finalized, against a one-thread pread + memchr recorder
//   of every LF offset (8 bytes a line) run here on the same file (which is
//   deleted afterwards);
// - the anonymous memory the view holds per line with a 3.5 GiB file of
//   27-byte lines open and indexed;
// - the first painted frame of a 256 MiB windows-1251 file, from the start
//   of the load.
// Inputs are generated in $ZUN_BENCH_DIR and reused; the page cache is
// warmed before each timed open.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "editor/encoding/text_encoding.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

using zun_app::BackgroundScheduler;
using zun_app::TextView;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMiB = uint64_t{1} << 20;

using bench::anon_mib;

using bench::PaintCounter;
using bench::pump_until;

// Loads `path` and binds it to the view; the time from the start of the load
// until the viewport has painted once, or a negative value on failure.
double first_paint_ms(TextView& view, editor::Document& doc, const std::filesystem::path& path,
                      double* set_document_ms = nullptr) {
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    bench::Stopwatch clock;
    if (!doc.load(path)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), doc.load_error().c_str());
        return -1;
    }
    bench::Stopwatch bind;
    view.setDocument(&doc);
    if (set_document_ms) *set_document_ms = bind.ms();
    const bool painted = pump_until([&] { return counter.paints > 0; }, 20000);
    const double ms = clock.ms();
    view.viewport()->removeEventFilter(&counter);
    return painted ? ms : -1;
}

void first_viewports(TextView& view) {
    const std::filesystem::path small = bench::generated_lines("open_short_lines_2g.txt", 2 * kGiB, 27);
    const std::filesystem::path large = bench::generated_lines("open_short_lines_8g.txt", 8 * kGiB, 27);
    double ms[2] = {0, 0};
    const std::filesystem::path* files[2] = {&small, &large};
    const char* names[2] = {"2g", "8g"};
    for (int k = 0; k < 2; ++k) {
        // Only what the first screen reads needs to be cached.
        bench::warm_page_cache_prefix(*files[k], 64 * kMiB);
        editor::Document doc;
        double bind_ms = 0;
        ms[k] = first_paint_ms(view, doc, *files[k], &bind_ms);
        bench::figure((std::string("first_viewport_") + names[k] + "_set_document_ms").c_str(), bind_ms, "ms");
        bench::figure((std::string("first_viewport_") + names[k] + "_ms").c_str(), ms[k], "ms");  // target: <= 150 ms
        view.setDocument(nullptr);
    }
    bench::figure("first_viewport_8g_over_2g", ms[0] > 0 ? ms[1] / ms[0] : -1, "ratio");  // target: <= 1.3
}

// Every LF offset of the file as 8-byte values, read with pread in 1 MiB
// pieces and found with memchr, on this thread alone; the time in ms.
double recorder_ms(const std::filesystem::path& path, uint64_t* count) {
    bench::Stopwatch clock;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::vector<uint64_t> offsets;
    std::vector<char> buffer(kMiB);
    uint64_t base = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(base));
        if (n <= 0) break;
        const char* p = buffer.data();
        const char* const end = p + n;
        while (p < end) {
            const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
            if (hit == nullptr) break;
            const char* lf = static_cast<const char*>(hit);
            offsets.push_back(base + static_cast<uint64_t>(lf - buffer.data()));
            p = lf + 1;
        }
        base += static_cast<uint64_t>(n);
    }
    ::close(fd);
    *count = offsets.size();
    return clock.ms();
}

void index_against_recorder(TextView& view) {
    const std::filesystem::path path = bench::generated_lines("open_index_1g.txt", kGiB, 27);
    bench::warm_page_cache(path);
    uint64_t recorded = 0;
    const double reference = recorder_ms(path, &recorded);
    bench::figure("index_1g_recorder_ms", reference, "ms");

    editor::Document doc;
    if (!doc.load(path)) return;
    bool finalized = false;
    const QMetaObject::Connection done =
        QObject::connect(&view, &TextView::index_finalized, [&finalized] { finalized = true; });
    bench::Stopwatch clock;
    view.setDocument(&doc);
    const bool complete = pump_until([&] { return finalized; }, 60000);
    const double ms = clock.ms();
    QObject::disconnect(done);
    bench::figure("index_1g_view_ms", ms, "ms");
    bench::figure("index_1g_lines_agree", complete && doc.table.line_count() == recorded + 1 ? 1 : 0, "bool");
    bench::figure("index_1g_view_over_recorder", reference > 0 ? ms / reference : -1, "ratio");  // target: <= 0.8
    view.setDocument(nullptr);
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

void memory_per_line(TextView& view) {
    const std::filesystem::path path = bench::generated_lines("open_memory_3_5g.txt", 7 * kGiB / 2, 27);
    bench::warm_page_cache(path);
    const double before = anon_mib();
    auto doc = std::make_unique<editor::Document>();
    if (!doc->load(path)) return;
    bool finalized = false;
    const QMetaObject::Connection done =
        QObject::connect(&view, &TextView::index_finalized, [&finalized] { finalized = true; });
    view.setDocument(doc.get());
    const bool complete = pump_until([&] { return finalized; }, 120000);
    QObject::disconnect(done);
    pump_until([] { return false; }, 200);  // what the first ticks queue
    view.viewport()->repaint();
    const double after = anon_mib();
    const uint64_t lines = doc->table.line_count();
    bench::figure("memory_3_5g_complete", complete ? 1 : 0, "bool");
    bench::figure("memory_3_5g_lines", static_cast<double>(lines), "lines");
    bench::figure("memory_3_5g_line_index_bytes_per_line",
                  static_cast<double>(doc->table.line_index().memory_bytes()) / static_cast<double>(lines), "B");
    const editor::layout::LayoutManager* layout = zun_app::TextViewProbe(view).layout();
    bench::figure("memory_3_5g_row_index_bytes",
                  layout ? static_cast<double>(layout->row_index().memory_bytes()) : -1, "B");
    bench::figure("memory_3_5g_anon_bytes_per_line",
                  (after - before) * static_cast<double>(kMiB) / static_cast<double>(lines), "B");  // target: <= 10
    view.setDocument(nullptr);
}

// 256 MiB of Cyrillic words in windows-1251, LF-terminated lines of 20 to
// 100 bytes.
std::filesystem::path generated_cp1251(uint64_t size) {
    const std::filesystem::path path = bench::data_dir() / "open_cp1251_256m.txt";
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == size && !ec) return path;
    // "съешь же ещё этих мягких французских булок, да выпей чаю" in windows-1251.
    const std::string words =
        "\xF1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
        "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, \xE4\xE0 \xE2\xFB\xEF\xE5\xE9 "
        "\xF7\xE0\xFE ";
    std::string text;
    while (text.size() < 4096) text += words;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::string chunk;
    uint64_t written = 0;
    while (written < size) {
        chunk.clear();
        while (chunk.size() < (8u << 20)) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const auto r = static_cast<uint32_t>(state >> 33);
            chunk.append(text, r % 2048, 20 + r % 80);
            chunk.push_back('\n');
        }
        const uint64_t n = std::min<uint64_t>(chunk.size(), size - written);
        if (n < chunk.size()) chunk[n - 1] = '\n';
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    return path;
}

void first_frame_cp1251(TextView& view) {
    const std::filesystem::path path = generated_cp1251(256 * kMiB);
    bench::warm_page_cache(path);
    editor::Document doc;
    double bind_ms = 0;
    const double ms = first_paint_ms(view, doc, path, &bind_ms);
    bench::figure("first_frame_cp1251_256m_decoded",
                  doc.encoding == editor::encoding::TextEncoding::Windows1251 && !doc.keep_bytes ? 1 : 0, "bool");
    bench::figure("first_frame_cp1251_256m_set_document_ms", bind_ms, "ms");
    bench::figure("first_frame_cp1251_256m_ms", ms, "ms");  // target: <= 500 ms
    view.setDocument(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    BackgroundScheduler scheduler(8);
    TextView view;
    view.set_scheduler(&scheduler);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    view.set_font_override(font);
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();

    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "viewport") first_viewports(view);
    if (only.empty() || only == "index") index_against_recorder(view);
    if (only.empty() || only == "cp1251") first_frame_cp1251(view);
    if (only.empty() || only == "memory") memory_per_line(view);
    scheduler.drain_all();
    view.set_scheduler(nullptr);
    return 0;
}
