#include "app/text_view/view/text_view.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextLayout>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/syntax_theme.h"
#include "app/text_view/measure/cluster_advances.h"
#include "app/text_view/measure/utf16_clusters.h"
#include "editor/document/document.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;
using editor::layout::ParagraphLayout;
using editor::layout::RowRef;
using editor::layout::VisualLine;
using editor::layout::WrapIndentMode;

constexpr uint32_t kKeyword = 2;
constexpr uint32_t kType = 3;

// Whether a pixel is ink on `background`.
bool is_ink(QColor pixel, QColor background) {
    return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
               std::abs(pixel.blue() - background.blue()) >
           90;
}

// The first and last columns in [from, to) holding ink; -1 when none.
std::pair<int, int> ink_extent(const QImage& image, QColor background, int from = 0, int to = -1) {
    if (to < 0) to = image.width();
    int first = -1;
    int last = -1;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (!is_ink(image.pixelColor(x, y), background)) continue;
            if (first < 0) first = x;
            last = x;
            break;
        }
    }
    return {first, last};
}

class RowTextTest : public ::testing::Test {
protected:
    RowTextTest() {
        view.set_font_override(zun_test::view_test_font());
        view.resize(640, 480);
    }
    ~RowTextTest() override { SyntaxTheme::set_active(SyntaxTheme::Theme::builtin_dark()); }

    void SetUp() override {
        if (!QFontInfo(view.font()).family().contains(QStringLiteral("DejaVu Sans Mono")))
            GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    }

    void bind(std::string text) {
        doc.replace_all(std::move(text));
        view.setDocument(&doc);
    }
    void show_wrapped() {
        view.set_word_wrap(true);
        view.show();
        QCoreApplication::processEvents();
    }
    double space() const { return QFontMetricsF(view.font()).horizontalAdvance(QLatin1Char(' ')); }
    RowRef row_of(uint32_t line, int sub_row) const {
        return probe.layout()->row_at(probe.layout()->first_visual_row_of(line) + sub_row);
    }
    const std::vector<EditorTokenSpan>* bucket_of(uint32_t line) const {
        return probe.decorations().spans_of_line(line);
    }
    QColor background() const { return view.palette().color(QPalette::Base); }
    QColor text_colour() const { return view.palette().color(QPalette::Text); }

    // One row painted with its top at y 0, the text area starting at the
    // gutter's width.
    QImage paint_row(const RowRef& row) {
        QImage image(900, view.row_height(), QImage::Format_RGB32);
        image.fill(background());
        QPainter painter(&image);
        painter.setFont(view.font());
        probe.draw_row_text(painter, row, 0, view.gutter_width(), 0);
        return image;
    }
    // `text` drawn plainly with its pen at `x`.
    QImage reference(const QString& text, double x) {
        QImage image(900, view.row_height(), QImage::Format_RGB32);
        image.fill(background());
        QPainter painter(&image);
        painter.setFont(view.font());
        painter.setPen(text_colour());
        painter.drawText(QPointF(x, view.ascent()), text);
        return image;
    }
    // A syntax theme whose keyword class is bold red and whose type class
    // has a colour Qt cannot read.
    static void use_test_theme() {
        SyntaxTheme::Theme theme = SyntaxTheme::Theme::builtin_dark();
        theme.entries[kKeyword] = {QColor(255, 0, 0), true, false, false};
        theme.entries[kType] = {QColor(), false, true, false};
        SyntaxTheme::set_active(theme);
    }

    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
};

TEST_F(RowTextTest, LinesOverTheByteLimitGoToTheFallbackPainter) {
    const std::string shaped(8192, 'a');
    const std::string too_long(8193, 'b');
    bind(shaped + "\n" + too_long + "\n" + std::string(8192, 'c') + "\n" + too_long);
    ASSERT_TRUE(doc.insert(doc.table.offset_of_line(3) - 1, "\r", 0));
    ASSERT_EQ(doc.table.offset_of_line(3) - doc.table.offset_of_line(2), 8194u) << "the CR LF is kept";

    QTextLayout* first = probe.paint_layout(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text().size(), 8192);
    EXPECT_EQ(probe.paint_layout(1), nullptr);
    ASSERT_TRUE(probe.renderer().cached().contains(1)) << "the entry stays, without a layout";
    EXPECT_EQ(probe.renderer().cached().at(1).layout, nullptr);
    QTextLayout* crlf = probe.paint_layout(2);
    ASSERT_NE(crlf, nullptr);
    EXPECT_EQ(crlf->text(), QString(8192, QLatin1Char('c'))) << "neither CR nor LF is shaped";
    EXPECT_EQ(probe.paint_layout(3), nullptr) << "the last line, without a line break";
    EXPECT_EQ(probe.paint_layout(4), nullptr) << "past the last line";

    // Both kinds of line still paint from the gutter on, to the end of the
    // text area; the fallback draws nothing far beyond it.
    const int area_end = view.gutter_width() + view.text_area_width();
    for (const uint32_t line : {0u, 1u}) {
        const auto [first_ink, last_ink] = ink_extent(paint_row(row_of(line, 0)), background());
        EXPECT_GE(first_ink, view.gutter_width()) << line;
        EXPECT_LE(first_ink, view.gutter_width() + std::ceil(space())) << line;
        EXPECT_GT(last_ink, area_end - 2 * space()) << line;
        if (line == 1) EXPECT_LT(last_ink, area_end + 4 * space()) << line;
    }
}

TEST_F(RowTextTest, EachStampRebuildsTheLayoutAndNothingElseDoes) {
    bind("hello world\nsecond line");
    show_wrapped();
    // A layout built now has the logical move style; the mark shows whether
    // the next lookup built a new one.
    const auto mark = [&] {
        QTextLayout* shaped = probe.paint_layout(0);
        shaped->setCursorMoveStyle(Qt::VisualMoveStyle);
        return shaped;
    };
    const auto rebuilt = [&] { return probe.paint_layout(0)->cursorMoveStyle() == Qt::LogicalMoveStyle; };

    QTextLayout* kept = mark();
    for (int repaint = 0; repaint < 3; ++repaint) {
        EXPECT_EQ(probe.paint_layout(0), kept);
        EXPECT_FALSE(rebuilt());
    }

    // One stored stamp off at a time.
    const std::vector<std::pair<const char*, std::function<void(RowTextRenderer::PaintLayout&)>>> tampered = {
        {"layout generation", [](RowTextRenderer::PaintLayout& e) { ++e.layout_generation; }},
        {"measurer generation", [](RowTextRenderer::PaintLayout& e) { ++e.measurer_generation; }},
        {"wrap width", [](RowTextRenderer::PaintLayout& e) { e.wrap_width += 0.25f; }},
        {"indent generation", [](RowTextRenderer::PaintLayout& e) { ++e.indent_generation; }},
        {"spans generation", [](RowTextRenderer::PaintLayout& e) { ++e.spans_generation; }},
    };
    for (const auto& [name, tamper] : tampered) {
        mark();
        tamper(probe.paint_layout_entry(0));
        EXPECT_TRUE(rebuilt()) << name;
        mark();
        EXPECT_FALSE(rebuilt()) << name << ": the new stamps hold";
    }

    // The changes that move them, none of which drops the cache itself.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"wrap width", [&] { probe.layout()->on_width_changed(probe.layout()->wrap_width() - 40); }},
        {"font of the measurer", [&] { probe.measurer()->set_font(view.font()); }},
        {"wrap indent mode", [&] { view.set_wrap_indent_mode(WrapIndentMode::Deep); }},
        {"layout generation", [&] { probe.layout()->invalidate_all_layouts(); }},
        {"syntax spans", [&] { view.set_syntax_spans({{0, 5, kKeyword}}); }},
    };
    for (const auto& [name, change] : changes) {
        mark();
        change();
        EXPECT_TRUE(rebuilt()) << name;
        mark();
        EXPECT_FALSE(rebuilt()) << name;
        const RowTextRenderer::PaintLayout& entry = probe.renderer().cached().at(0);
        EXPECT_EQ(entry.layout_generation, probe.layout()->layout_generation()) << name;
        EXPECT_EQ(entry.measurer_generation, probe.measurer()->generation()) << name;
        EXPECT_EQ(entry.wrap_width, probe.layout()->effective_wrap_width()) << name;
        EXPECT_EQ(entry.indent_generation, probe.layout()->indent_generation()) << name;
        EXPECT_EQ(entry.spans_generation, probe.decorations().spans_generation()) << name;
    }
    // Another line's entry is its own.
    mark();
    probe.paint_layout(1);
    EXPECT_FALSE(rebuilt());
}

TEST_F(RowTextTest, SpansBecomeFormatsCutAtTheTextsEnd) {
    use_test_theme();
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, QColor(20, 200, 40));
    view.setPalette(palette);
    // a b é c d: bytes 0 1 2-3 4 5, units 0 1 2 3 4.
    const std::string text = "ab\xc3\xa9" "cd";
    const std::vector<EditorTokenSpan> bucket = {
        {1, 3, kKeyword},              // b é
        {4, 100, kType},               // c d, cut at the end
        {6, 2, kKeyword},              // at the end: skipped
        {9, 1, kKeyword},              // past it: skipped
        {2, 0, kKeyword},              // empty: skipped
        {0, UINT64_MAX, 0},            // plain text, the length saturating
    };
    const std::unique_ptr<QTextLayout> shaped = probe.build_paint_layout(text, &bucket, 1e9f);
    std::vector<std::tuple<int, int, QColor, bool>> got;
    for (const QTextLayout::FormatRange& range : shaped->formats()) {
        if (!range.format.hasProperty(QTextFormat::ForegroundBrush)) continue;  // cell snapping
        got.emplace_back(range.start, range.length, range.format.foreground().color(),
                         range.format.fontWeight() >= QFont::Bold);
    }
    const std::vector<std::tuple<int, int, QColor, bool>> want = {
        {1, 2, QColor(255, 0, 0), true},
        {3, 2, text_colour(), false},  // the unreadable colour is no colour, never black
        {0, 5, text_colour(), false},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(shaped->lineCount(), 1);
}

TEST_F(RowTextTest, BoldDriftIsRemovedOnTheDriftingClustersOnly) {
    use_test_theme();
    // A character whose bold form has another advance in this font (through
    // font fallback), measured here rather than assumed.
    QString drifting;
    for (const char* candidate : {"\xea\x99\xae", "\xe1\x90\x81", "\xea\x93\x90", "\xe2\xb4\xb0", "\xd7\x90"}) {
        const QString c = QString::fromUtf8(candidate);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        const std::vector<int> bounds = grapheme_boundaries(c);
        const double plain = cluster_advances(c, view.font(), bounds, {})[0];
        const double heavy = cluster_advances(c, view.font(), bounds, {{0, int(c.size()), bold}})[0];
        if (bounds.size() == 2 && std::abs(plain - heavy) > 0.01) {
            drifting = c;
            break;
        }
    }
    if (drifting.isEmpty()) GTEST_SKIP() << "no candidate changes its advance in bold here";
    const std::string x = drifting.toStdString();

    const std::string text = "if" + x + "and" + x + x + "or";
    const std::vector<EditorTokenSpan> bucket = {{0, text.size(), kKeyword}};
    const std::unique_ptr<QTextLayout> shaped = probe.build_paint_layout(text, &bucket, 1e9f);
    const QString units = shaped->text();
    std::vector<bool> bold(size_t(units.size()), false);
    for (const QTextLayout::FormatRange& range : shaped->formats())
        if (range.format.hasProperty(QTextFormat::FontWeight) && range.format.fontWeight() >= QFont::Bold)
            for (int p = range.start; p < range.start + range.length; ++p) bold[size_t(p)] = true;
    for (int p = 0; p < units.size(); ++p)
        EXPECT_EQ(bold[size_t(p)], units[p].unicode() < 128) << "unit " << p;

    // Bold over ASCII stays bold whole.
    const std::string ascii = "return value";
    const std::vector<EditorTokenSpan> keyword = {{0, 6, kKeyword}};
    const std::unique_ptr<QTextLayout> plain = probe.build_paint_layout(ascii, &keyword, 1e9f);
    int bold_ranges = 0;
    for (const QTextLayout::FormatRange& range : plain->formats())
        if (range.format.fontWeight() >= QFont::Bold) {
            ++bold_ranges;
            EXPECT_EQ(range.start, 0);
            EXPECT_EQ(range.length, 6);
        }
    EXPECT_EQ(bold_ranges, 1);
}

TEST_F(RowTextTest, HangingIndentNarrowsContinuationLinesUpToHalfTheWidth) {
    bind("x");
    view.set_tab_width(4);
    const std::string text = "\tfoo bar baz qux quux corge grault garply waldo fred plugh xyzzy thud " + std::string(60, 'w');
    const double sp = space();
    struct Case {
        WrapIndentMode mode;
        float width;
        double continuation;
    };
    const std::vector<Case> cases = {
        {WrapIndentMode::Deep, 400, 400 - 8 * sp},
        {WrapIndentMode::Same, 400, 400 - 4 * sp},
        {WrapIndentMode::None, 400, 400},
        {WrapIndentMode::Deep, 100, 50},  // 8 spaces are more than half of 100
    };
    for (const Case& c : cases) {
        view.set_wrap_indent_mode(c.mode);
        const std::unique_ptr<QTextLayout> shaped = probe.build_paint_layout(text, nullptr, c.width);
        ASSERT_GE(shaped->lineCount(), 3) << int(c.mode);
        EXPECT_DOUBLE_EQ(shaped->lineAt(0).width(), c.width) << int(c.mode);
        double y = shaped->lineAt(0).height();
        for (int k = 1; k < shaped->lineCount(); ++k) {
            const QTextLine line = shaped->lineAt(k);
            EXPECT_NEAR(line.width(), c.continuation, 1e-3) << int(c.mode) << " line " << k;
            EXPECT_EQ(line.x(), 0) << "the row's own indent shifts it when drawn";
            EXPECT_DOUBLE_EQ(line.y(), y);
            y += line.height();
        }
    }
}

TEST_F(RowTextTest, WrappedRowsAreDrawnWhereTheEngineHasThem) {
    std::string text = "    ";
    for (int k = 0; k < 40; ++k) text += "word" + std::to_string(k) + (k % 3 == 0 ? ", " : " ");
    bind(text);
    view.set_wrap_indent_mode(WrapIndentMode::Same);
    show_wrapped();
    const ParagraphLayout& rows = probe.layout()->layout_of(0);
    ASSERT_GE(rows.lines.size(), 3u);
    QTextLayout* shaped = probe.paint_layout(0);
    ASSERT_NE(shaped, nullptr);
    ASSERT_EQ(size_t(shaped->lineCount()), rows.lines.size());

    for (int k = 0; k < static_cast<int>(rows.lines.size()); ++k) {
        const RowRef row = row_of(0, k);
        const QTextLine line = shaped->lineAt(k);
        EXPECT_EQ(uint64_t(line.textStart()), row.start) << k;
        EXPECT_EQ(uint64_t(line.textStart() + line.textLength()), row.end) << k;
        if (k > 0) {
            EXPECT_NEAR(row.indent, 4 * space(), 0.01);
        }

        // The row's first glyph, and its last, where the engine puts them.
        const std::string bytes = text.substr(row.start, row.end - row.start);
        const size_t first = bytes.find_first_not_of(' ');
        const size_t last = bytes.find_last_not_of(' ');
        const QString visible = QString::fromStdString(bytes.substr(first, last - first + 1));
        const double x = view.gutter_width() + row.indent + probe.layout()->x_at(0, k, row.start + first);
        const auto [want_first, want_last] = ink_extent(reference(visible, x), background());
        const auto [got_first, got_last] = ink_extent(paint_row(row), background());
        ASSERT_GE(want_first, 0);
        EXPECT_NEAR(got_first, want_first, 1) << "row " << k;
        EXPECT_NEAR(got_last, want_last, 1) << "row " << k;
    }
}

TEST_F(RowTextTest, TextAfterWideCharactersStandsAtTheEngineColumn) {
    // U+A66E comes from a fallback font, wider than a cell; the cell grid
    // snaps it so that what follows keeps to the engine's columns.
    const std::string text = "\xea\x99\xae\xea\x99\xae\xea\x99\xae  abc";
    bind(text);
    ASSERT_TRUE(probe.metrics().cell_grid());
    const uint64_t a = text.find('a');
    const double x = view.gutter_width() + probe.layout()->x_at(0, 0, a);
    EXPECT_NEAR(x - view.gutter_width(), 5 * probe.measurer()->space_advance(), 0.01);
    const int from = static_cast<int>(x) - 2;
    const auto [got_first, got_last] = ink_extent(paint_row(row_of(0, 0)), background(), from);
    const auto [want_first, want_last] = ink_extent(reference(QStringLiteral("abc"), x), background(), from);
    ASSERT_GE(want_first, 0);
    EXPECT_NEAR(got_first, want_first, 1);
    EXPECT_NEAR(got_last, want_last, 1);
}

// Rows as a background result might give them: breaks at the given bytes,
// one caret stop per byte of monospace ASCII.
ParagraphLayout rows_breaking_at(const std::string& text, const std::vector<uint64_t>& ends, float cell,
                                 float indent) {
    ParagraphLayout result;
    result.indent = indent;
    uint64_t start = 0;
    for (const uint64_t end : ends) {
        VisualLine row;
        row.start = start;
        row.end = end;
        row.indent = start == 0 ? 0 : indent;
        for (uint64_t b = start; b <= end; ++b) {
            row.stop_x.push_back(static_cast<float>(b - start) * cell);
            row.stop_byte.push_back(b);
        }
        row.width = row.stop_x.back();
        result.lines.push_back(std::move(row));
        start = end;
    }
    (void)text;
    return result;
}

TEST_F(RowTextTest, LinesFollowRowsReplacedUnderTheSameStamps) {
    const std::string text = "alpha beta gamma delta";
    bind(text + "\nnext");
    show_wrapped();
    const float cell = probe.measurer()->space_advance();
    QTextLayout* before = probe.paint_layout(0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->lineCount(), 1);

    // Mid-word breaks Qt's own wrap would never choose.
    editor::layout::LayoutManager& layout = *probe.layout();
    ASSERT_TRUE(layout.ingest(0, rows_breaking_at(text, {8, 17, 22}, cell, 2 * cell), layout.stamps()));
    QTextLayout* after = probe.paint_layout(0);
    ASSERT_EQ(after->lineCount(), 3);
    const std::vector<std::pair<int, int>> want = {{0, 8}, {8, 9}, {17, 5}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(after->lineAt(k).textStart(), want[size_t(k)].first) << k;
        EXPECT_EQ(after->lineAt(k).textLength(), want[size_t(k)].second) << k;
    }
    const RowRef second = row_of(0, 1);
    ASSERT_EQ(second.start, 8u);
    const auto [want_first, want_last] =
        ink_extent(reference(QStringLiteral("ta gamma"), view.gutter_width() + 2 * cell), background());
    const auto [got_first, got_last] = ink_extent(paint_row(second), background());
    EXPECT_NEAR(got_first, want_first, 1);
    EXPECT_NEAR(got_last, want_last, 1);
}

TEST_F(RowTextTest, RowsQtCannotBreakLikeTheEngineAreDrawnByTheFallback) {
    // The engine ends the second row before two blanks, which Qt always
    // hangs on the line before the break: the layout keeps the first row
    // only.
    const std::string text = "xx aaaa  bbbb";
    bind(text);
    show_wrapped();
    const float cell = probe.measurer()->space_advance();
    ASSERT_TRUE(probe.layout()->ingest(0, rows_breaking_at(text, {3, 7, 13}, cell, 0), probe.layout()->stamps()));
    QTextLayout* shaped = probe.paint_layout(0);
    ASSERT_NE(shaped, nullptr);
    ASSERT_EQ(shaped->lineCount(), 1) << "no line covers a row it should not";
    EXPECT_EQ(shaped->lineAt(0).textLength(), 3);
    EXPECT_EQ(probe.paint_layout(0), shaped) << "kept while nothing changes";

    struct Case {
        int sub_row;
        const char* visible;
        uint64_t byte;  // where the visible text starts
    };
    for (const Case c : {Case{0, "xx", 0}, Case{1, "aaaa", 3}, Case{2, "bbbb", 9}}) {
        const RowRef row = row_of(0, c.sub_row);
        const double x = view.gutter_width() + std::trunc(probe.layout()->x_at(0, c.sub_row, c.byte));
        const auto [got_first, got_last] = ink_extent(paint_row(row), background());
        const auto [want_first, want_last] = ink_extent(reference(QString::fromLatin1(c.visible), x), background());
        ASSERT_GE(want_first, 0);
        EXPECT_NEAR(got_first, want_first, 1) << c.sub_row;
        EXPECT_NEAR(got_last, want_last, 1) << c.sub_row;
    }
}

TEST_F(RowTextTest, FallbackTabsDrawNothingAndTextResumesAtTheEngineTabStop) {
    use_test_theme();
    view.set_tab_width(4);
    const std::string line = "x\tyy" + std::string(9000, ' ') + "q";
    bind(line);
    view.set_syntax_spans({{2, 2, kKeyword}});
    ASSERT_EQ(probe.paint_layout(0), nullptr);

    const RowRef row = row_of(0, 0);
    const double after_x = probe.layout()->x_at(0, 0, 1);
    const double stop = probe.layout()->x_at(0, 0, 2);
    EXPECT_NEAR(stop, 4 * space(), 0.5);

    QImage image(900, view.row_height(), QImage::Format_RGB32);
    image.fill(background());
    QPainter painter(&image);
    painter.setFont(view.font());
    probe.draw_row_text(painter, row, 0, view.gutter_width(), 0);
    EXPECT_EQ(painter.pen().color(), text_colour()) << "the pen is put back after a styled piece";
    EXPECT_EQ(painter.font(), view.font());
    painter.end();

    const int gap_from = view.gutter_width() + static_cast<int>(std::ceil(after_x)) + 1;
    const int gap_to = view.gutter_width() + static_cast<int>(std::trunc(stop)) - 1;
    EXPECT_EQ(ink_extent(image, background(), gap_from, gap_to).first, -1) << "the TAB draws nothing";

    // "yy", bold red, from the tab stop on.
    QImage want(900, view.row_height(), QImage::Format_RGB32);
    want.fill(background());
    QPainter reference_painter(&want);
    QFont bold = view.font();
    bold.setWeight(QFont::Bold);
    reference_painter.setFont(bold);
    reference_painter.setPen(QColor(255, 0, 0));
    reference_painter.drawText(QPointF(view.gutter_width() + std::trunc(stop), view.ascent()), QStringLiteral("yy"));
    reference_painter.end();
    const int from = view.gutter_width() + static_cast<int>(std::trunc(stop)) - 2;
    const int to = view.gutter_width() + static_cast<int>(std::trunc(stop + 2 * space())) + 2;
    const auto [got_first, got_last] = ink_extent(image, background(), from, to);
    const auto [want_first, want_last] = ink_extent(want, background(), from, to);
    ASSERT_GE(want_first, 0);
    EXPECT_EQ(got_first, want_first);
    EXPECT_EQ(got_last, want_last);
    int red = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (is_ink(c, background()) && c.red() > c.green() + 80) ++red;
        }
    EXPECT_GT(red, 10) << "the span's class colours the run";
}

}  // namespace
}  // namespace zun_app
