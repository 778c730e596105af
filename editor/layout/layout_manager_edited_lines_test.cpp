// Lines edited again and again (typing at many carets) keep laying out
// exactly as their text in the document does: the manager's own copy of an
// edited line must follow every insert and erase, including those around a
// CR that may or may not belong to the line break, and give way whenever
// lines move, turn long or the layouts are reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/layout/layout_manager.h"
#include "fake_layout.h"

namespace editor::layout {
namespace {

using test_support::CodePointSegmenter;
using test_support::FixedAdvanceMeasurer;

class EditedLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        document.replace_all(
            "alpha beta gamma delta\r\n"
            "\tindented words here and there\n"
            "trailing cr\r\r\n"
            "\n"
            "lone\rcr inside the line\n"
            "ends with a cr\r");
        manager = std::make_unique<LayoutManager>(document, measurer, segmenter, 4);
        subscription = document.add_listener([this](const Document::Change& c) { manager->on_text_changed(c); });
        manager->set_wrap_enabled(true);
        manager->on_width_changed(95);
        manager->set_wrap_indent_mode(WrapIndentMode::Same);
        manager->lay_out_all();
    }

    // The manager's layout of `line` is that of a fresh wrap of the line's
    // text as the document has it, and so is its row count in the index
    // when `indexed` (a line just edited in place counts exactly at once).
    void expect_exact(uint32_t line, bool indexed) {
        const std::string text = manager->line_text(line);
        SCOPED_TRACE("line " + std::to_string(line) + " \"" + text + "\"");
        if (manager->is_long_line(line)) {
            ASSERT_EQ(manager->layout_of(line).lines.back().end, text.size());
            return;
        }
        const ParagraphLayout want = wrap_paragraph(text, manager->effective_wrap_width(), measurer, segmenter, 4,
                                                    manager->wrap_indent_mode(), false);
        const ParagraphLayout& got = manager->layout_of(line);
        ASSERT_EQ(got.lines.size(), want.lines.size());
        EXPECT_EQ(got.indent, want.indent);
        for (size_t k = 0; k < want.lines.size(); ++k) {
            EXPECT_EQ(got.lines[k].start, want.lines[k].start) << k;
            EXPECT_EQ(got.lines[k].end, want.lines[k].end) << k;
            EXPECT_EQ(got.lines[k].stop_x, want.lines[k].stop_x) << k;
            EXPECT_EQ(got.lines[k].stop_byte, want.lines[k].stop_byte) << k;
        }
        if (!indexed) return;
        const uint64_t rows = manager->row_index().visual_lines_before(line + 1) -
                              manager->row_index().visual_lines_before(line);
        EXPECT_EQ(rows, want.lines.size());
    }

    // A random edit within one line: mostly inserts and erases that stay on
    // the line (next to its CRs too), sometimes a line break in or out.
    // Gives the line edited in place, or -1 when lines moved.
    int64_t random_edit(std::mt19937& rng) {
        const uint32_t lines = document.table.line_count();
        const auto line = static_cast<uint32_t>(rng() % lines);
        const uint64_t start = document.table.offset_of_line(line);
        const uint64_t end = line + 1 < lines ? document.table.offset_of_line(line + 1) : document.table.size();
        uint64_t at = start + rng() % (end - start + 1);
        static const char* const kPieces[] = {"x", " ", "\r", "word ", "\t", "\xC3\xA9", "\r\n", "\n", "yy"};
        std::string change;
        if (rng() % 3 != 0 || end == start) {
            change = kPieces[rng() % std::size(kPieces)];
            EXPECT_TRUE(document.insert(at, change, 0));
        } else {
            at = start + rng() % (end - start);
            change = document.erase(at, 1 + rng() % std::min<uint64_t>(3, end - at), 0);
        }
        return change.find('\n') == std::string::npos ? static_cast<int64_t>(document.table.line_at(at)) : -1;
    }

    FixedAdvanceMeasurer measurer;
    CodePointSegmenter segmenter;
    Document document;
    std::unique_ptr<LayoutManager> manager;
    Document::Subscription subscription;
};

TEST_F(EditedLinesTest, EveryEditedLineLaysOutAsItsText) {
    std::mt19937 rng(20240611);
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int64_t edited = random_edit(rng);
        if (edited >= 0) expect_exact(static_cast<uint32_t>(edited), true);
        if (step == 1000) manager->set_long_line_limits({48, kWrapChunkBytes, 16});  // lines turn long
        if (step == 2000) manager->set_long_line_limits({});
        if (step % 700 == 350) manager->on_width_changed(60.0f + static_cast<double>(step % 5) * 17.0f);
        if (step % 50 == 0) {
            for (uint32_t line = 0; line < document.table.line_count(); ++line) expect_exact(line, false);
        }
        if (HasFailure()) return;
    }
}

TEST_F(EditedLinesTest, TypingAtManyLinesInTurn) {
    // As typing at one caret per line does: each keystroke edits every line
    // once, so each line's next edit finds the text of its last one.
    for (uint32_t line = 0; line < 6; ++line) ASSERT_TRUE(document.insert(document.table.offset_of_line(line), "\n", 0));
    std::mt19937 rng(7);
    for (int keystroke = 0; keystroke < 40; ++keystroke) {
        for (uint32_t line = document.table.line_count(); line-- > 0;) {
            const uint64_t at = document.table.offset_of_line(line) + manager->line_length(line);
            if (keystroke % 4 == 3 && manager->line_length(line) > 0) {
                document.erase(at - 1, 1, 0);
            } else {
                ASSERT_TRUE(document.insert(at, keystroke % 5 == 2 ? " " : std::string(1, 'a' + rng() % 26), 0));
            }
        }
        for (uint32_t line = 0; line < document.table.line_count(); ++line) expect_exact(line, true);
        if (HasFailure()) return;
    }
}

TEST(EditedLinesOrder, AnEditMadeWhileAnotherIsReportedIsNotAppliedOutOfOrder) {
    // A listener ahead of the manager answers the first "x" with a "y" at
    // the same place, so the manager hears of the "y" before the "x".
    FixedAdvanceMeasurer measurer;
    measurer.set_advance("y", 25);  // so that the order of "x" and "y" shows
    CodePointSegmenter segmenter;
    Document document;
    document.replace_all("first line\nsecond line");
    bool answered = false;
    const Document::Subscription echo = document.add_listener([&](const Document::Change& c) {
        if (answered || c.kind != Document::Change::kInsert || c.text != "x") return;
        answered = true;
        document.insert(c.offset, "y", 0);
    });
    LayoutManager manager(document, measurer, segmenter, 4);
    const Document::Subscription layout =
        document.add_listener([&](const Document::Change& c) { manager.on_text_changed(c); });
    manager.set_wrap_enabled(true);
    manager.on_width_changed(500);
    ASSERT_TRUE(document.insert(3, "a", 0));  // line 0 is kept from here on
    ASSERT_TRUE(document.insert(3, "x", 0));
    ASSERT_EQ(manager.line_text(0), "firyxast line");
    EXPECT_EQ(manager.layout_of(0).lines.back().end, manager.line_text(0).size());
    ASSERT_TRUE(document.insert(4, "b", 0));
    const ParagraphLayout want =
        wrap_paragraph(manager.line_text(0), manager.effective_wrap_width(), measurer, segmenter, 4, WrapIndentMode::None, false);
    EXPECT_EQ(manager.layout_of(0).lines[0].stop_byte, want.lines[0].stop_byte);
    EXPECT_EQ(manager.layout_of(0).lines[0].stop_x, want.lines[0].stop_x);
}

}  // namespace
}  // namespace editor::layout
