// The shipped Markdown plug-in in the program: ".md", ".markdown" and
// ".mdown" files open through it and save byte for byte, a byte-order mark,
// CR LF line ends and a line of more than 100,000 characters included.
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"
#include "tests/support/text_view_test_support.h"

namespace {

using zun_app::EditorWidget;

std::string read_back(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MarkdownCodecWindowTest, MarkdownFilesOpenAndSaveByteForByte) {
    zun_test::TempSettingsProfile profile;
    editor::PluginManager plugins;
    testing::internal::CaptureStderr();
    ASSERT_NE(plugins.load_one(ZUN_MARKDOWN_CODEC_PLUGIN), nullptr);
    testing::internal::GetCapturedStderr();
    ScratchDir dir;
    std::string long_line(120'000, 'a');
    for (size_t i = 0; i < long_line.size(); i += 7) long_line[i] = ' ';
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"заметки.md", "\xEF\xBB\xBF# Заголовок\r\n\r\n* пункт — 東京 😀\r\n> שלום עולם\r\n"},
        {"README.markdown", "Title\n=====\n\n```cpp\nint main() {}\n```\n| a | b |\n|---|---|\n| 1 | 2 |\n"},
        {"long.mdown", "# 長い行\r\n" + long_line + "\r\n"},
        {"empty.md", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(plugins.find_format_reader(std::filesystem::path(c.name).extension().string().substr(1)), nullptr);
        EditorWidget tab(plugins, nullptr);
        tab.resize(800, 600);
        tab.show();
        const auto file = dir.write(c.name, c.text);
        ASSERT_TRUE(tab.load_file(file));
        // An edit and its undoing leave the text as it was read.
        QTest::keyClick(tab.view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(tab.view(), QStringLiteral("z"));
        QTest::keyClick(tab.view(), Qt::Key_Backspace);
        ASSERT_TRUE(tab.save());
        EXPECT_EQ(read_back(file), c.text);
    }
}

}  // namespace
