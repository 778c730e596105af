#include "app/search_panel/chips/shortened_text.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(ShortenedText, CutsWholeCharactersAfterTheLimit) {
    const QString ellipsis(QChar(0x2026));
    const QString family = QStringLiteral("👨‍👩‍👧");  // one cluster of five code points
    const QString accented = QStringLiteral("e\u0301");  // e and a combining acute
    struct Case {
        QString text;
        int keep;
        QString expected;
    };
    const Case cases[] = {
        {"", 5, ""},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde" + ellipsis},
        {repeated("x", 36), 36, repeated("x", 36)},
        {repeated("x", 37), 36, repeated("x", 36) + ellipsis},
        {repeated("x", 100), 60, repeated("x", 60) + ellipsis},
        {repeated("😀", 60), 60, repeated("😀", 60)},
        {repeated("😀", 61), 60, repeated("😀", 60) + ellipsis},
        {repeated(family, 3), 2, repeated(family, 2) + ellipsis},
        {repeated(accented, 4), 3, repeated(accented, 3) + ellipsis},
        {repeated("漢字", 40), 60, repeated("漢字", 30) + ellipsis},
        {repeated("שלום ", 20), 60, repeated("שלום ", 12) + ellipsis},
        {"a\r\nb", 2, "a\r\n" + ellipsis},
    };
    for (const Case& c : cases) EXPECT_EQ(shortened_text(c.text, c.keep), c.expected) << c.text.toStdString();

    // A pasted line of 100k characters is cut without walking all of it.
    const QString huge = repeated("ab", 50'000);
    EXPECT_EQ(shortened_text(huge, 60), huge.left(60) + ellipsis);
}

}  // namespace
}  // namespace zun_app
