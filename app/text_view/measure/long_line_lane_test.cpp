// A long line's rows come from pieces segmented in compact form (one-byte
// clusters read from the bytes and a break flag a byte); they must be the
// rows the whole wrap gives from segment()'s records, with the real font and
// Unicode rules.
#include <QFont>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/qt_width_measurer.h"
#include "editor/buffer/piece_table.h"
#include "editor/layout/long_line_rows.h"
#include "editor/layout/paragraph_layout.h"
#include "editor/layout/row_stops.h"
#include "fake_layout.h"
#include "fragmented_piece_table.h"

namespace zun_app {
namespace {

using editor::layout::LongLineLimits;
using editor::layout::LongLineRows;
using editor::layout::LongLineSettings;
using editor::layout::ParagraphLayout;
using editor::layout::ParagraphSpan;
using editor::layout::WrapIndentMode;

std::string repeated(const std::vector<std::string>& pieces, size_t bytes) {
    std::string text;
    for (size_t k = 0; text.size() < bytes; ++k) text += pieces[(k * 7 + k / 3) % pieces.size()];
    return text;
}

struct Case {
    const char* what;
    std::string text;
    uint64_t chunk;  // the segmentation piece
};

std::vector<Case> cases() {
    const std::string record = "{\"id\":1234,\"name\":\"lorem ipsum\",\"tags\":[\"dolor\",\"sit\",\"amet\"],\"ok\":true},";
    return {
        {"printable ASCII records", repeated({record}, 40'000), 4096},
        {"tabs and runs of spaces",
         repeated({"\tint\tcount;", "        ", "  x  =  y;", "\t\t\t", " ", "return\t0;  "}, 40'000), 4096},
        {"digits and punctuation",
         repeated({"3.14159, ", "-2e10; ", "(1+2)*[3/4] ", "100% ", "$5.00 ", "#42!? ", "a-1 1-a ", "12:30 "}, 40'000),
         4096},
        {"ASCII mixed with UTF-8 and right-to-left words",
         repeated({"na\xC3\xAFve caf\xC3\xA9 ", "Gr\xC3\xBC\xC3\x9F" "e ", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",
                   "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ", "e\xCC\x81t\xC3\xA9 ",
                   "x = f(y); "},
                  40'000),
         4096},
        {"CJK and emoji stretches",
         repeated({"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6\xE4\xB8\xB2\xE3\x80\x82",
                   "\xF0\x9F\x98\x80\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
                   "ascii words ", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 "},
                  40'000),
         4096},
        {"CR LF inside and at the end", repeated({"first part\r\n", "second\rpart ", "third\npart "}, 20'000) + "\r\n",
         4096},
        {"a 1 MiB line of records", repeated({record}, (1u << 20) + 4099), editor::layout::kWrapChunkBytes},
        {"a 1 MiB line of source with tabs, UTF-8 and wide characters",
         repeated({"static int\tcount_rows(const struct row *r)\t{ return r->n; }\t", "/* \xE4\xB8\xAD\xE6\x96\x87 \xE2\x80\x94 Gr\xC3\xBC\xC3\x9F" "e, \xF0\x9F\x98\x80 */ ",
                   "for (i = 0; i < 10; ++i) ", "    "},
                  (1u << 20) + 777),
         editor::layout::kWrapChunkBytes},
    };
}

TEST(LongLineLane, RowsEqualTheWholeWrapOverSegmentRecords) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    const QtWidthMeasurer measurer(font);
    const QtGraphemeSegmenter segmenter;
    struct Config {
        double width;
        WrapIndentMode mode;
        bool cell_grid;
    };
    const Config configs[] = {{800.0, WrapIndentMode::None, false}, {333.3, WrapIndentMode::Deep, true}};
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const editor::PieceTable table = test_support::fragmented_piece_table(c.text, 5, 4099);
        const ParagraphSpan span{&table, 0, table.size()};
        for (const Config& config : configs) {
            SCOPED_TRACE("width " + std::to_string(config.width));
            const ParagraphLayout want = editor::layout::detail::wrap_paragraph_chunked(
                c.text, config.width, measurer, segmenter, 4, c.chunk, config.mode, config.cell_grid);
            LongLineLimits limits;
            limits.chunk_bytes = c.chunk;
            limits.deferred_pass = true;
            LongLineRows rows(span, measurer, segmenter, LongLineSettings{true, config.width, 4, config.mode, config.cell_grid},
                              limits);
            // In steps, as the background pass runs it.
            for (int steps = 0; !rows.advance_pass(span, 150'000); ++steps) ASSERT_LT(steps, 1000);
            ASSERT_EQ(rows.row_count(), want.lines.size());
            for (uint64_t r = 0; r < want.lines.size(); ++r) {
                ASSERT_EQ(rows.row(span, r).start, want.lines[r].start) << "row " << r;
                ASSERT_EQ(rows.row(span, r).end, want.lines[r].end) << "row " << r;
                ASSERT_EQ(rows.row_width(span, r), want.lines[r].width) << "row " << r;
            }
        }
    }
}


// With wrap off the pass sums each piece's advances; the pen x it keeps at
// every piece start must be the x of the whole layout's stop there, also
// where Qt segments a script over a whole run together with the punctuation
// and marks next to it (Thai, Devanagari).
TEST(LongLineLane, TheWrapOffPassKeepsTheWholeLayoutsPenX) {
    // A mark measured with its base differs from the two measured apart.
    test_support::FixedAdvanceMeasurer measurer;
    measurer.set_advance(".\xCC\x81", 13.5f);
    measurer.set_advance("\xCC\x81", 2.25f);
    measurer.set_advance(":\xEF\xB8\x8F", 11.0f);
    measurer.set_advance("\xEF\xB8\x8F", 3.0f);
    const QtGraphemeSegmenter segmenter;
    const std::string texts[] = {
        repeated({"\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2\xE2\x80\x9C>.\xCC\x81", " word ", "\t",
                  "\xE0\xA4\xB9\xE0\xA4\xBF:\xEF\xB8\x8F", "x"},
                 60'000),
        repeated({"\tint x = 1;", " /* \xE4\xB8\xAD \xF0\x9F\x98\x80 */ ", "e\xCC\x81", "  "}, 60'000),
    };
    for (const std::string& text : texts) {
        const editor::PieceTable table = test_support::fragmented_piece_table(text, 3, 4099);
        const ParagraphSpan span{&table, 0, table.size()};
        LongLineLimits limits;
        limits.chunk_bytes = 4096;
        limits.deferred_pass = true;
        LongLineRows rows(span, measurer, segmenter, LongLineSettings{false, 1e9, 4, WrapIndentMode::None, false},
                          limits);
        for (int steps = 0; !rows.advance_pass(span, 20'000); ++steps) ASSERT_LT(steps, 1000);
        const editor::layout::VisualLine want = editor::layout::detail::wrap_paragraph_chunked(
            text, 1e9, measurer, segmenter, 4, 4096, WrapIndentMode::None, false).lines.at(0);
        const auto marks = rows.export_pass().marks;
        ASSERT_GT(marks.size(), 10u);
        for (const editor::layout::RowStop& mark : marks) {
            ASSERT_EQ(mark.x, editor::layout::row_x_at(want, mark.byte)) << "at byte " << mark.byte;
        }
    }
}

}  // namespace
}  // namespace zun_app
