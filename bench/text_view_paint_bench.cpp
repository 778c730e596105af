// Painting frames of the text view on the offscreen platform:
// - a 60-row viewport of 200-character lines with syntax spans, repainted in
//   place after warm-up (every paint layout cached), scrolled one row per
//   frame (one line shaped per frame) and a page per frame (every row
//   shaped anew);
// - the paint-layout cache while scrolling down several thousand lines: the
//   most lines it held after a frame, against the visible lines + 129;
// - the same viewport without a document, for the cost of the background;
// - a viewport of right-to-left and mixed lines a page per frame, then with
//   every row selected (each selection fill placed where Qt drew the
//   glyphs), in place and a page per frame (target for the selected frames:
//   no slower than the same frames without the selection, and <= 16 ms in
//   place); the selected frames also draw the whitespace marks a selection
//   shows by default, so they are timed once more with the marks off, which
//   leaves the fills alone to compare with the unselected frames.
// Links: zun_app_text_view
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings_themes/settings/settings_store.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "qt_bench_app.h"

namespace {

constexpr int kRows = 60;
constexpr int kLineChars = 200;
constexpr int kLines = 20000;

// Lines of words and punctuation, 200 characters each.
std::string make_text() {
    static const char* const kWords[] = {"return", "value", "(x)", "\"text\"", "// note", "count", "{", "}", "42"};
    std::string text;
    text.reserve(size_t{kLines} * (kLineChars + 1));
    for (int line = 0; line < kLines; ++line) {
        std::string row;
        for (int k = line; row.size() < kLineChars; ++k) {
            row += kWords[k % 9];
            row += ' ';
        }
        row.resize(kLineChars);
        text += row;
        text += '\n';
    }
    return text;
}

// A span every 8 bytes, cycling through the syntax classes.
std::vector<EditorTokenSpan> make_spans() {
    std::vector<EditorTokenSpan> spans;
    spans.reserve(size_t{kLines} * (kLineChars / 8));
    for (int line = 0; line < kLines; ++line) {
        const uint64_t start = uint64_t(line) * (kLineChars + 1);
        for (uint64_t at = 0; at + 6 <= kLineChars; at += 8)
            spans.push_back({start + at, 6, static_cast<uint32_t>(1 + (at / 8) % 15)});
    }
    return spans;
}

struct FrameStats {
    double mean = 0;
    double p95 = 0;
    double worst = 0;
};

FrameStats stats_of(std::vector<double> ms) {
    FrameStats s;
    if (ms.empty()) return s;
    double total = 0;
    for (const double v : ms) total += v;
    s.mean = total / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    s.p95 = ms[std::min(ms.size() - 1, static_cast<size_t>(0.95 * static_cast<double>(ms.size())))];
    s.worst = ms.back();
    return s;
}

void print(const char* name, const FrameStats& s) {
    const std::string base(name);
    bench::figure((base + "_mean").c_str(), s.mean, "ms");
    bench::figure((base + "_p95").c_str(), s.p95, "ms");
    bench::figure((base + "_max").c_str(), s.worst, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    QApplication::setCursorFlashTime(0);

    editor::Document doc;
    doc.replace_all(make_text());
    zun_app::TextView view;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    view.set_font_override(font);
    view.resize(1900, 400);
    view.show();
    view.setDocument(&doc);
    // Exactly 60 rows of viewport.
    for (int attempt = 0; attempt < 3 && view.viewport()->height() != kRows * view.row_height(); ++attempt) {
        view.resize(1900, view.height() - view.viewport()->height() + kRows * view.row_height());
        QCoreApplication::processEvents();
    }
    view.set_syntax_spans(make_spans());
    // Something of every layer: a selection over several lines, more carets,
    // occurrences, a diagnostic, a breakpoint and change markers.
    view.set_carets({zun_app::Caret::spanning(3 * 201 + 5, 9 * 201 + 40), zun_app::Caret::at(20 * 201 + 3),
                     zun_app::Caret::at(30 * 201 + 7)});
    view.set_word_occurrences({{10, 15}, {300, 305}, {5000, 5005}});
    view.set_diagnostics({EditorDiagnostic{12, 4, 30, 0, 0}});
    view.set_breakpoint_lines({4, 15});
    view.set_diff_markers({{0, 2, 3}, {1, 10, 2}, {2, 25, 1}});

    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint_once = [&] {
        bench::Stopwatch clock;
        view.viewport()->render(&image);
        return clock.ms();
    };
    QScrollBar* vertical = view.verticalScrollBar();

    // In place, after warm-up.
    for (int k = 0; k < 20; ++k) paint_once();
    std::vector<double> still;
    for (int k = 0; k < 200; ++k) still.push_back(paint_once());

    // One row per frame: one new line to shape each time.
    std::vector<double> by_row;
    for (int k = 0; k < 300; ++k) {
        vertical->setValue(vertical->value() + 1);
        by_row.push_back(paint_once());
    }

    // A page per frame: every row new; the cache bound is watched meanwhile.
    std::vector<double> by_page;
    size_t most_cached = 0;
    vertical->setValue(0);
    paint_once();
    for (int row = 0; row + kRows < 6000; row += kRows) {
        vertical->setValue(row);
        by_page.push_back(paint_once());
        most_cached = std::max(most_cached, zun_app::TextViewProbe(view).renderer().cached().size());
    }
    // Small steps over several thousand lines.
    for (int row = 6000; row < 12000; row += 7) {
        vertical->setValue(row);
        paint_once();
        most_cached = std::max(most_cached, zun_app::TextViewProbe(view).renderer().cached().size());
    }

    // The same viewport without a document: the background fill and the
    // widget rendering every frame pays for.
    zun_app::TextView empty;
    empty.resize(view.size());
    empty.show();
    std::vector<double> bare;
    for (int k = 0; k < 120; ++k) {
        bench::Stopwatch clock;
        empty.viewport()->render(&image);
        if (k >= 20) bare.push_back(clock.ms());
    }

    // Right-to-left rows, all selected.
    editor::Document bidi;
    {
        const std::string pieces[] = {"שלום עולם", "123", "مرحبا بالعالم", "abc", "漢字", "(x)", "תודה"};
        std::string text;
        for (int line = 0; line < 4000; ++line) {
            std::string row;
            for (int k = line; row.size() < kLineChars; ++k) row += pieces[k % 7] + " ";
            text += row + "\n";
        }
        bidi.replace_all(std::move(text));
    }
    view.setDocument(&bidi);
    // Frames a page apart, and in place at the top after warm-up.
    const auto by_pages = [&] {
        std::vector<double> frames;
        for (int row = kRows; row + kRows < 3600; row += kRows) {
            vertical->setValue(row);
            frames.push_back(paint_once());
        }
        return frames;
    };
    const auto in_place = [&] {
        vertical->setValue(0);
        for (int k = 0; k < 20; ++k) paint_once();
        std::vector<double> frames;
        for (int k = 0; k < 100; ++k) frames.push_back(paint_once());
        return frames;
    };
    // First unselected: what shaping the rows costs by itself.
    const std::vector<double> bidi_plain = by_pages();
    const std::vector<double> bidi_plain_still = in_place();
    view.set_carets({zun_app::Caret::spanning(0, bidi.table.size())});
    const std::vector<double> bidi_still = in_place();
    const std::vector<double> bidi_page = by_pages();
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/editor/whitespace"), QStringLiteral("none"));
    const std::vector<double> bidi_fills_still = in_place();
    const std::vector<double> bidi_fills_page = by_pages();
    view.setDocument(nullptr);

    bench::figure("paint_viewport_rows", view.viewport()->height() / std::max(1, view.row_height()), "rows");
    print("paint_frame_empty", stats_of(bare));
    print("paint_frame_still", stats_of(still));
    print("paint_frame_scroll_row", stats_of(by_row));
    print("paint_frame_scroll_page", stats_of(by_page));
    bench::figure("paint_layout_cache_max", static_cast<double>(most_cached), "lines");
    bench::figure("paint_layout_cache_bound", kRows + 129, "lines");
    print("paint_frame_rtl_still", stats_of(bidi_plain_still));
    print("paint_frame_rtl_scroll_page", stats_of(bidi_plain));
    print("paint_frame_rtl_selected_still", stats_of(bidi_still));  // target: <= 16 ms
    print("paint_frame_rtl_selected_scroll_page", stats_of(bidi_page));
    // The fills alone: no slower than the unselected frames.
    print("paint_frame_rtl_selected_no_marks_still", stats_of(bidi_fills_still));
    print("paint_frame_rtl_selected_no_marks_scroll_page", stats_of(bidi_fills_page));
    return 0;
}
