#include <QString>

#include <gtest/gtest.h>

#include "app/help/search/plain_text.h"
#include "qt_printers.h"

namespace {

using zun_app::help::plain_text;

TEST(PlainText, Table) {
    struct Row {
        const char* markdown;
        const char* plain;
        const char* why;
    };
    const Row rows[] = {
        {"The quick\nbrown fox", "The quick brown fox", "lines joined with a space"},
        {"a\n\nb\n", "a  b ", "empty lines stay as empty parts"},
        {"# Title\n## Sub\n###### Six\n####### Seven", "Title Sub Six ####### Seven", "heading marks"},
        {"> quoted\n>tight\n- dash\n* star\n12. twelfth\n+ plus", "quoted tight dash star twelfth + plus",
         "one block mark each"},
        {"- > nested", "> nested", "only the first block mark goes"},
        {"See [the label](hidden/target.md#x) and [](empty.md).", "See the label and .", "links become their text"},
        {"![picture](img.png)", "!picture", "an image is a link after a bang"},
        {"[not a link] (x)", "[not a link] (x)", "a space breaks a link"},
        {"**strong** and ***both***", "strong and both", "double stars go anywhere"},
        {"*soft* and *two words* here", "soft and two words here", "single-star emphasis"},
        {"a*b*c and 2 * 3 * 4 and * loose*", "a*b*c and 2 * 3 * 4 and * loose*", "stars inside words or spaced stay"},
        {"_under_ and snake_case_name and _two words_", "under and snake_case_name and two words",
         "underscore emphasis, not inside words"},
        {"_ünder_ é_x_é", "ünder éxé", "word classes are ASCII: é is no word character"},
        {"Use `code` and ``double``", "Use code and double", "backticks go"},
        {"| a | b |\n|---|:---:|\n| 1 | 2 |", "  a   b     1   2  ", "rule rows go, pipes become spaces"},
        {"---\n***\n  ---\n:---", "*", "hyphen rules go, a star rule is only its stars"},
        {"```cpp\nint main() {}\n```\nafter", "int main() {} after", "fence lines go, code stays"},
        {"```\n# not a heading\n```", "not a heading", "lines inside fences are treated like any other"},
        {"Ünïcödé ✓ 中文 مرحبا 😀", "Ünïcödé ✓ 中文 مرحبا 😀", "text without marks is kept"},
        {"line\r\nnext", "line\r next", "a CR stays with its line"},
        {"", "", "empty"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(plain_text(QString::fromUtf8(row.markdown)), QString::fromUtf8(row.plain)) << row.why;
}

}  // namespace
