#include "editor/layout/long_line_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/layout/paragraph_layout.h"
#include "editor/layout/row_stops.h"
#include "editor/buffer/piece_table.h"
#include "fake_layout.h"
#include "fragmented_piece_table.h"

namespace editor::layout {
namespace {

using test_support::CodePointSegmenter;
using test_support::FixedAdvanceMeasurer;

// Letters, blanks, multi-byte and zero-width clusters, with a run of leading
// blanks now and then so hanging indents are exercised.
std::string random_paragraph(std::mt19937& rng, size_t length) {
    static const std::vector<std::string> kAtoms = {"a", "b", "c", "d", " ", " ", "\t", "\xC3\xA9",
                                                    "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xCC\x81", "w"};
    std::string text;
    if (rng() % 2 == 0) text.append(rng() % 6, ' ');
    if (rng() % 3 == 0) text += '\t';
    while (text.size() < length) {
        const std::string& atom = kAtoms[rng() % kAtoms.size()];
        // Long unbreakable runs make rows break before an overflowing cluster.
        const size_t repeat = rng() % 8 == 0 ? 1 + rng() % 20 : 1;
        for (size_t k = 0; k < repeat; ++k) text += atom;
    }
    return text;
}

struct Config {
    double width;
    int tab_width;
    WrapIndentMode mode;
    bool cell_grid;
    LongLineLimits limits;
};

std::vector<Config> configs() {
    return {
        {57.5f, 4, WrapIndentMode::None, false, {0, 7, 5}},
        {100.0f, 3, WrapIndentMode::Same, false, {0, 16, 40}},
        {85.0f, 4, WrapIndentMode::Deep, true, {0, 64, 16}},
        {8.0f, 2, WrapIndentMode::Same, false, {0, 9, 3}},  // one cluster a row
        {400.0f, 8, WrapIndentMode::None, true, {0, 33, 300}},
    };
}

class LongLineRowsTest : public ::testing::Test {
protected:
    LongLineRowsTest() { measurer.set_advance("\xCC\x81", 0); }  // a combining accent

    LongLineRows build(const PieceTable& table, const Config& c, bool wrap = true) {
        return LongLineRows(ParagraphSpan{&table, 0, table.size()}, measurer, *segmenting,
                            LongLineSettings{wrap, c.width, c.tab_width, c.mode, c.cell_grid}, c.limits);
    }
    ParagraphLayout reference(const std::string& text, const Config& c) {
        return detail::wrap_paragraph_chunked(text, c.width, measurer, *segmenting, c.tab_width, c.limits.chunk_bytes,
                                              c.mode, c.cell_grid);
    }

    // Every row, stop and caret answer of `rows` equals the whole wrap's.
    void expect_same_as_wrap(LongLineRows& rows, const PieceTable& table, const std::string& text, const Config& c) {
        const ParagraphSpan span{&table, 0, table.size()};
        const ParagraphLayout expected = reference(text, c);
        ASSERT_EQ(rows.row_count(), expected.lines.size());
        EXPECT_EQ(rows.indent(), expected.indent);
        // Visit rows out of order so checkpoints, blocks and caches are all
        // reached from every side.
        std::vector<size_t> order(expected.lines.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = (k * 7919) % order.size();
        for (size_t r : order) {
            const VisualLine& want = expected.lines[r];
            const RowBounds got = rows.row(span, r);
            ASSERT_EQ(got.start, want.start) << "row " << r;
            ASSERT_EQ(got.end, want.end) << "row " << r;
            EXPECT_EQ(rows.row_width(span, r), want.width) << "row " << r;
            EXPECT_EQ(rows.row_indent(r), want.indent) << "row " << r;
            for (uint64_t b = want.start; b <= want.end + 1; ++b) {
                ASSERT_EQ(rows.x_at(span, r, b), row_x_at(want, b)) << "row " << r << " byte " << b;
            }
            std::vector<double> xs = {-5.0f, 0.0f, want.width, want.width + 50.0f};
            for (size_t k = 0; k + 1 < want.stop_x.size(); ++k) {
                xs.push_back(want.stop_x[k]);
                xs.push_back((want.stop_x[k] + want.stop_x[k + 1]) / 2);  // ties go to the earlier stop
                xs.push_back(want.stop_x[k] + 1.0f);
            }
            for (double x : xs) {
                ASSERT_EQ(rows.byte_at_x(span, r, x), row_byte_at_x(want, x)) << "row " << r << " x " << x;
            }
        }
        for (uint64_t b = 0; b <= text.size() + 1; b += 1 + b % 5) {
            uint64_t want = 0;
            while (want + 1 < expected.lines.size() && expected.lines[want].end < b) ++want;
            ASSERT_EQ(rows.row_of_byte(span, b), want) << "byte " << b;
        }
    }

    FixedAdvanceMeasurer measurer{10, 8};
    CodePointSegmenter segmenter;
    const IGraphemeSegmenter* segmenting = &segmenter;  // the one rows and the reference use
};

TEST_F(LongLineRowsTest, RowsAndStopsEqualTheWholeWrapOverFragmentedText) {
    std::mt19937 rng(7);
    for (const Config& c : configs()) {
        for (int round = 0; round < 3; ++round) {
            const std::string text = random_paragraph(rng, 300 + rng() % 900);
            const PieceTable table = test_support::fragmented_piece_table(text, static_cast<uint32_t>(round) + 1, 9);
            LongLineRows rows = build(table, c);
            SCOPED_TRACE("width " + std::to_string(c.width) + " chunk " + std::to_string(c.limits.chunk_bytes));
            expect_same_as_wrap(rows, table, text, c);
        }
    }
}

TEST_F(LongLineRowsTest, EditsKeepTheRowsOfAFreshLayout) {
    std::mt19937 rng(11);
    for (const Config& c : configs()) {
        std::string text = random_paragraph(rng, 700);
        PieceTable table = test_support::fragmented_piece_table(text, 3, 11);
        LongLineRows rows = build(table, c);
        for (int edit = 0; edit < 12; ++edit) {
            // Inserts and erases anywhere: at the start (the indent changes),
            // on piece borders, in the middle and at the end.
            uint64_t at = edit % 4 == 0 ? 0 : (edit % 4 == 1 ? text.size() : rng() % (text.size() + 1));
            if (edit % 4 == 2) at = (at / c.limits.chunk_bytes) * c.limits.chunk_bytes;
            if (edit % 3 == 2 && at < text.size()) {
                const uint64_t n = std::min<uint64_t>(1 + rng() % 30, text.size() - at);
                table.erase(at, n);
                text.erase(at, n);
            } else {
                const std::string piece = edit % 2 == 0 ? std::string(" \t x") : random_paragraph(rng, 1 + rng() % 40);
                table.insert(at, piece);
                text.insert(at, piece);
            }
            rows.apply_edit(ParagraphSpan{&table, 0, table.size()}, at);
            SCOPED_TRACE("edit " + std::to_string(edit) + " at " + std::to_string(at));
            ASSERT_NO_FATAL_FAILURE(expect_same_as_wrap(rows, table, text, c));
        }
    }
}

TEST_F(LongLineRowsTest, WithWrapOffTheParagraphIsOneRowWalkedInPieces) {
    std::mt19937 rng(5);
    const std::string text = random_paragraph(rng, 2000);
    PieceTable table = test_support::fragmented_piece_table(text, 2, 13);
    const Config c{1e9f, 4, WrapIndentMode::Same, false, {0, 32, 50}};
    LongLineRows rows = build(table, c, /*wrap=*/false);
    const ParagraphSpan span{&table, 0, table.size()};
    const ParagraphLayout expected = reference(text, c);
    ASSERT_EQ(expected.lines.size(), 1u);
    const VisualLine& want = expected.lines[0];
    EXPECT_EQ(rows.row_count(), 1u);
    EXPECT_EQ(rows.row(span, 0).end, text.size());
    EXPECT_EQ(rows.row_of_byte(span, text.size() + 9), 0u);
    // From the far end first: the walk then fills in every piece's pen x.
    for (uint64_t b = text.size() + 1; b-- > 0;) ASSERT_EQ(rows.x_at(span, 0, b), row_x_at(want, b)) << b;
    for (size_t k = 0; k < want.stop_x.size(); k += 3) {
        ASSERT_EQ(rows.byte_at_x(span, 0, want.stop_x[k] + 0.5f), row_byte_at_x(want, want.stop_x[k] + 0.5f)) << k;
    }
    EXPECT_EQ(rows.row_width(span, 0), want.width);

    // Typing near the end keeps the row one row and its stops exact.
    std::string edited = text;
    for (int k = 0; k < 5; ++k) {
        const uint64_t at = edited.size() - 3;
        table.insert(at, "xy");
        edited.insert(at, "xy");
        rows.apply_edit(ParagraphSpan{&table, 0, table.size()}, at);
    }
    const VisualLine after = reference(edited, c).lines[0];
    const ParagraphSpan now{&table, 0, table.size()};
    for (uint64_t b = edited.size() - 40; b <= edited.size(); ++b) ASSERT_EQ(rows.x_at(now, 0, b), row_x_at(after, b));
    EXPECT_EQ(rows.row_width(now, 0), after.width);
}

TEST_F(LongLineRowsTest, ARowResumedAtACheckpointCarriesItsOverflowingRun) {
    // Deep indent 48 px narrows continuation rows to 52 px. Row 0 ("  a",
    // four 0 px accents, " ") is longer than a window, so row 1 is a
    // checkpoint; it starts with six carried y (60 px, already past 52), which
    // the next y must close alone. Row 2 is reached by resuming there.
    std::string text = "  a";
    for (int k = 0; k < 4; ++k) text += "\xCC\x81";
    text += " " + std::string(30, 'y');
    const PieceTable table(text);
    const Config c{100.0f, 4, WrapIndentMode::Deep, false, {0, 1024, 8}};
    LongLineRows rows = build(table, c);
    const ParagraphSpan span{&table, 0, table.size()};
    EXPECT_EQ(rows.row(span, 2).start, 18u);
    EXPECT_EQ(rows.row(span, 2).end, 23u);
    expect_same_as_wrap(rows, table, text, c);
}

TEST_F(LongLineRowsTest, ZeroWidthRunsAcrossPiecesGiveTheEarliestStop) {
    // Accents (0 px) straddle the piece borders every 8 bytes: the stops at
    // one x span several pieces, and the earliest of them must win.
    std::string text = "ab";
    for (int k = 0; k < 30; ++k) text += "\xCC\x81";
    text += "cd";
    for (int k = 0; k < 30; ++k) text += "\xCC\x81";
    const PieceTable table(text);
    const Config c{1e9f, 4, WrapIndentMode::None, false, {0, 8, 4}};
    LongLineRows rows = build(table, c, /*wrap=*/false);
    const ParagraphSpan span{&table, 0, table.size()};
    EXPECT_EQ(rows.byte_at_x(span, 0, 20), 2u);
    EXPECT_EQ(rows.byte_at_x(span, 0, 21), 2u);
    EXPECT_EQ(rows.byte_at_x(span, 0, 40), 64u);
    EXPECT_EQ(rows.byte_at_x(span, 0, 500), 64u);
    EXPECT_EQ(rows.x_at(span, 0, 3), 20.0f);
}

TEST_F(LongLineRowsTest, BoundariesLayoutListsEveryRowWithoutStops) {
    std::mt19937 rng(3);
    const std::string text = random_paragraph(rng, 600);
    const PieceTable table(text);
    const Config c = configs()[1];
    LongLineRows rows = build(table, c);
    const ParagraphLayout got = rows.boundaries_layout(ParagraphSpan{&table, 0, table.size()});
    const ParagraphLayout want = reference(text, c);
    ASSERT_EQ(got.lines.size(), want.lines.size());
    EXPECT_EQ(got.indent, want.indent);
    for (size_t r = 0; r < want.lines.size(); ++r) {
        EXPECT_EQ(got.lines[r].start, want.lines[r].start);
        EXPECT_EQ(got.lines[r].end, want.lines[r].end);
        EXPECT_EQ(got.lines[r].width, want.lines[r].width);
        EXPECT_EQ(got.lines[r].indent, want.lines[r].indent);
        EXPECT_TRUE(got.lines[r].stop_x.empty());
    }
}

// The paragraph's bytes from a plain copy, as a background pass reads them.
class CopiedBytes : public IParagraphBytes {
public:
    explicit CopiedBytes(std::string text) : text_(std::move(text)) {}
    bool read(uint64_t from, uint64_t length, std::string& out) const override {
        if (from > text_.size()) return false;
        out = text_.substr(from, length);
        return true;
    }

private:
    std::string text_;
};

LongLineLimits deferred(LongLineLimits limits, uint64_t query_walk) {
    limits.deferred_pass = true;
    limits.query_walk_bytes = query_walk;
    return limits;
}

TEST_F(LongLineRowsTest, ADeferredPassRunInStepsOrElsewhereEndsWithTheWholeWrap) {
    std::mt19937 rng(17);
    for (Config c : configs()) {
        const std::string text = random_paragraph(rng, 900 + rng() % 600);
        const PieceTable table = test_support::fragmented_piece_table(text, 2, 7);
        const ParagraphSpan span{&table, 0, table.size()};
        c.limits = deferred(c.limits, 4);
        SCOPED_TRACE("width " + std::to_string(c.width));

        // Stepped on this instance.
        LongLineRows stepped = build(table, c);
        EXPECT_FALSE(stepped.pass_complete());
        int steps = 0;
        while (!stepped.advance_pass(span, 97)) {
            ASSERT_LT(++steps, 10000);
            EXPECT_LT(stepped.pass_reached(), text.size());
        }
        ASSERT_NO_FATAL_FAILURE(expect_same_as_wrap(stepped, table, text, c));

        // Run over a copy and adopted part way, then whole.
        const CopiedBytes copy(text);
        const ParagraphSpan copied{nullptr, 0, text.size(), &copy};
        LongLineRows elsewhere(copied, measurer, segmenter, LongLineSettings{true, c.width, c.tab_width, c.mode, c.cell_grid},
                               c.limits);
        LongLineRows adopting = build(table, c);
        elsewhere.advance_pass(copied, text.size() / 2);
        ASSERT_TRUE(adopting.adopt_pass(elsewhere.export_pass()));
        EXPECT_FALSE(adopting.adopt_pass(elsewhere.export_pass()));  // reaches no further
        // Rows before the reached point are exact already.
        const ParagraphLayout want = reference(text, c);
        for (uint64_t r = 0; r < want.lines.size() && want.lines[r].end < adopting.pass_reached(); ++r) {
            ASSERT_EQ(adopting.row(span, r).start, want.lines[r].start) << r;
        }
        while (!elsewhere.advance_pass(copied, 1000)) {
        }
        ASSERT_TRUE(adopting.adopt_pass(elsewhere.export_pass()));
        ASSERT_NO_FATAL_FAILURE(expect_same_as_wrap(adopting, table, text, c));
    }
}

TEST_F(LongLineRowsTest, BeforeThePassRowsAndStopsAreAConsistentEstimate) {
    std::mt19937 rng(23);
    const std::string text = random_paragraph(rng, 5000);
    const PieceTable table = test_support::fragmented_piece_table(text, 3, 17);
    const ParagraphSpan span{&table, 0, table.size()};
    for (bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        const Config c{120.0f, 4, WrapIndentMode::None, false, deferred({0, 64, 32}, 128)};
        LongLineRows rows = build(table, c, wrap);
        ASSERT_FALSE(rows.pass_complete());
        // Every byte lies in the row row_of_byte names, and rows tile the text.
        uint64_t covered = 0;
        for (uint64_t r = 0; r < rows.row_count(); ++r) {
            const RowBounds b = rows.row(span, r);
            ASSERT_EQ(b.start, covered) << r;
            ASSERT_GE(b.end, b.start);
            covered = b.end;
            if (b.end > b.start) ASSERT_EQ(rows.row_of_byte(span, b.start + 1), r);
        }
        EXPECT_EQ(covered, text.size());
        // Stops never move left, and x and byte_at_x answer each other.
        const uint64_t row = rows.row_count() - 1;
        const RowBounds last = rows.row(span, row);
        double previous = -1;
        for (uint64_t b = last.start; b <= last.end; ++b) {
            const double x = rows.x_at(span, row, b);
            ASSERT_GE(x, previous) << b;
            previous = x;
        }
        std::vector<RowStop> stops;
        rows.stops_between(span, row, rows.x_at(span, row, last.end) * 0.5f, rows.x_at(span, row, last.end), stops);
        ASSERT_FALSE(stops.empty());
        for (size_t k = 0; k < stops.size(); ++k) {
            ASSERT_EQ(rows.x_at(span, row, stops[k].byte), stops[k].x) << k;
            ASSERT_EQ(rows.byte_at_x(span, row, stops[k].x), rows.byte_at_x(span, row, rows.x_at(span, row, stops[k].byte)));
            if (k > 0) ASSERT_GT(stops[k].byte, stops[k - 1].byte);
        }
    }
}

}  // namespace
}  // namespace editor::layout

namespace editor::layout {
namespace {

// Joins a code point with the combining accents (U+0301) and zero-width
// joiners after it, and what a joiner joins, as grapheme clusters do; an
// accent after a tab stays a cluster of its own.
class JoiningSegmenter : public IGraphemeSegmenter {
public:
    void segment(std::string_view text, std::vector<GraphemeInfo>& out) const override {
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t start = pos;
            const bool control = static_cast<unsigned char>(text[pos]) < 0x20;
            pos += test_support::CodePointSegmenter::sequence_length(text, pos);
            while (!control && pos < text.size()) {
                if (text.compare(pos, 2, "\xCC\x81") == 0) {
                    pos += 2;
                } else if (text.compare(pos, 3, "\xE2\x80\x8D") == 0) {
                    pos += 3;
                    if (pos < text.size()) pos += test_support::CodePointSegmenter::sequence_length(text, pos);
                } else {
                    break;
                }
            }
            out.push_back({start, pos - start, text[start] == ' ' && pos < text.size()});
        }
    }
};

// The row loop sums runs of ASCII in whole 64ths of a pixel when every
// advance is one, and in floating point otherwise; a row switches to floating
// point once a cluster of another advance moves its pen off the grid. Both
// must give the whole wrap's rows, ends and widths, also where a sum reaches
// the limit exactly, a break opportunity is the last byte of a run (before a
// multi-byte cluster or at a piece's end), a run is longer than a row or a
// row is narrower than one cluster. Where only spaces allow a break, tabs are
// carried into the next row with the clusters after the last break, and
// their advances there depend on the new row's pen.
TEST_F(LongLineRowsTest, IntegerAndFloatingPointPensGiveTheWholeWrapsRows) {
    struct PenCase {
        const char* what;
        float advance;
        float space;
        std::vector<std::pair<std::string, float>> special;
        std::vector<std::string> atoms;
        Config config;
    };
    const std::string long_run(300, 'q');
    const std::vector<std::string> words = {"abcd", " ", "efgh", "\t", "ij", "  ", "k", "\xC3\xA9", " \t"};
    const PenCase cases[] = {
        {"whole 64ths, rows filled to the limit exactly", 7.5f, 7.5f, {}, words,
         {60.0f, 4, WrapIndentMode::None, false, {0, 64, 40}}},
        {"whole 64ths, a deep indent leaving exactly four clusters", 7.5f, 7.5f, {}, words,
         {60.0f, 2, WrapIndentMode::Deep, false, {0, 64, 40}}},
        {"advances that are not 64ths", 7.3f, 3.1f, {}, words, {57.5f, 4, WrapIndentMode::Same, false, {0, 64, 40}}},
        {"an ASCII advance that is not a 64th among whole ones", 10.0f, 8.0f, {{"k", 6.05f}}, words,
         {85.0f, 4, WrapIndentMode::None, false, {0, 33, 40}}},
        {"whole ASCII beside wide characters that are not", 10.0f, 8.0f,
         {{"\xE4\xB8\xAD", 20.1f}, {"\xCC\x81", 0}},
         {"ab", " ", "\xE4\xB8\xAD", "\t", "cd ", "e\xCC\x81", "fg"},
         {85.0f, 4, WrapIndentMode::Same, false, {0, 64, 40}}},
        {"runs longer than a row, breaks at a run's last byte", 10.0f, 8.0f, {{"\xCC\x81", 0}},
         {long_run, "zz ", "\xC3\xA9", "y ", "\xCC\x81", "\t", "w"},
         {57.5f, 4, WrapIndentMode::None, false, {0, 97, 64}}},
        {"rows narrower than one cluster", 7.5f, 4.5f, {}, words, {5.0f, 4, WrapIndentMode::None, false, {0, 64, 16}}},
        {"the cell grid with whole cells", 7.0f, 7.0f, {}, words, {70.0f, 4, WrapIndentMode::None, true, {0, 64, 40}}},
    };
    const JoiningSegmenter breaks_after_spaces;
    std::mt19937 rng(43);
    for (const PenCase& pc : cases) {
        SCOPED_TRACE(pc.what);
        measurer = FixedAdvanceMeasurer(pc.advance, pc.space);
        for (const auto& [cluster, advance] : pc.special) measurer.set_advance(cluster, advance);
        for (const bool deferred : {false, true}) {
            SCOPED_TRACE(deferred ? "breaks after spaces, a deferred pass" : "breaks after spaces and tabs");
            segmenting = deferred ? static_cast<const IGraphemeSegmenter*>(&breaks_after_spaces) : &segmenter;
            std::string text;
            while (text.size() < 3000) text += pc.atoms[rng() % pc.atoms.size()];
            const PieceTable table = test_support::fragmented_piece_table(text, 3, 13);
            const ParagraphSpan span{&table, 0, table.size()};
            Config c = pc.config;
            c.limits.deferred_pass = deferred;
            LongLineRows rows = build(table, c);
            // The deferred pass runs in steps that end mid-row.
            for (int steps = 0; deferred && !rows.advance_pass(span, 211); ++steps) ASSERT_LT(steps, 10000);
            expect_same_as_wrap(rows, table, text, c);
        }
    }
}

// The pass with wrap off sums printable ASCII and tabs from the bytes and
// segments only the stretches around other bytes: its pen x at every piece
// and its width equal the whole layout's, clusters that join an ASCII letter
// to the marks after it included.
TEST(LongLinePassSumsTest, TabsAndJoiningClustersKeepTheWrapOffPassExact) {
    test_support::FixedAdvanceMeasurer measurer;
    measurer.set_advance("e\xCC\x81", 13.5f);  // é as a letter and its accent
    measurer.set_advance("\xCC\x81", 2.25f);   // an accent alone (after a tab)
    measurer.set_advance("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 21);  // 👩‍💻
    measurer.set_advance("\xE4\xB8\xAD", 20);  // 中
    const JoiningSegmenter segmenter;
    const std::vector<std::string> atoms = {"int", " ", "\t", "e\xCC\x81", "\t\xCC\x81", "x", "=",
                                            "\xE4\xB8\xAD", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
                                            "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "(a);", "\x01"};
    std::mt19937 rng(31);
    for (const uint64_t chunk : {uint64_t{5}, uint64_t{64}, uint64_t{4096}}) {
        std::string text;
        while (text.size() < 20000) text += atoms[rng() % atoms.size()];
        const PieceTable table = test_support::fragmented_piece_table(text, 3, 11);
        const ParagraphSpan span{&table, 0, table.size()};
        LongLineLimits limits{0, chunk, 50};
        limits.deferred_pass = true;
        limits.query_walk_bytes = 8;
        const LongLineSettings settings{false, 1e9f, 4, WrapIndentMode::None, false};
        LongLineRows rows(span, measurer, segmenter, settings, limits);
        for (int steps = 0; !rows.advance_pass(span, 777); ++steps) ASSERT_LT(steps, 100000);
        const VisualLine want =
            detail::wrap_paragraph_chunked(text, 1e9f, measurer, segmenter, 4, chunk, WrapIndentMode::None, false)
                .lines.at(0);
        SCOPED_TRACE("pieces of " + std::to_string(chunk));
        EXPECT_EQ(rows.row_width(span, 0), want.width);
        for (const RowStop& mark : rows.export_pass().marks) {
            ASSERT_EQ(mark.x, row_x_at(want, mark.byte)) << "at byte " << mark.byte;
        }
    }
}

}  // namespace
}  // namespace editor::layout
