// Caret moves of the text tab: columns counted in UTF-16 units and clamped
// before the line's trailing controls, never inside a code point or a CR LF
// pair, offsets and lines clamped to the text, other carets kept.
#include "app/editor_tab/editor/editor_widget.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/settings_store.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using editor::encoding::TextEncoding;
using zun_app::EditorWidget;

class EditorNavigationTest : public ::testing::Test {
protected:
    std::unique_ptr<EditorWidget> make_tab(const std::string& text) {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        tab->show();
        tab->document()->replace_all(text, TextEncoding::Utf8);
        return tab;
    }

    static uint64_t head(const EditorWidget& tab) { return tab.view()->carets().primary().head; }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
};

TEST_F(EditorNavigationTest, RevealPositionCountsUtf16UnitsAndStopsBeforeTheBreak) {
    // Line 0: an emoji (two units, four bytes) then "x". Line 2: a tab inside
    // the text and two trailing tabs, which count as trailing controls.
    const std::string text = "🙂x\nplain ascii\n\tab\t\t\nלשון עברית\n";
    auto tab = make_tab(text);
    const uint64_t line2 = text.find('\t');
    const uint64_t line3 = text.find("לשון");
    struct Case {
        uint32_t line;
        int column;
        uint64_t offset;
    };
    const std::vector<Case> cases = {
        {0, 2, 4},                  // after the emoji
        {0, 1, 0},                  // inside the surrogate pair: before it
        {0, 3, 5},                  // after "x"
        {0, 99, 5},                 // past the end: before the break
        {1, -3, 4 + 1 + 1},         // a negative column is the line's start
        {1, 5, 6 + 5},
        {2, 1, line2 + 1},          // after the leading tab: text follows
        {2, 99, line2 + 3},         // trailing tabs are not visible
        {2, 4, line2 + 3},
        {3, 2, line3 + 4},          // two Hebrew letters, two bytes each
        {70000, 0, text.size()},    // past the last line: the last line
    };
    for (const Case& c : cases) {
        tab->reveal_position(c.line, c.column, 3);
        EXPECT_EQ(head(*tab), c.offset) << "line " << c.line << " column " << c.column;
        EXPECT_FALSE(tab->has_selection());
    }
}

TEST_F(EditorNavigationTest, RevealPositionOnAVeryLongLine) {
    std::string text = "head\n";
    for (int i = 0; i < 50000; ++i) text += "漢字ab";  // 200,000 units
    text += "\ntail\n";
    auto tab = make_tab(text);
    tab->reveal_position(1, 7, 0);
    EXPECT_EQ(head(*tab), 5u + 3 + 3 + 1 + 1 + 3 + 3 + 1);
    tab->reveal_position(1, 1 << 30, 0);
    EXPECT_EQ(head(*tab), text.size() - std::string("\ntail\n").size());
}

TEST_F(EditorNavigationTest, RevealOffsetClampsToTheTextAndToCodePointStarts) {
    const std::string text = "ab🙂c\n";
    auto tab = make_tab(text);
    tab->reveal_offset(4);  // inside the emoji's four bytes
    EXPECT_EQ(head(*tab), 2u);
    tab->reveal_offset(6);
    EXPECT_EQ(head(*tab), 6u);
    tab->reveal_offset(~uint64_t{0});
    EXPECT_EQ(head(*tab), text.size());
}

TEST_F(EditorNavigationTest, RevealOffsetNeverSplitsACrLfPair) {
    // A mapped file keeps its bytes, CR LF included.
    std::string text;
    while (text.size() < (uint64_t{5} << 20)) text += "windows line\r\n";
    const auto path = dir_.write("crlf.log", text);
    auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
    tab->resize(800, 600);
    tab->show();
    ASSERT_TRUE(tab->load_file(path));
    ASSERT_TRUE(tab->document()->keep_bytes);
    const uint64_t lf = std::string("windows line\r").size();
    tab->reveal_offset(lf);
    EXPECT_EQ(head(*tab), lf - 1);
    tab->reveal_offset(lf + 1);
    EXPECT_EQ(head(*tab), lf + 1);
}

TEST_F(EditorNavigationTest, JumpToLineKeepsTheOtherCaretsAndClampsTheLine) {
    auto tab = make_tab("zero\none\ntwo\nthree\n");
    tab->view()->set_carets({zun_app::Caret::at(1), zun_app::Caret::at(9), zun_app::Caret::at(16)});
    const zun_app::CaretSet& carets = tab->view()->carets();
    tab->jump_to_line(2);
    ASSERT_EQ(carets.items.size(), 2u);
    EXPECT_EQ(carets.items[0].head, 9u);
    EXPECT_EQ(carets.items[0].anchor, 9u);
    EXPECT_EQ(carets.items[1].head, 16u);
    EXPECT_EQ(tab->cursor_line_col(), std::make_pair(3, 1));

    tab->jump_to_line(4000000000u);
    EXPECT_EQ(tab->cursor_line_col().first, static_cast<int>(tab->line_count()));
}

TEST_F(EditorNavigationTest, MarkedLineAndTheFragmentLook) {
    auto tab = make_tab("one\ntwo\n");
    EXPECT_EQ(tab->marked_line(), -1);
    tab->set_marked_line(1);
    EXPECT_EQ(tab->marked_line(), 1);
    tab->set_marked_line(-1);
    EXPECT_EQ(tab->marked_line(), -1);

    zun_app::SettingsStore::instance().setValue("settings/editor/wordWrap", true);
    tab->set_fragment_look(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    EXPECT_TRUE(tab->fragment_look());
    EXPECT_FALSE(tab->view()->word_wrap());
    zun_app::SettingsStore::instance().setValue("settings/editor/wordWrap", false);
    zun_app::SettingsStore::instance().setValue("settings/editor/wordWrap", true);
    EXPECT_FALSE(tab->view()->word_wrap());
}

}  // namespace
