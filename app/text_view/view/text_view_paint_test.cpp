// One painted frame of the text view, probed pixel by pixel. Every expected
// position comes from the metrics in use (row height, cell width, ascent,
// gutter width and the layout's x positions), never from font pixels.
#include "app/settings_themes/settings/editor_settings.h"
#include "app/text_view/view/text_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_tokens.h"
#include "editor/buffer/piece_table.h"
#include "editor/document/document.h"
#include "pixel_probe.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;
using editor::Range;
using zun_test::blend;
using zun_test::count_near;
using zun_test::near_color;
using zun_test::numbered_lines;

const QColor kUnpainted(255, 0, 255);

void set_setting(const char* key, const QVariant& value) {
    SettingsStore::instance().setValue(QString::fromLatin1(key), value);
}

// Pixels of `area` that differ from `background` by more than `tolerance`
// in some channel.
int count_ink(const QImage& image, const QRect& area, const QColor& background, int tolerance = 24) {
    const QRect clipped = area.intersected(image.rect());
    return clipped.width() * clipped.height() - count_near(image, clipped, background, tolerance);
}

// Pixels of `area` with the hue of `target` (saturated, hue within 12
// degrees): squiggles are antialiased, so their exact colour varies.
int count_tinted(const QImage& image, const QRect& area, const QColor& target) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() < 80 || c.hsvHue() < 0) continue;
            const int d = std::abs(c.hsvHue() - target.hsvHue());
            if (std::min(d, 360 - d) <= 12) ++count;
        }
    }
    return count;
}

// The cursor flash time is read when a view is built: 0 keeps carets lit.
struct CursorFlash {
    explicit CursorFlash(int ms) { QApplication::setCursorFlashTime(ms); }
};

class PaintTest : public ::testing::Test {
protected:
    PaintTest() {
        view.set_font_override(zun_test::view_test_font());
        // Probes read the plain background; tests that want the band turn it on.
        set_setting("settings/editor/currentLine", false);
        view.on_editor_settings_changed();
        view.resize(640, 480);
        view.show();
    }

    void bind(std::string text) {
        doc.replace_all(std::move(text));
        view.setDocument(&doc);
    }
    // The bytes as they are, line breaks unconverted, as a mapped file holds them.
    void bind_raw(std::string bytes, editor::EolKind eol) {
        doc.replace_all("");
        doc.table = editor::PieceTable(std::move(bytes));
        doc.keep_bytes = true;
        doc.eol = eol;
        view.setDocument(&doc);
    }
    void settings(const char* key, const QVariant& value) {
        set_setting(key, value);
        view.on_editor_settings_changed();
    }
    // Makes the viewport exactly `height` pixels high.
    void show_height(int height) {
        for (int attempt = 0; attempt < 3 && view.viewport()->height() != height; ++attempt) {
            const int frame = view.height() - view.viewport()->height();
            view.resize(640, frame + height);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view.viewport()->height(), height);
    }
    void scroll_to_row(int row) {
        view.verticalScrollBar()->setValue(row);
        ASSERT_EQ(view.verticalScrollBar()->value(), row);
    }

    // One frame of the viewport (or of `region` of it) over a colour the
    // painter never uses.
    QImage frame(const QRegion& region = QRegion()) {
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        image.fill(kUnpainted);
        view.viewport()->render(&image, QPoint(), region);
        return image;
    }

    // Geometry from the layout: screen x of `byte` of `line`, row y, cells.
    int x_of(uint32_t line, uint64_t byte, int sub_row = 0) const {
        const editor::layout::RowRef row = probe.layout()->row_at(probe.layout()->visual_row_of(line, byte));
        return static_cast<int>(probe.layout()->x_at(line, sub_row, byte) + row.indent) + view.gutter_width() -
               view.horizontalScrollBar()->value();
    }
    int y_of_row(int row) const { return (row - view.verticalScrollBar()->value()) * view.row_height(); }
    int cell() const { return static_cast<int>(probe.measurer()->space_advance()); }
    QRect row_band(int row) const {
        return QRect(view.gutter_width(), y_of_row(row), view.viewport()->width(), view.row_height());
    }
    // The cell after `byte` (the place of a line break) on a line's row.
    QRect cell_at(uint32_t line, uint64_t byte, int row) const {
        return QRect(x_of(line, byte) + 1, y_of_row(row), cell() - 1, view.row_height());
    }
    QColor base() const { return view.palette().color(QPalette::Base); }
    const ThemeTokens& tokens() const { return ThemeManager::instance().tokens(); }
    std::set<uint32_t> cached_lines() const {
        std::set<uint32_t> out;
        for (const auto& [line, entry] : probe.renderer().cached()) out.insert(line);
        return out;
    }

    CursorFlash flash{0};
    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
};

// Background, rows and the paint-layout cache ---------------------------------------

TEST_F(PaintTest, WithoutADocumentOnlyTheBackgroundIsPainted) {
    const QImage unbound = frame();
    EXPECT_EQ(count_near(unbound, unbound.rect(), base(), 0), unbound.width() * unbound.height());

    // Unbinding drops what was painted of the document.
    bind("abc\ndef");
    frame();
    ASSERT_FALSE(probe.renderer().cached().empty());
    view.setDocument(nullptr);
    const QImage flat = frame();
    EXPECT_EQ(count_near(flat, flat.rect(), base(), 0), flat.width() * flat.height());
    EXPECT_TRUE(probe.renderer().cached().empty());
}

TEST_F(PaintTest, OnlyRowsMeetingTheEventRectangleAreDrawn) {
    bind(numbered_lines(50));
    show_height(10 * view.row_height());
    const int rh = view.row_height();

    probe.renderer().drop_all();
    frame(QRegion(0, 2 * rh, view.viewport()->width(), rh));
    EXPECT_EQ(cached_lines(), (std::set<uint32_t>{2}));

    // A viewport of exactly ten rows draws ten; the eleventh, the one extra
    // candidate, lies below it.
    probe.renderer().drop_all();
    frame();
    std::set<uint32_t> ten;
    for (uint32_t line = 0; line < 10; ++line) ten.insert(line);
    EXPECT_EQ(cached_lines(), ten);
}

TEST_F(PaintTest, PaintLayoutsOutsideSixtyFourLinesOfTheCandidatesAreDropped) {
    bind(numbered_lines(300));
    show_height(10 * view.row_height());
    frame();
    ASSERT_EQ(*cached_lines().begin(), 0u);

    // Scrolled 70 lines down, the candidate rows are 70 to 80 (ten rows and
    // one extra), so lines 6 to 144 may stay.
    scroll_to_row(70);
    for (uint32_t line = 0; line < 300; ++line) probe.paint_layout(line);
    frame();
    std::set<uint32_t> kept = cached_lines();
    EXPECT_EQ(*kept.begin(), 6u);
    EXPECT_EQ(*kept.rbegin(), 144u);
    EXPECT_EQ(kept.size(), 139u);

    // Half a row more shows part of row 80, so row 81 becomes a candidate.
    show_height(10 * view.row_height() + view.row_height() / 2);
    scroll_to_row(70);
    for (uint32_t line = 0; line < 300; ++line) probe.paint_layout(line);
    frame();
    kept = cached_lines();
    EXPECT_EQ(*kept.begin(), 6u);
    EXPECT_EQ(*kept.rbegin(), 145u);
}

TEST_F(PaintTest, TheHorizontalRangeFollowsTheWidestRowWithoutWrap) {
    bind(std::string(300, 'w') + "\nshort");
    frame();
    const int widest = static_cast<int>(probe.layout()->x_at(0, 0, 300));
    EXPECT_EQ(probe.metrics().widest_row(), widest);
    // Room for a caret after the widest row's last character and one cell.
    const int room = probe.metrics().caret_width() + view.char_width();
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), widest + room - view.text_area_width());

    view.set_word_wrap(true);
    probe.layout()->lay_out_all();
    frame();
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
}

// Fills -----------------------------------------------------------------------------

TEST_F(PaintTest, ASelectedLineBreakAddsOneCell) {
    bind("abc\ndef\nghi");
    probe.input().set_caret_visible(false);
    struct Case {
        uint64_t anchor, head;
        int row;           // the row whose line-break cell is probed
        bool break_shown;  // that cell is filled
    };
    for (const Case c : {Case{0, 4, 0, true}, Case{0, 6, 0, true}, Case{0, 3, 0, false}, Case{0, 2, 0, false},
                         Case{4, 6, 1, false}, Case{3, 4, 0, true}, Case{5, 11, 2, false}}) {
        view.set_carets({Caret::spanning(c.anchor, c.head)});
        const QImage image = frame();
        const uint32_t line = static_cast<uint32_t>(c.row);
        const QRect cell_rect = cell_at(line, 3, c.row).adjusted(1, 1, -1, -1);
        const QColor expected = c.break_shown ? view.palette().color(QPalette::Highlight) : base();
        EXPECT_EQ(count_near(image, cell_rect, expected), cell_rect.width() * cell_rect.height())
            << c.anchor << ".." << c.head;
    }
}

TEST_F(PaintTest, OccurrencesMatchesAndSelectionsFillInThatOrder) {
    settings("settings/editor/whitespace", QStringLiteral("none"));
    bind("a    b    c    d");
    probe.input().set_caret_visible(false);
    view.set_word_occurrences({Range{1, 4}});
    view.set_search_matches({Range{6, 10}, Range{11, 15}}, 0);
    view.set_carets({Caret::spanning(12, 14)});
    const QImage image = frame();
    const QColor highlight = view.palette().color(QPalette::Highlight);
    struct Probe {
        uint64_t byte;
        QColor expected;
    };
    for (const Probe p :
         {Probe{2, blend(QColor(120, 120, 120, 55), base())}, Probe{7, blend(view.match_fill(true), base())},
          Probe{11, blend(view.match_fill(false), base())},
          Probe{13, blend(highlight, blend(view.match_fill(false), base()))}, Probe{4, base()}}) {
        const QColor got = image.pixelColor(x_of(0, p.byte) + 1, 1);
        EXPECT_TRUE(near_color(got, p.expected, 3)) << "byte " << p.byte << ": " << got.name().toStdString()
                                                    << " instead of " << p.expected.name().toStdString();
    }
}

TEST_F(PaintTest, OnALongLineScrolledFarRightTheShownOccurrencesAndSelectionAreFilled) {
    settings("settings/editor/whitespace", QStringLiteral("none"));
    // 200,000 characters on one line: "word " over and over, with Cyrillic
    // between them; every "word" is an occurrence.
    std::string line;
    std::vector<Range> occurrences;
    while (line.size() < 200000) {
        occurrences.push_back(Range{line.size(), line.size() + 4});
        line += "word ";
        line += "слово ";
    }
    bind(line);
    probe.input().set_caret_visible(false);
    view.set_word_occurrences(occurrences);
    // A selection that starts on screen and runs on to the line's end.
    const Range& target = occurrences[occurrences.size() * 3 / 4];
    frame();  // the first frame sets the horizontal range
    const int wanted = x_of(0, target.start) - view.gutter_width() - 40;
    view.horizontalScrollBar()->setValue(wanted);
    ASSERT_EQ(view.horizontalScrollBar()->value(), wanted);
    view.set_carets({Caret::spanning(target.start + 16, line.size())});
    const QImage image = frame();
    const QColor occurrence = blend(QColor(120, 120, 120, 55), base());
    const QColor highlight = view.palette().color(QPalette::Highlight);
    EXPECT_TRUE(near_color(image.pixelColor(x_of(0, target.start) + 1, 1), occurrence, 3));
    EXPECT_TRUE(near_color(image.pixelColor(x_of(0, target.start + 4) + 1, 1), base(), 3))
        << "the space after the word is not filled";
    EXPECT_TRUE(near_color(image.pixelColor(view.viewport()->width() - 2, 1), highlight, 3))
        << "the selection reaches the right edge";
}

TEST_F(PaintTest, MarkedAndCurrentLinesFillTheirRows) {
    bind(numbered_lines(8));
    probe.input().set_caret_visible(false);
    const int right = view.viewport()->width() - 3;  // past every line's text
    const int g = view.gutter_width();

    view.set_marked_line(2);
    QImage image = frame();
    EXPECT_TRUE(near_color(image.pixelColor(g + 1, y_of_row(2) + 1), tokens().accent));
    EXPECT_TRUE(near_color(image.pixelColor(right, y_of_row(2) + 1), tokens().activeLine));
    EXPECT_TRUE(near_color(image.pixelColor(right, y_of_row(1) + 1), base()));
    view.set_marked_line(-1);

    settings("settings/editor/currentLine", true);
    view.set_carets({Caret::at(doc.table.offset_of_line(3)), Caret::at(doc.table.offset_of_line(5) + 2)});
    image = frame();
    for (const int row : {3, 5})
        EXPECT_TRUE(near_color(image.pixelColor(right, y_of_row(row) + 1), tokens().activeLine));
    EXPECT_TRUE(near_color(image.pixelColor(right, y_of_row(4) + 1), base()));
    // The gutter shows the primary caret's line only.
    EXPECT_TRUE(near_color(image.pixelColor(1, y_of_row(3) + 1), tokens().activeLine));
    EXPECT_TRUE(near_color(image.pixelColor(1, y_of_row(5) + 1), base()));
}

// Marks -----------------------------------------------------------------------------

TEST_F(PaintTest, WhitespaceMarksFollowTheModeAndTheSelection) {
    bind("a\tb c\nxyz");
    probe.input().set_caret_visible(false);
    // The cells of the tab and the space, a pixel in from the glyphs beside.
    const QRect tab(x_of(0, 1) + 1, 0, x_of(0, 2) - x_of(0, 1) - 2, view.row_height());
    const QRect space(x_of(0, 3) + 1, 0, x_of(0, 4) - x_of(0, 3) - 2, view.row_height());
    const QColor highlight = view.palette().color(QPalette::Highlight);
    struct Case {
        const char* mode;
        bool select_tab;
        bool tab_marked, space_marked;
    };
    for (const Case c :
         {Case{"none", false, false, false}, Case{"selection", false, false, false},
          Case{"selection", true, true, false}, Case{"all", false, true, true}, Case{"none", true, false, false}}) {
        settings("settings/editor/whitespace", QString::fromLatin1(c.mode));
        view.set_carets({c.select_tab ? Caret::spanning(0, 2) : Caret::at(0)});
        const QImage image = frame();
        const QColor under_tab = c.select_tab ? highlight : base();
        EXPECT_EQ(count_ink(image, tab, under_tab) > 0, c.tab_marked) << c.mode << " " << c.select_tab;
        EXPECT_EQ(count_ink(image, space, base()) > 0, c.space_marked) << c.mode << " " << c.select_tab;
    }
}

TEST_F(PaintTest, LineBreakMarksOnlyWhereALineBreakIs) {
    bind("ab\ncd");
    probe.input().set_caret_visible(false);
    EXPECT_EQ(count_ink(frame(), cell_at(0, 2, 0), base()), 0);  // off by default

    settings("settings/editor/eolMarkers", true);
    const QImage image = frame();
    EXPECT_GT(count_ink(image, cell_at(0, 2, 0), base()), 0);
    EXPECT_EQ(count_ink(image, cell_at(1, 2, 1), base()), 0);  // the last line has no break
}

// The mark's strokes, told apart where the three shapes differ most, in
// cells from the mark's origin: the ink's mean x in the band above the
// middle (LF's stem at 0, CR LF's at +0.3) and the ink's mean y (LF's barbs
// hang below the middle, CR's arrow is symmetric about it).
struct MarkShape {
    std::optional<double> upper_mean_x;
    double mean_y = 0;
};

TEST_F(PaintTest, TheLineBreakMarkShowsTheKindOfBreak) {
    view.set_font_override(zun_test::view_test_font(40));
    settings("settings/editor/eolMarkers", true);
    probe.input().set_caret_visible(false);

    const auto shape_of_first_break = [&]() {
        const QImage image = frame();
        const double w = cell();
        const double ox = x_of(0, probe.layout()->line_length(0)) + 0.5 * w;
        const double oy = QFontMetricsF(view.font()).height() / 2;
        MarkShape shape;
        double upper = 0, sum_y = 0;
        int n_upper = 0, n = 0;
        for (int y = 0; y < view.row_height(); ++y) {
            // Right of the glyph before the mark.
            for (int x = static_cast<int>(ox - 0.45 * w); x <= static_cast<int>(ox + 0.6 * w); ++x) {
                if (near_color(image.pixelColor(x, y), base(), 24)) continue;
                const double cx = (x + 0.5 - ox) / w;
                const double cy = (y + 0.5 - oy) / w;
                sum_y += cy;
                ++n;
                if (cy > -0.5 && cy < -0.25) {
                    upper += cx;
                    ++n_upper;
                }
            }
        }
        if (n_upper > 0) shape.upper_mean_x = upper / n_upper;
        if (n > 0) shape.mean_y = sum_y / n;
        return shape;
    };

    bind("ab\ncd");  // normalised from LF
    const MarkShape lf = shape_of_first_break();
    ASSERT_TRUE(lf.upper_mean_x);
    EXPECT_LT(std::abs(*lf.upper_mean_x), 0.1);
    EXPECT_GT(lf.mean_y, 0.07);

    bind_raw("ab\r\ncd\r\n", editor::EolKind::Crlf);
    const MarkShape crlf = shape_of_first_break();
    ASSERT_TRUE(crlf.upper_mean_x);
    EXPECT_GT(*crlf.upper_mean_x, 0.2);

    doc.replace_all("ab\ncd");
    doc.keep_bytes = false;
    doc.eol = editor::EolKind::Cr;  // normalised from CR
    view.setDocument(&doc);
    const MarkShape cr = shape_of_first_break();
    ASSERT_TRUE(cr.upper_mean_x);
    EXPECT_LT(std::abs(*cr.upper_mean_x), 0.1);
    EXPECT_LT(std::abs(cr.mean_y), 0.05);
}

TEST_F(PaintTest, RawCrlfRowsEndBeforeTheCarriageReturn) {
    bind_raw("ab\r\ncd\r\nef", editor::EolKind::Crlf);
    ASSERT_EQ(probe.layout()->row_at(0).end, 2u);
    // A caret between CR and LF is drawn where the line's text ends.
    const std::optional<std::pair<int, int>> inside = view.caret_spot(Caret::at(3), probe.current_fold_view());
    ASSERT_TRUE(inside);
    EXPECT_EQ(*inside, std::make_pair(0, x_of(0, 2)));

    view.set_carets({Caret::at(3)});
    const QImage image = frame();
    const int caret_px = 2;  // "settings/editor/caretWidth" by default
    EXPECT_EQ(count_near(image, QRect(x_of(0, 2), 0, caret_px, view.row_height()), tokens().accent),
              caret_px * view.row_height());
    // Nothing of the CR is drawn after the text.
    EXPECT_EQ(count_ink(image, QRect(x_of(0, 2) + caret_px, 0, 2 * cell(), view.row_height()), base()), 0);
    EXPECT_EQ(count_ink(image, QRect(x_of(1, 2), y_of_row(1), 2 * cell(), view.row_height()), base()), 0);
}

// Carets ----------------------------------------------------------------------------

TEST_F(PaintTest, CaretsShowOnlyInTheLitBlinkPhase) {
    bind("abc\ndef");
    view.activateWindow();
    view.setFocus();
    view.set_carets({Caret::at(1), Caret::at(6)});
    const int caret_px = 3;
    settings("settings/editor/caretWidth", caret_px);
    const QRect first(x_of(0, 1), y_of_row(0), caret_px, view.row_height());
    const QRect second(x_of(1, 2), y_of_row(1), caret_px, view.row_height());
    const int full = caret_px * view.row_height();

    probe.input().set_caret_visible(true);
    QImage image = frame();
    EXPECT_EQ(count_near(image, first, tokens().accent), full);
    EXPECT_EQ(count_near(image, second, tokens().accent), full);

    probe.input().set_caret_visible(false);
    image = frame();
    EXPECT_EQ(count_near(image, first, tokens().accent), 0);
    EXPECT_EQ(count_near(image, second, tokens().accent), 0);
}

TEST_F(PaintTest, ACaretAtASoftWrapIsDrawnOnTheRowItsAffinityNames) {
    view.resize(300, 200);
    bind(std::string(60, 'a') + " " + std::string(60, 'b'));
    view.set_word_wrap(true);
    probe.layout()->lay_out_all();
    const editor::layout::RowRef lower = probe.layout()->row_at(1);
    ASSERT_EQ(lower.line, 0u);
    const uint64_t boundary = lower.start;
    const int g = view.gutter_width();
    const int upper_end = static_cast<int>(probe.layout()->x_at(0, 0, boundary)) + g;
    const int lower_start = static_cast<int>(probe.layout()->x_at(0, 1, boundary) + lower.indent) + g;
    ASSERT_GT(upper_end, lower_start);

    Caret caret = Caret::at(boundary);
    EXPECT_EQ(view.caret_spot(caret, probe.current_fold_view()), std::make_pair(1, lower_start));
    caret.end_affinity = 1;  // a visual End put it at the upper row's end
    EXPECT_EQ(view.caret_spot(caret, probe.current_fold_view()), std::make_pair(0, upper_end));

    view.set_carets({caret});
    const QImage image = frame();
    const int caret_px = 2;
    EXPECT_EQ(count_near(image, QRect(upper_end, y_of_row(0), caret_px, view.row_height()), tokens().accent),
              caret_px * view.row_height());
    EXPECT_EQ(count_near(image, row_band(1), tokens().accent), 0);
}

TEST_F(PaintTest, ABlinkingCaretGoesOutAndComesBack) {
    QApplication::setCursorFlashTime(1000);
    TextView blinking;
    TextViewProbe blinking_probe(blinking);
    QApplication::setCursorFlashTime(0);
    blinking.set_font_override(view.font());
    blinking.resize(640, 200);
    blinking.show();
    doc.replace_all("abc");
    blinking.setDocument(&doc);
    ASSERT_NE(blinking_probe.blink_timer(), nullptr);
    blinking.set_carets({Caret::at(1)});
    const std::pair<int, int> spot = *blinking.caret_spot(Caret::at(1), blinking_probe.current_fold_view());
    const QRect caret(spot.second, 0, 2, blinking.row_height());
    const auto lit = [&] {
        QImage image(blinking.viewport()->size(), QImage::Format_RGB32);
        blinking.viewport()->render(&image);
        return count_near(image, caret, tokens().accent) == caret.width() * caret.height();
    };
    blinking_probe.input().set_caret_visible(true);
    EXPECT_TRUE(lit());
    blinking_probe.on_blink_tick();
    EXPECT_FALSE(lit());
    blinking_probe.on_blink_tick();
    EXPECT_TRUE(lit());
}

TEST_F(PaintTest, APreeditCursorOfMinusOneHidesOnlyThePrimaryCaret) {
    bind("abc\ndef");
    view.set_carets({Caret::at(1), Caret::at(6)});
    const int caret_px = 2;
    const QRect second(x_of(1, 2), y_of_row(1), caret_px, view.row_height());
    probe.input().set_preedit({QStringLiteral("XY"), -1, {}});
    QImage image = frame();
    EXPECT_EQ(count_near(image, row_band(0), tokens().accent), 0);
    EXPECT_EQ(count_near(image, second, tokens().accent), caret_px * view.row_height());

    // A cursor inside the preedit moves the primary caret along it.
    probe.input().set_preedit({QStringLiteral("XY"), 1, {}});
    image = frame();
    const QRect primary(x_of(0, 1) + view.preedit_width(1), 0, caret_px, view.row_height());
    EXPECT_EQ(count_near(image, primary, tokens().accent), caret_px * view.row_height());
    EXPECT_EQ(count_near(image, second, tokens().accent), caret_px * view.row_height());
}

// Squiggles -------------------------------------------------------------------------

TEST_F(PaintTest, SquigglesBySeverityOnVisibleLinesOnly) {
    bind("hello world\n    inner\n    more\nend");
    view.toggle_fold_for_header(0, true);  // hides lines 1 and 2
    ASSERT_TRUE(probe.current_fold_view().is_hidden(1));
    probe.input().set_caret_visible(false);
    const QColor red = TextView::diagnostic_color(0);
    const QColor amber = TextView::diagnostic_color(1);
    EXPECT_FALSE(TextView::diagnostic_color(2).isValid());
    const QRect text_area(view.gutter_width(), 0, view.text_area_width(), view.viewport()->height());
    struct Case {
        EditorDiagnostic item;
        int reds, ambers;  // > 0: some pixels of that hue; 0: none
    };
    for (const Case& c : {Case{{0, 0, 5, 0, 0}, 1, 0}, Case{{0, 6, 5, 1, 0}, 0, 1}, Case{{0, 0, 0, 0, 0}, 0, 0},
                          Case{{0, 0, 5, 2, 0}, 0, 0}, Case{{1, 4, 5, 0, 0}, 0, 0}, Case{{9, 0, 3, 0, 0}, 0, 0},
                          Case{{3, 0, UINT64_MAX, 0, 0}, 1, 0}}) {
        view.set_diagnostics({c.item});
        const QImage image = frame();
        const uint64_t line = c.item.line;
        EXPECT_EQ(count_tinted(image, text_area, red) > 0, c.reds > 0) << line << "/" << c.item.severity;
        EXPECT_EQ(count_tinted(image, text_area, amber) > 0, c.ambers > 0) << line << "/" << c.item.severity;
    }
}

TEST_F(PaintTest, AWrappedDiagnosticIsDrawnOnItsFirstRowOnly) {
    view.resize(300, 200);
    bind(std::string(100, 'a') + "\nb");
    view.set_word_wrap(true);
    probe.layout()->lay_out_all();
    ASSERT_GE(probe.layout()->first_visual_row_of(1), 3);
    probe.input().set_caret_visible(false);
    view.set_diagnostics({EditorDiagnostic{0, 0, 100, 0, 0}});
    const QImage image = frame();
    const QColor red = TextView::diagnostic_color(0);
    EXPECT_GT(count_tinted(image, row_band(0), red), 0);
    EXPECT_EQ(count_tinted(image, row_band(1), red), 0);
    EXPECT_EQ(count_tinted(image, row_band(2), red), 0);
}

// Brackets --------------------------------------------------------------------------

TEST_F(PaintTest, GoingToTheMatchingBracketJumpsBothWays) {
    bind("f(a[b]c) + (d)");
    struct Case {
        uint64_t from, to;
    };
    for (const Case c : {Case{8, 1}, Case{1, 7}, Case{7, 1}, Case{3, 5}, Case{6, 3}, Case{2, 7}}) {
        view.set_carets({Caret::at(c.from), Caret::spanning(12, 13)});
        view.goto_matching_bracket();
        ASSERT_EQ(view.carets().items.size(), 1u) << c.from;
        EXPECT_EQ(view.carets().primary(), Caret::at(c.to)) << c.from;
    }
    view.set_carets({Caret::at(9)});  // no bracket at or before the caret
    view.goto_matching_bracket();
    EXPECT_EQ(view.carets().primary(), Caret::at(9));
}

TEST_F(PaintTest, BracketsInsideCommentsAndStringsDoNotCount) {
    bind("(a /* ) */ b \")\" c)");
    struct Case {
        std::vector<EditorTokenSpan> spans;
        std::optional<std::pair<uint64_t, uint64_t>> pair;
    };
    const EditorTokenSpan comment{3, 7, 1};
    const EditorTokenSpan string{13, 3, 4};
    const EditorTokenSpan keyword{3, 7, 2};
    const EditorTokenSpan nested{4, 1, 4};
    for (const Case& c : {Case{{}, std::make_pair(0, 6)}, Case{{comment}, std::make_pair(0, 14)},
                          Case{{comment, string}, std::make_pair(0, 18)}, Case{{keyword}, std::make_pair(0, 6)},
                          // a string span nested in the comment still leaves all of the comment inert
                          Case{{comment, nested}, std::make_pair(0, 14)}}) {
        view.set_syntax_spans(c.spans);
        view.set_carets({Caret::at(0)});
        EXPECT_EQ(view.bracket_match_at_caret(), c.pair) << c.spans.size();
    }
    // A bracket inside the comment matches nothing and does not move.
    view.set_syntax_spans({comment});
    view.set_carets({Caret::at(6)});
    EXPECT_EQ(view.bracket_match_at_caret(), std::nullopt);
    view.goto_matching_bracket();
    EXPECT_EQ(view.carets().primary(), Caret::at(6));
}

TEST_F(PaintTest, BracketSearchesStayWithinTheLimitAndTheSpanWindow) {
    for (const uint64_t inner : {uint64_t{131070}, uint64_t{131071}}) {
        bind("(" + std::string(inner, 'a') + ")");
        view.set_carets({Caret::at(0)});
        EXPECT_EQ(view.bracket_match_at_caret().has_value(), inner == 131070) << inner;
    }

    bind("(\n)\n(x)");
    view.set_syntax_spans({EditorTokenSpan{0, 1, 0}});  // spans cover line 0 only
    view.set_carets({Caret::at(0)});
    EXPECT_EQ(view.bracket_match_at_caret(), std::nullopt);  // the partner is beyond the window
    view.set_carets({Caret::at(4)});
    EXPECT_EQ(view.bracket_match_at_caret(), std::nullopt);  // the caret is beyond it
    view.set_syntax_spans({});
    EXPECT_EQ(view.bracket_match_at_caret(), std::make_pair(uint64_t{4}, uint64_t{6}));
}

TEST_F(PaintTest, TheBracketPairIsOutlined) {
    bind("(ab) c");
    // The outline of ")" runs from x of its byte to x of the next byte less
    // two, and from the row's top to two pixels above its bottom.
    const int left = x_of(0, 3);
    const int right = x_of(0, 4) - 2;
    const int bottom = view.row_height() - 2;
    const int middle = view.row_height() / 2;
    view.set_carets({Caret::at(0)});
    QImage image = frame();
    const QColor accent = tokens().accent;
    EXPECT_TRUE(near_color(image.pixelColor(left, middle), accent));
    EXPECT_TRUE(near_color(image.pixelColor(right, middle), accent));
    EXPECT_TRUE(near_color(image.pixelColor((left + right) / 2, 0), accent));
    EXPECT_TRUE(near_color(image.pixelColor((left + right) / 2, bottom), accent));
    EXPECT_FALSE(near_color(image.pixelColor(right + 1, middle), accent));
    EXPECT_FALSE(near_color(image.pixelColor((left + right) / 2, bottom + 1), accent));

    view.set_carets({Caret::at(6)});
    image = frame();
    EXPECT_EQ(count_near(image, QRect(left, 0, right - left + 1, bottom + 1), accent), 0);
}

// The gutter ------------------------------------------------------------------------

TEST_F(PaintTest, GutterNumbersBreakpointsAndChangeMarkers) {
    bind(numbered_lines(20));
    probe.input().set_caret_visible(false);
    const int g = view.gutter_width();
    const int rh = view.row_height();
    view.set_breakpoint_lines({3});
    view.set_diff_markers({{TextView::DiffMarker::kDeleted, 10, 5},
                           {TextView::DiffMarker::kAdded, 1, 2},
                           {TextView::DiffMarker::kModified, 5, 1}});
    probe.input().set_hovered_diff(5);
    const QImage image = frame();

    struct Bar {
        int row;
        QColor color;
    };
    for (const Bar b : {Bar{0, base()}, Bar{1, tokens().add}, Bar{2, tokens().add}, Bar{3, base()},
                        Bar{5, tokens().warn}, Bar{10, tokens().del}, Bar{11, base()}, Bar{14, base()}}) {
        const QRect bar(g - 4, y_of_row(b.row), 3, rh);
        EXPECT_EQ(count_near(image, bar, b.color), 3 * rh) << "row " << b.row;
    }
    // The hovered change row is filled across the gutter; the others are not.
    EXPECT_TRUE(near_color(image.pixelColor(1, y_of_row(5) + 1), blend(tokens().accentDim, base())));
    EXPECT_TRUE(near_color(image.pixelColor(1, y_of_row(6) + 1), base()));
    // The border runs down the gutter's last column.
    for (const int row : {0, 5, 12}) {
        const QColor under = row == 5 ? blend(tokens().accentDim, base()) : base();
        EXPECT_TRUE(near_color(image.pixelColor(g - 1, y_of_row(row) + 2), blend(tokens().border, under))) << row;
    }

    const int bw = view.breakpoint_col_width();
    ASSERT_GE(bw, 1);
    const QPoint dot(bw / 2 + TextView::kGutterLeftMargin, y_of_row(3) + rh / 2);
    EXPECT_TRUE(near_color(image.pixelColor(dot), QColor(220, 50, 47), 8));
    EXPECT_TRUE(near_color(image.pixelColor(dot.x(), y_of_row(4) + rh / 2), base()));

    // Numbers end before the right margin, within a cell of it.
    const int cw = view.char_width();
    const QRect before_margin(g - TextView::kGutterRightMargin - cw, y_of_row(12), cw, rh);
    const QRect in_margin(g - TextView::kGutterRightMargin, y_of_row(12), TextView::kGutterRightMargin - 4, rh);
    EXPECT_GT(count_ink(image, before_margin, base()), 0);
    EXPECT_EQ(count_ink(image, in_margin, base()), 0);
}

TEST_F(PaintTest, FoldTrianglesPointDownWhenOpenAndRightWhenCollapsed) {
    bind("top\nhead\n    body\n    body\nend");
    probe.input().set_caret_visible(false);
    const int fw = view.fold_marker_width();
    ASSERT_GE(fw, 1);
    const int x0 = TextView::kGutterLeftMargin + view.breakpoint_col_width();
    // The extent of the triangle's ink on the header's row.
    const auto extent = [&]() {
        const QImage image = frame();
        const QRect column(x0, y_of_row(1), fw, view.row_height());
        int left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
        for (int y = column.top(); y <= column.bottom(); ++y) {
            for (int x = column.left(); x <= column.right(); ++x) {
                if (near_color(image.pixelColor(x, y), base(), 40)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return QSize(right - left + 1, bottom - top + 1);
    };
    const QSize open = extent();
    EXPECT_GT(open.width(), open.height());

    view.toggle_fold_for_header(1, true);
    const QSize closed = extent();
    EXPECT_GT(closed.height(), closed.width());
    // The header's row carries a line along its bottom across the text area.
    const QImage image = frame();
    QColor under = view.palette().color(QPalette::Text);
    under.setAlpha(70);
    const int right = view.viewport()->width() - 3;
    EXPECT_TRUE(near_color(image.pixelColor(right, y_of_row(1) + view.row_height() - 1), blend(under, base())));
    EXPECT_TRUE(near_color(image.pixelColor(right, y_of_row(1) + view.row_height() - 2), base()));
    // No triangle on a line that heads nothing.
    EXPECT_EQ(count_ink(image, QRect(x0, y_of_row(0), fw, view.row_height()), base(), 40), 0);
}

}  // namespace
}  // namespace zun_app
