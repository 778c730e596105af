#include "app/settings_themes/themes/css_font_family.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zun_app {
namespace {

TEST(CssFontFamilies, JoinsTrimmedFamiliesAndQuotesNamesWithBlanks) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"JetBrains Mono, ui-monospace, monospace", "\"JetBrains Mono\", ui-monospace, monospace"},
        {"monospace", "monospace"},
        {"  Fira Code ,monospace  ", "\"Fira Code\", monospace"},
        {"'DejaVu Sans Mono', \"Noto Mono\"", "\"DejaVu Sans Mono\", \"Noto Mono\""},
        {"a,,b, ,", "a, b"},
        {"", ""},
        {"Evil\"; color:red; {x}, mono", "\"Evil color:red x\", mono"},
        {"Source Han 等宽, monospace", "\"Source Han 等宽\", monospace"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(css_font_families(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(FontFamilies, GivesTheNamesForAFont) {
    EXPECT_EQ(font_families(QStringLiteral(" \"JetBrains Mono\", 'Noto Mono',ui-monospace,, O'Hara ")),
              (QStringList{"JetBrains Mono", "Noto Mono", "ui-monospace", "O'Hara"}));
    EXPECT_TRUE(font_families(QString()).isEmpty());
}

}  // namespace
}  // namespace zun_app
