// The view with real text: grapheme clusters, CJK, right-to-left scripts on
// the cell grid, and lines far too long to shape or lay out whole.
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/measure/colour_emoji.h"
#include "app/text_view/view/text_view.h"
#include "editor/document/document.h"
#include "editor/layout/layout_manager.h"
#include "scratch_dir.h"
#include "script_fixtures.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;

bool is_ink(QColor pixel, QColor background) {
    return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
               std::abs(pixel.blue() - background.blue()) >
           90;
}

class ScriptsTest : public ::testing::Test {
protected:
    ScriptsTest() : controller(&doc, &probe.carets()) {
        view.set_font_override(zun_test::view_test_font());
        view.resize(640, 480);
        view.show();
        view.set_controller(&controller);
        QObject::connect(&controller, &EditController::edited, &view, &TextView::after_edit_refresh);
    }
    void SetUp() override {
        if (!QFontInfo(view.font()).family().contains(QStringLiteral("DejaVu Sans Mono")))
            GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    }

    void bind(std::string text) {
        doc.replace_all(std::move(text));
        view.setDocument(&doc);
        controller.set_document(&doc);
    }
    std::string text() const { return doc.table.substr(0, doc.table.size()); }
    uint64_t head() const { return view.carets().primary().head; }
    void at(uint64_t offset) { view.set_carets({Caret::at(offset)}); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& typed = {}) {
        QKeyEvent event(QEvent::KeyPress, k, mods, typed);
        QApplication::sendEvent(&view, &event);
    }
    void click(QPoint point) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(point), QPointF(view.viewport()->mapToGlobal(point)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view.viewport(), &event);
        }
    }
    void mouse(QEvent::Type type, QPoint point) {
        const bool up = type == QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(point), QPointF(view.viewport()->mapToGlobal(point)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          up ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    QColor background() const { return view.palette().color(QPalette::Base); }
    // The viewport as painted now, without carets.
    QImage frame() {
        probe.input().set_caret_visible(false);
        return view.viewport()->grab().toImage();
    }
    // Columns of the text area holding ink in the rows of `row` (viewport row).
    std::vector<int> ink_columns(const QImage& image, int row) {
        std::vector<int> columns;
        for (int x = view.gutter_width(); x < image.width(); ++x) {
            for (int y = row * view.row_height(); y < (row + 1) * view.row_height() && y < image.height(); ++y) {
                if (is_ink(image.pixelColor(x, y), background())) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }
    // The pixel is the selection's fill.
    bool selected_at(const QImage& image, int x, int y) const {
        const QColor pixel = image.pixelColor(x, y);
        const QColor highlight = view.palette().color(QPalette::Highlight);
        return std::abs(pixel.red() - highlight.red()) + std::abs(pixel.green() - highlight.green()) +
                   std::abs(pixel.blue() - highlight.blue()) <
               30;
    }
    int screen_x_of(uint64_t offset) {
        const std::optional<std::pair<int, int>> spot = view.caret_spot(Caret::at(offset), probe.current_fold_view());
        return spot ? spot->second : -1;
    }

    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
    EditController controller;
};

TEST_F(ScriptsTest, LeftRightAndDeleteStepOverWholeClustersBackspaceOverOneCodePoint) {
    using zun_test::kCombined;
    using zun_test::kFamilyEmoji;
    // A second family stands where a flag could: this segmenter splits
    // regional-indicator pairs.
    const std::string kFlag = kFamilyEmoji;
    const std::string line = "a" + kFamilyEmoji + kFlag + kCombined + "z";
    bind(line);
    const uint64_t family_end = 1 + kFamilyEmoji.size();
    const uint64_t flag_end = family_end + kFlag.size();
    const uint64_t combined_end = flag_end + kCombined.size();
    at(line.size());
    const std::vector<uint64_t> lefts = {combined_end, flag_end, family_end, 1, 0};
    for (const uint64_t want : lefts) {
        key(Qt::Key_Left);
        EXPECT_EQ(head(), want);
    }
    for (const uint64_t want : {uint64_t{1}, family_end, flag_end}) {
        key(Qt::Key_Right);
        EXPECT_EQ(head(), want);
    }
    // Typing after a Left from the end keeps the sequence whole.
    at(family_end);
    key(Qt::Key_Left);
    key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(text(), "ax" + kFamilyEmoji + kFlag + kCombined + "z");
    bind(line);
    at(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(text(), "a" + kFlag + kCombined + "z") << "Delete takes the whole family";
    bind(line);
    at(combined_end);
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), "a" + kFamilyEmoji + kFlag + "ez") << "Backspace takes the accent alone";
    // A click lands between clusters only.
    bind(line);
    const int y = view.row_height() / 2;
    for (int x = view.gutter_width(); x < screen_x_of(line.size()); ++x) {
        click(QPoint(x, y));
        EXPECT_TRUE(head() == 0 || head() == 1 || head() == family_end || head() == flag_end ||
                    head() == combined_end || head() == line.size())
            << x << " gave " << head();
    }
}

TEST_F(ScriptsTest, UpAndDownKeepTheScreenColumnOverWideText) {
    // Cell 8 of the ASCII line is cell 8 of the CJK line: after its fourth
    // character (each two cells wide).
    bind("abcdefghij\n" + zun_test::kCjk + "\nabcdefghij");
    at(8);
    const int x = screen_x_of(8);
    key(Qt::Key_Down);
    EXPECT_EQ(head(), doc.table.offset_of_line(1) + 12);
    EXPECT_EQ(screen_x_of(head()), x);
    key(Qt::Key_Down);
    EXPECT_EQ(head(), doc.table.offset_of_line(2) + 8);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(head(), 8u);
}

TEST_F(ScriptsTest, GoToLineBringsTheLineToTheMiddleOfTheView) {
    bind(zun_test::numbered_lines(2000));
    view.jump_to_line_number(1000);
    const int rows = view.viewport()->height() / view.row_height();
    EXPECT_EQ(view.verticalScrollBar()->value(), 999 - (rows - 1) / 2);
    EXPECT_EQ(doc.table.line_at(head()), 999u);
}

TEST_F(ScriptsTest, RightToLeftTextLooksTheSameWithTheCellGridOnAndOff) {
    for (const std::string& rtl : {zun_test::kArabic, zun_test::kHebrew}) {
        bind(rtl + "\n" + zun_test::kCyrillic);
        SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), false);
        const QImage off = frame();
        SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), true);
        const QImage on = frame();
        int differing = 0;
        for (int y = 0; y < view.row_height(); ++y) {
            for (int x = view.gutter_width(); x < off.width(); ++x) {
                differing += off.pixel(x, y) != on.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "the right-to-left row differs with the grid";
        EXPECT_FALSE(ink_columns(on, 0).empty());
    }
}

// A caret stands at the visual place of its logical position in every
// direction run: before and after typing, with the cell grid off and on.
TEST_F(ScriptsTest, RightToLeftCaretsStandWhereTheirTextIsDrawn) {
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "cell grid on" : "cell grid off");
        SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), grid);
        const int cell = view.char_width();

        // A right-to-left line: its logical start is drawn at the right,
        // its end at the left.
        bind(zun_test::kHebrew + "\r\n" + zun_test::kCyrillic);
        const uint64_t end = zun_test::kHebrew.size();
        std::vector<int> ink = ink_columns(frame(), 0);
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(screen_x_of(0), ink.back() + 1, cell) << "the start is the right edge";
        EXPECT_NEAR(screen_x_of(end), ink.front(), cell) << "the end is the left edge";
        // Inside a word, each later letter stands further left.
        for (uint64_t b = 2; b + 2 <= 8; b += 2) EXPECT_GT(screen_x_of(b), screen_x_of(b + 2)) << "byte " << b;

        // End, then "Z": Z goes to the far left and the caret stands by it,
        // not inside the first word.
        at(0);
        key(Qt::Key_End);
        EXPECT_EQ(head(), end);
        key(Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"));
        ink = ink_columns(frame(), 0);
        ASSERT_FALSE(ink.empty());
        const int caret = screen_x_of(head());
        EXPECT_GE(caret, ink.front() - 1);
        EXPECT_LE(caret, ink.front() + 2 * cell) << "ink from " << ink.front() << " to " << ink.back();

        // A left-to-right line with a right-to-left word and digits: the
        // Hebrew word's letters run right to left, the rest left to right.
        const std::string mixed = "abc " + zun_test::kHebrew.substr(0, 8) + " 123 def";
        bind(mixed);
        EXPECT_LT(screen_x_of(0), screen_x_of(1));
        EXPECT_LT(screen_x_of(1), screen_x_of(3));
        EXPECT_GT(screen_x_of(6), screen_x_of(8));
        EXPECT_GT(screen_x_of(8), screen_x_of(10));
        EXPECT_LT(screen_x_of(mixed.size() - 3), screen_x_of(mixed.size()));
        ink = ink_columns(frame(), 0);
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(screen_x_of(mixed.size()), ink.back() + 1, cell) << "the end of the line is its right edge";
    }
}

// A click on a row holding right-to-left text lands where the caret of
// that place is drawn, in every direction run, and a drag paints its
// selection over the glyphs it covers, which the bidi order may draw apart.
TEST_F(ScriptsTest, ClicksAndSelectionsOnRightToLeftRowsFollowTheDrawnOrder) {
    SettingsStore::instance().setValue(QStringLiteral("settings/editor/currentLine"), false);
    const std::string mixed = "abc " + zun_test::kHebrew.substr(0, 8) + " 123 def";
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "cell grid on" : "cell grid off");
        SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), grid);
        const int y = view.row_height() / 2;
        for (const std::string& line : {zun_test::kHebrew, mixed, zun_test::kArabic + " 42 " + zun_test::kCjk}) {
            bind(line + "\r\n" + zun_test::kCyrillic);
            frame();
            // Every caret place: a click there puts the caret where it
            // shows (two logical places share an x where runs meet).
            for (uint64_t b = 0; b <= line.size(); ++b) {
                if (b < line.size() && (static_cast<unsigned char>(line[b]) & 0xC0) == 0x80) continue;
                const int x = screen_x_of(b);
                click(QPoint(x, y));
                EXPECT_NEAR(screen_x_of(head()), x, 1) << line << ": a click at byte " << b << " gave " << head();
            }
        }

        // Two letters inside the first Hebrew word: their fill is where
        // they are drawn, at the right of the line.
        struct Case {
            std::string line;
            uint64_t from, to;
            // Line-relative byte pairs whose carets bound a filled piece,
            // and one whose carets bound an area left unfilled.
            std::vector<std::pair<uint64_t, uint64_t>> filled;
            std::pair<uint64_t, uint64_t> unfilled;
        };
        const Case cases[] = {
            {zun_test::kHebrew, 2, 6, {{2, 6}}, {6, 8}},
            // "bc " and the first two Hebrew letters: the letters stand at
            // the right end of the Hebrew word, its rest between stays clear.
            {mixed, 1, 8, {{1, 3}, {6, 8}}, {8, 12}},
            // A TAB between two Hebrew words has no glyph, yet is filled.
            {zun_test::kHebrew.substr(0, 8) + "\t" + zun_test::kHebrew.substr(0, 8), 8, 9, {{8, 9}}, {2, 6}},
            // A whole row: one band from its first glyph to its last, the
            // spaces between its direction runs too.
            {mixed, 0, mixed.size(), {{0, mixed.size()}}, {0, 0}},
        };
        for (const Case& c : cases) {
            bind(c.line + "\n" + zun_test::kCyrillic);
            frame();
            drag(QPoint(screen_x_of(c.from), y), QPoint(screen_x_of(c.to), y));
            ASSERT_EQ(view.carets().primary().anchor, c.from) << c.line;
            ASSERT_EQ(head(), c.to) << c.line;
            const QImage image = frame();
            const auto filled_at = [&](int x) { return selected_at(image, x, 1); };
            for (const auto& [a, b] : c.filled) {
                const int left = std::min(screen_x_of(a), screen_x_of(b));
                const int right = std::max(screen_x_of(a), screen_x_of(b));
                ASSERT_LT(left + 2, right);
                for (int x = left + 1; x < right - 1; ++x)
                    EXPECT_TRUE(filled_at(x)) << c.line << ": x " << x << " of bytes " << a << ".." << b;
            }
            const int left = std::min(screen_x_of(c.unfilled.first), screen_x_of(c.unfilled.second));
            const int right = std::max(screen_x_of(c.unfilled.first), screen_x_of(c.unfilled.second));
            for (int x = left + 1; x < right - 1; ++x) EXPECT_FALSE(filled_at(x)) << c.line << ": x " << x;
        }

        // A whole right-to-left line with its line break and the next line:
        // one band over the row, the next row's fill from its start.
        bind(zun_test::kHebrew + "\n" + zun_test::kCyrillic);
        frame();
        view.set_carets({Caret::spanning(0, zun_test::kHebrew.size() + 3)});
        const QImage image = frame();
        for (int x = screen_x_of(zun_test::kHebrew.size()) + 1; x < screen_x_of(0) - 1; ++x)
            EXPECT_TRUE(selected_at(image, x, 1)) << "x " << x;
        for (int x = view.gutter_width() + 1; x < screen_x_of(zun_test::kHebrew.size() + 3) - 1; ++x)
            EXPECT_TRUE(selected_at(image, x, view.row_height() + 1)) << "x " << x;
    }
}

// A line too long to shape (over 8 KiB) of Hebrew and Arabic words with
// digits between, after "abc ": with wrap off and on, the cell grid on and
// off, at the line's start and far into it, a Hebrew word in view is drawn
// right to left where Qt's bidi order puts it, its carets stand at its
// letters' drawn places, a click lands where the caret of that place is
// drawn, and a selection of two of its letters is filled over them alone.
TEST_F(ScriptsTest, ALongRightToLeftLineIsDrawnClickedAndFilledInItsDrawnOrder) {
    SettingsStore::instance().setValue(QStringLiteral("settings/editor/currentLine"), false);
    std::string line = "abc ";
    for (int n = 0; line.size() < 12000; ++n)
        line += zun_test::kHebrew + " " + std::to_string(n) + " " + zun_test::kArabic.substr(0, 10) + " ";
    const uint64_t letters = 8;  // the first Hebrew word: four two-byte letters
    const int y = view.row_height() / 2;
    for (const bool wrap : {false, true}) {
        for (const bool grid : {false, true}) {
            SCOPED_TRACE(std::string(wrap ? "wrap on" : "wrap off") + (grid ? ", cell grid on" : ", cell grid off"));
            SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), grid);
            view.set_word_wrap(wrap);
            bind(line + "\n" + zun_test::kCyrillic);
            for (const uint64_t place : {uint64_t{0}, uint64_t{9000}}) {
                SCOPED_TRACE("near byte " + std::to_string(place));
                if (wrap) {
                    view.verticalScrollBar()->setValue(probe.layout()->visual_row_of(0, place));
                } else {
                    view.horizontalScrollBar()->setValue(int(probe.layout()->x_at(0, 0, place)));
                }
                frame();
                // A Hebrew word whose carets all stand in the text area, on
                // the top row.
                const auto in_view = [&](uint64_t b) {
                    const auto spot = view.caret_spot(Caret::at(b), probe.current_fold_view());
                    return spot && spot->first == view.verticalScrollBar()->value() &&
                           spot->second > view.gutter_width() + 2 && spot->second < view.viewport()->width() - 2;
                };
                uint64_t word = std::string::npos;
                // Pieces are drawn in bidi order, so the word in view may lie
                // before the place scrolled to. The first word, whose start
                // Qt draws at the left end of the run after "abc ", is not
                // the one.
                for (uint64_t w = line.find(zun_test::kHebrew, place > 3000 ? place - 3000 : 5); w < place + 3000;
                     w = line.find(zun_test::kHebrew, w + 1)) {
                    bool all = true;
                    for (uint64_t b = w; b <= w + letters && all; b += 2) all = in_view(b);
                    if (all) {
                        word = w;
                        break;
                    }
                }
                ASSERT_NE(word, std::string::npos) << "a whole Hebrew word in view";
                // Right to left: each letter's caret left of the one before.
                for (uint64_t b = word; b < word + letters; b += 2)
                    EXPECT_GT(screen_x_of(b), screen_x_of(b + 2)) << "byte " << b;
                // The word's glyphs are drawn between its carets.
                const std::vector<int> ink = ink_columns(frame(), 0);
                const int right = screen_x_of(word), left = screen_x_of(word + letters);
                EXPECT_GT(std::count_if(ink.begin(), ink.end(), [&](int x) { return x > left && x < right; }),
                          (right - left) / 3);
                // Clicks at every caret place of the word and around it.
                for (uint64_t b = word - 4; b <= word + letters + 6; ++b) {
                    if ((static_cast<unsigned char>(line[b]) & 0xC0) == 0x80 || !in_view(b)) continue;
                    const int x = screen_x_of(b);
                    click(QPoint(x, y));
                    EXPECT_NEAR(screen_x_of(head()), x, 1) << "a click at byte " << b << " gave " << head();
                }
                // The second and third letters selected: filled where they
                // are drawn, the first and the last left clear.
                drag(QPoint(screen_x_of(word + 2), y), QPoint(screen_x_of(word + 6), y));
                ASSERT_EQ(view.carets().primary().anchor, word + 2);
                ASSERT_EQ(head(), word + 6);
                const QImage image = frame();
                const auto filled_at = [&](int x) { return selected_at(image, x, 1); };
                for (int x = screen_x_of(word + 6) + 1; x < screen_x_of(word + 2) - 1; ++x)
                    EXPECT_TRUE(filled_at(x)) << "x " << x;
                for (int x = screen_x_of(word + 8) + 1; x < screen_x_of(word + 6) - 1; ++x)
                    EXPECT_FALSE(filled_at(x)) << "x " << x;
                for (int x = screen_x_of(word + 2) + 1; x < screen_x_of(word) - 1; ++x)
                    EXPECT_FALSE(filled_at(x)) << "x " << x;
            }
        }
    }
    view.set_word_wrap(false);
}

// A paragraph whose first strong letter is right-to-left draws as the same
// line in a plain Qt layout of the editor font does, with the cell grid on
// and off: CJK and emoji in it keep their shaped advances.
TEST_F(ScriptsTest, ARightToLeftParagraphDrawsAsAPlainQtLayout) {
    SettingsStore::instance().setValue(QStringLiteral("settings/editor/currentLine"), false);
    SettingsStore::instance().setValue(QStringLiteral("settings/editor/ligatures"), true);
    const QString line = QString::fromUtf8("שלום 😀 漢字");
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "cell grid on" : "cell grid off");
        SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), grid);
        bind(line.toStdString() + "\r\n" + zun_test::kCyrillic);
        const QImage drawn = frame();

        QImage plain(drawn.size(), drawn.format());
        plain.fill(background());
        {
            QTextLayout layout(line, view.font());
            QTextOption option;
            option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            layout.setTextOption(option);
            layout.setFormats(colour_emoji_formats(line));
            layout.beginLayout();
            QTextLine row = layout.createLine();
            row.setLineWidth(drawn.width());
            layout.endLayout();
            QPainter painter(&plain);
            painter.setPen(view.palette().color(QPalette::Text));
            layout.draw(&painter, QPointF(view.gutter_width(), view.ascent() - row.ascent()));
        }
        int ink = 0;
        int differing = 0;
        for (int y = 0; y < view.row_height(); ++y) {
            for (int x = view.gutter_width(); x < drawn.width(); ++x) {
                const bool a = is_ink(drawn.pixelColor(x, y), background());
                const bool b = is_ink(plain.pixelColor(x, y), background());
                ink += a || b;
                differing += a != b;
            }
        }
        EXPECT_GT(ink, 100);
        EXPECT_LE(differing, ink / 50) << differing << " of " << ink << " ink pixels differ";
        const std::vector<int> drawn_ink = ink_columns(drawn, 0);
        ASSERT_FALSE(drawn_ink.empty());
        EXPECT_EQ(drawn_ink, ink_columns(plain, 0));
    }
}

// The lowest and highest rows of `image` holding ink in the text area
// between x0 and x1.
std::pair<int, int> ink_rows(const QImage& image, int x0, int x1, QColor background) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = x0; x < x1 && x < image.width(); ++x) {
            if (!is_ink(image.pixelColor(x, y), background)) continue;
            if (top < 0) top = y;
            bottom = y;
            break;
        }
    }
    return {top, bottom};
}

// Every row keeps the editor font's baseline whatever font a line falls back
// to: CJK and emoji sit on the same line as Latin text.
TEST_F(ScriptsTest, FallbackFontsKeepTheRowsBaseline) {
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "cell grid on" : "cell grid off");
        SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), grid);
        // The same underline-like character at the start of each row, then
        // Latin, CJK or emoji text after it.
        bind("__ xx\n__ 漢字かな\n__ 🙂❤️\n__ xx\n");
        const QImage image = frame();
        const int rh = view.row_height();
        const int x0 = view.gutter_width();
        const int x1 = x0 + 2 * view.char_width();  // the "__" only
        int reference = -1;
        for (int row = 0; row < 4; ++row) {
            const QImage strip = image.copy(0, row * rh, image.width(), rh);
            const auto [top, bottom] = ink_rows(strip, x0, x1, background());
            ASSERT_GE(bottom, 0) << "row " << row;
            if (row == 0) reference = bottom;
            EXPECT_EQ(bottom, reference) << "the underscores of row " << row << " moved";
        }
    }
}

// Where a colour emoji font is installed, emoji are drawn from it, in colour
// and at the text's size: a red heart is red.
TEST_F(ScriptsTest, EmojiAreDrawnInColourAtTheTextsSize) {
    if (colour_emoji_family().isEmpty()) GTEST_SKIP() << "no colour emoji font is installed";
    // Short lines are shaped whole; from 8 KiB on, rows are drawn run by run.
    for (const size_t tail : {size_t{0}, size_t{9000}}) {
        for (const bool grid : {false, true}) {
            SCOPED_TRACE(std::string(tail == 0 ? "a short line" : "a line of 9 KB") +
                         (grid ? ", cell grid on" : ", cell grid off"));
            SettingsStore::instance().setValue(QStringLiteral("settings/editor/cellGrid"), grid);
            bind("a ❤️ b" + std::string(tail, 'x') + "\r\nxx\n");
            const QImage image = frame();
            int red = 0;
            int top = image.height();
            int bottom = -1;
            for (int y = 0; y < view.row_height(); ++y) {
                for (int x = view.gutter_width(); x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 160 && c.green() < 90 && c.blue() < 90) {
                        ++red;
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            EXPECT_GT(red, 10) << "the heart is red";
            EXPECT_GE(bottom - top + 1, view.ascent() / 2) << "the heart is drawn at the text's size, not tiny";
            // The emoji takes two cells on the grid: "b" stands four cells after "a".
            if (grid) EXPECT_NEAR(screen_x_of(9) - screen_x_of(0), 5 * probe.measurer()->space_advance(), 1.0);
        }
    }
}

TEST_F(ScriptsTest, AClickOnEachMarkOfARulerLineLandsOnItsColumn) {
    // Lines past the shaping limit are drawn run by run at the caret stops:
    // the painted mark and the caret stop agree however far out it lies.
    for (const size_t length : {size_t{10000}, size_t{50000}, size_t{100000}}) {
        const size_t mark = length - 200;
        bind(zun_test::ruler_line(length, {mark}));
        frame();
        view.ensure_visible(Caret::at(mark));
        const QImage image = frame();
        const std::vector<int> ink = ink_columns(image, 0);
        ASSERT_FALSE(ink.empty()) << length;
        const int cell = view.char_width();
        // The mark's ink lies within its cell, and a click a third into it
        // lands before it.
        const int expected_left = screen_x_of(mark);
        EXPECT_GE(ink.front(), expected_left - 1) << length;
        EXPECT_LE(ink.back(), expected_left + cell + 1) << length;
        click(QPoint(expected_left + cell / 3, view.row_height() / 2));
        EXPECT_EQ(head(), mark) << length;
        click(QPoint((ink.front() + ink.back()) / 2 + cell / 2, view.row_height() / 2));
        EXPECT_EQ(head(), mark + 1) << length;
    }
}

TEST_F(ScriptsTest, TextTypedAtTheEndOfALongLineShowsAtTheVisibleCaret) {
    bind(std::string(50000, ' '));
    key(Qt::Key_End);
    EXPECT_EQ(head(), 50000u);
    const int x = screen_x_of(head());
    EXPECT_GT(x, view.gutter_width());
    EXPECT_LE(x + 2, view.viewport()->width()) << "the caret at the end of the widest line is visible";
    key(Qt::Key_W, Qt::NoModifier, QStringLiteral("W"));
    const QImage image = frame();
    const std::vector<int> ink = ink_columns(image, 0);
    ASSERT_FALSE(ink.empty());
    const int caret = screen_x_of(head());
    EXPECT_GE(ink.front(), caret - view.char_width() - 2);
    EXPECT_LE(ink.back(), caret + 1);
}

TEST_F(ScriptsTest, ALineTooLongToLayOutPaintsAtOnceAndIsCorrectedByTheBackgroundPass) {
    // Three MiB of words: beyond the whole-line limit, so rows and x are
    // estimated until the pass over the line arrives.
    std::string line;
    while (line.size() < (uint64_t{3} << 20)) line += zun_test::mixed_words_line(4000);
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        BackgroundScheduler scheduler(2);
        view.set_scheduler(&scheduler);
        view.set_word_wrap(wrap);
        bind(line);
        ASSERT_TRUE(probe.layout()->is_long_line(0));
        EXPECT_TRUE(probe.layout()->long_line_pass_pending(0));
        EXPECT_FALSE(frame().isNull());
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(head(), line.size());
        const int spot = screen_x_of(head());
        EXPECT_GT(spot, 0);
        EXPECT_LT(spot, view.viewport()->width());

        bool done = false;
        QObject::connect(&view, &TextView::longLinePassProgress,
                         [&](quint32, quint64 reached, quint64 length) { done = reached >= length; });
        scheduler.request_tick();
        ASSERT_TRUE(zun_test::wait_until([&] { return done; }, 120000));
        EXPECT_FALSE(probe.layout()->long_line_pass_pending(0));

        // The same answers as a manager that walked the whole line itself.
        editor::layout::LayoutManager exact(doc, *probe.measurer(), probe.segmenter(), view.tab_width());
        exact.set_wrap_enabled(wrap);
        exact.set_cell_grid(probe.layout()->cell_grid());
        exact.on_width_changed(probe.layout()->wrap_width());
        exact.lay_out_all();
        const int row = probe.layout()->visual_row_of(0, line.size());
        EXPECT_EQ(row, exact.visual_row_of(0, line.size()));
        EXPECT_EQ(probe.layout()->total_rows(), exact.total_rows());
        const editor::layout::RowRef r = exact.row_at(row);
        EXPECT_EQ(probe.layout()->x_at(0, r.sub_row, line.size()), exact.x_at(0, r.sub_row, line.size()));
        scheduler.drain_all();
        view.set_scheduler(nullptr);
    }
}

// With wrap on, Ctrl+End on a line too long to lay out whole shows its end at
// once, from the estimated rows, before the background pass has counted
// them; typing there shows the typed text at the caret.
TEST_F(ScriptsTest, CtrlEndShowsTheEndOfALongWrappedLineBeforeItsRowsAreCounted) {
    std::string line;
    while (line.size() < (uint64_t{3} << 20)) line += "{\"k\":\"lorem ipsum\",\"n\":[1,2,3]},";
    line += "END";
    BackgroundScheduler scheduler(2);
    view.set_scheduler(&scheduler);
    view.set_word_wrap(true);
    bind(line);
    ASSERT_TRUE(probe.layout()->is_long_line(0));
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(head(), line.size());
    ASSERT_TRUE(probe.layout()->long_line_pass_pending(0)) << "the rows are still estimated";
    const auto row_of_caret = [&] {
        const auto spot = view.caret_spot(view.carets().primary(), probe.current_fold_view());
        return spot ? spot->first - view.verticalScrollBar()->value() : -1;
    };
    const int rows = view.viewport()->height() / view.row_height();
    for (const char* typed : {"", "XYZ"}) {
        SCOPED_TRACE(*typed ? "after typing" : "after Ctrl+End");
        for (const char* c = typed; *c; ++c)
            key(Qt::Key(*c), Qt::ShiftModifier, QString(QChar::fromLatin1(*c)));
        const int row = row_of_caret();
        ASSERT_GE(row, 0) << "the caret's row is in view";
        ASSERT_LT(row, rows) << "the caret's row is in view";
        const int caret = screen_x_of(head());
        EXPECT_GT(caret, view.gutter_width());
        EXPECT_LT(caret, view.viewport()->width());
        const std::vector<int> ink = ink_columns(frame(), row);
        ASSERT_FALSE(ink.empty()) << "the last characters are painted";
        EXPECT_LE(ink.back(), caret + 1);
        EXPECT_GE(ink.back(), caret - view.char_width()) << "the text ends at the caret";
    }
    EXPECT_EQ(doc.table.substr(doc.table.size() - 6, 6), "ENDXYZ");
    scheduler.drain_all();
    view.set_scheduler(nullptr);
}

// A single line wider than an int counts in pixels: the view scrolls to its
// end, paints the last characters and the caret there at once, and text
// typed at the end stands where it is typed, glyph by glyph. (With wrap on
// the line's rows are counted by the background pass first.)
TEST_F(ScriptsTest, TheEndOfALineWiderThanAnIntShowsAndTakesTypedText) {
    constexpr uint64_t kBytes = uint64_t{320} << 20;  // 320 MiB: x past 2^31 pixels
    ScratchDir dir;
    const std::filesystem::path path = dir.path("one-line.json");
    {
        std::ofstream out(path, std::ios::binary);
        const std::string piece = "{\"k\":\"lorem ipsum\",\"n\":[1,2,3]},";
        std::string block;
        while (block.size() < (uint64_t{1} << 20)) block += piece;
        block.resize(uint64_t{1} << 20);
        for (uint64_t k = 0; k < (kBytes >> 20); ++k) out.write(block.data(), std::streamsize(block.size()));
        out << "END";
    }
    for (const bool wrap : {false}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        Document big;
        BackgroundScheduler scheduler(2);
        // Unbound on every way out, before the document goes.
        struct Unbind {
            TextView& view;
            EditController& controller;
            BackgroundScheduler& scheduler;
            ~Unbind() {
                scheduler.drain_all();
                view.set_scheduler(nullptr);
                view.setDocument(nullptr);
                controller.set_document(nullptr);
            }
        } unbind{view, controller, scheduler};
        ASSERT_TRUE(big.load(path));
        view.set_scheduler(&scheduler);
        view.set_word_wrap(wrap);
        view.setDocument(&big);
        controller.set_document(&big);
        key(Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(head(), big.table.size());
        const int cell = view.char_width();
        const int caret = screen_x_of(head());
        EXPECT_GT(caret, view.gutter_width()) << "the caret is in view";
        EXPECT_LT(caret, view.viewport()->width());
        const auto row_of_caret = [&] {
            const auto spot = view.caret_spot(view.carets().primary(), probe.current_fold_view());
            return spot ? spot->first - view.verticalScrollBar()->value() : -1;
        };
        const int row = row_of_caret();
        ASSERT_GE(row, 0);
        std::vector<int> ink = ink_columns(frame(), row);
        ASSERT_FALSE(ink.empty()) << "the last characters are painted";
        EXPECT_LE(ink.back(), caret + 1);
        EXPECT_GE(ink.back(), caret - cell) << "\"END\" ends at the caret";

        key(Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
        key(Qt::Key_Y, Qt::ShiftModifier, QStringLiteral("Y"));
        key(Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"));
        EXPECT_EQ(big.table.substr(big.table.size() - 6, 6), "ENDXYZ");
        const int after = screen_x_of(head());
        EXPECT_GT(after, view.gutter_width());
        EXPECT_LT(after, view.viewport()->width());
        ink = ink_columns(frame(), row_of_caret());
        ASSERT_FALSE(ink.empty());
        // Six glyphs of one cell each end at the caret, none on another.
        EXPECT_LE(ink.back(), after + 1);
        EXPECT_GE(ink.back(), after - cell);
        // Each of the last six cells holds a glyph: the typed letters stand
        // one cell apart, not piled up.
        for (int k = 1; k <= 6; ++k) {
            const bool inked = std::any_of(ink.begin(), ink.end(), [&](int x) {
                return x >= after - k * cell && x < after - (k - 1) * cell;
            });
            EXPECT_TRUE(inked) << "cell " << k << " before the caret is empty";
        }
    }
}

}  // namespace
}  // namespace zun_app
