// Breakpoints of the text tab: toggled from the gutter, moved by line breaks
// typed or erased, cleared by a reset of the document.
#include "app/editor_tab/editor/editor_widget.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::EditorWidget;

std::set<uint32_t> lines_of(const EditorWidget& tab) { return tab.breakpoints().lines(); }

TEST(EditorBreakpointsTest, LineBreaksMoveThemAndAResetClearsThem) {
    zun_test::TempSettingsProfile profile;
    editor::PluginManager plugins;
    EditorWidget tab(plugins, nullptr);
    std::string text;
    for (int i = 0; i < 12; ++i) text += "строка " + std::to_string(i) + " 🙂\n";
    tab.document()->replace_all(text);
    emit tab.view()->breakpointToggleRequested(3);
    tab.document()->insert(0, "x", 0);  // no line break: nothing moves
    EXPECT_EQ(lines_of(tab), (std::set<uint32_t>{3}));
    const auto line5 = static_cast<uint64_t>(tab.document()->table.substr(0, tab.document()->table.size()).find("строка 5") + 4);
    emit tab.view()->breakpointToggleRequested(8);
    EXPECT_EQ(lines_of(tab), (std::set<uint32_t>{3, 8}));
    tab.document()->insert(line5, "\n\n", 7);
    EXPECT_EQ(lines_of(tab), (std::set<uint32_t>{3, 10}));
    tab.document()->erase(line5, 1, 8);  // one break removed on line 5
    EXPECT_EQ(lines_of(tab), (std::set<uint32_t>{3, 9}));
    tab.document()->undo();
    EXPECT_TRUE(lines_of(tab).empty());
}

}  // namespace
