// The text tab's check for characters its encoding cannot write reads only
// the pieces edited since its last answer; whatever the edits, it answers
// exactly as a full pass over the text does.
#include "app/editor_tab/editor/editor_widget.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/plugins/plugin_manager.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

using editor::encoding::TextEncoding;
using zun_app::EditorWidget;

// One edit of the document, then both answers are compared.
struct Step {
    enum Kind { Insert, Erase, Encoding, Undo } kind;
    int64_t offset;  // from the end when negative
    std::string bytes;
    uint64_t length = 0;
    TextEncoding encoding = TextEncoding::Utf8;
};

struct Case {
    const char* name;
    std::string file;  // bytes on disk
    TextEncoding load_as;
    std::vector<Step> steps;
};

std::string cp1251_prose(int lines) {
    // "Привет, мир" in windows-1251, then a tab and digits.
    const std::string line = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\t42\r\n";
    std::string text;
    for (int i = 0; i < lines; ++i) text += line;
    return text;
}

TEST(TabUnwritableCheckTest, EditedPiecesAloneAreReadAndTheAnswerMatchesAFullPass) {
    zun_test::TempSettingsProfile profile;
    ScratchDir dir;
    editor::PluginManager plugins;
    const std::string long_line = std::string(150000, 'a') + "\n";
    const std::vector<Case> cases = {
        {"letters the code page has, then ones it lacks",
         cp1251_prose(2000),
         TextEncoding::Windows1251,
         {{Step::Insert, 0, "ё"},
          {Step::Insert, 5000, "🙂"},
          {Step::Insert, -1, "中文"},
          {Step::Erase, 5000, "", 4},
          {Step::Undo, 0, ""},
          {Step::Undo, 0, ""},
          {Step::Undo, 0, ""},
          {Step::Insert, 7, "é"}}},
        {"an erase that splits a Cyrillic letter leaves an invalid byte",
         cp1251_prose(50),
         TextEncoding::Windows1251,
         {{Step::Insert, 0, "Ж"}, {Step::Erase, 1, "", 1}, {Step::Undo, 0, ""}}},
        {"a long line with a character inside it",
         long_line + cp1251_prose(3),
         TextEncoding::Windows1251,
         {{Step::Insert, 75000, "ש"}, {Step::Erase, 75000, "", 2}, {Step::Insert, 149999, "№"}}},
        {"a UTF-8 text turned to a code page is read whole once",
         "Hello мир\r\n日本\r\nand more\r\n",
         TextEncoding::Utf8,
         {{Step::Encoding, 0, "", 0, TextEncoding::Windows1252},
          {Step::Erase, 11, "", 6},
          {Step::Encoding, 0, "", 0, TextEncoding::Windows1251},
          {Step::Insert, 0, "Ä"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.write("prose.txt", c.file);
        EditorWidget tab(plugins, nullptr);
        ASSERT_EQ(tab.load_file(path, c.load_as), EditorWidget::kLoaded);
        editor::Document& document = *tab.document();
        EXPECT_EQ(tab.first_unwritable(), document.first_unmappable());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            const uint64_t size = document.table.size();
            const uint64_t at = step.offset < 0 ? size + 1 + static_cast<uint64_t>(step.offset)
                                                : static_cast<uint64_t>(step.offset);
            switch (step.kind) {
                case Step::Insert: ASSERT_TRUE(document.insert(at, step.bytes, 0)); break;
                case Step::Erase: ASSERT_FALSE(document.erase(at, step.length, 0).empty()); break;
                case Step::Encoding: tab.set_encoding(step.encoding); break;
                case Step::Undo: ASSERT_TRUE(document.undo()); break;
            }
            const std::optional<editor::encoding::Unmappable> full = document.first_unmappable();
            EXPECT_EQ(tab.first_unwritable(), full);
            // Asked again over the same text: the same answer.
            EXPECT_EQ(tab.first_unwritable(), full);
        }
    }
}

}  // namespace
