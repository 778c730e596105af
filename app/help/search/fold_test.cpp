#include <QString>

#include <gtest/gtest.h>

#include "app/help/search/fold.h"
#include "qt_printers.h"

namespace {

using zun_app::help::fold;

TEST(Fold, Table) {
    struct Row {
        const char* text;
        const char* folded;
        const char* why;
    };
    const Row rows[] = {
        {"Find AND Replace", "find and replace", "ASCII capitals"},
        {"café CAFÉ", "cafe cafe", "acute e, small and capital"},
        {"Ça ç", "ca c", "cedilla"},
        {"Ǆ ǅ ǆ", "d d d", "dz digraphs fold to their first letter"},
        {"Ĳ ĳ ŉ", "i i \u02BC", "compatibility decompositions; a modifier letter counts as a letter"},
        {"ß ø Ø ł Ł æ Æ ð Ð þ Þ", "ß ø ø ł ł æ æ ð ð þ þ", "letters without a decomposition only lose case"},
        {"straße", "straße", "sharp s stays"},
        {"İ ı I i", "i ı i i", "dotted capital I folds to i in one unit; dotless i stays"},
        {"ǖ Ǖ", "ü ü", "decomposing to an accented letter folds one step only"},
        {"Ёлка ёлка ЕЛКА", "елка елка елка", "yo becomes ye, in both cases"},
        {"ÀÉÎÕÜ àéîõü ñÑ", "aeiou aeiou nn", "Latin-1 vowels and n with tilde"},
        {"× ÷", "× ÷", "signs in the Latin-1 range stay"},
        {"ǀ ǁ", "ǀ ǁ", "click letters without a decomposition stay"},
        {"ḉ Ḉ", "ḉ ḉ", "beyond U+024F only case goes"},
        {"ΣΊΣΥΦΟΣ", "σίσυφοσ", "Greek: case only, no final sigma"},
        {"中文 検索 مرحبا שלום", "中文 検索 مرحبا שלום", "scripts without case"},
        {"😀 👍🏽", "😀 👍🏽", "emoji pass through"},
        {"𐐀𐐁 𐐨", "𐐨𐐩 𐐨", "letters outside the BMP lower-case as pairs"},
        {"", "", "empty"},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const QString folded = fold(text);
        EXPECT_EQ(folded, QString::fromUtf8(row.folded)) << row.why;
        EXPECT_EQ(folded.size(), text.size()) << row.why;
    }
}

// Qt's full lower-casing turns U+0130 into "i" and a combining dot; folding
// must keep every later character where it was.
TEST(Fold, KeepsTheLengthOfTextWithDottedCapitalI) {
    const QString text = QString::fromUtf8("İstanbul İZMİR tulip");
    ASSERT_EQ(text.toLower().size(), text.size() + 3) << "the case that makes it matter";
    const QString folded = fold(text);
    EXPECT_EQ(folded, "istanbul izmir tulip");
    EXPECT_EQ(folded.indexOf("tulip"), text.indexOf("tulip"));
}

TEST(Fold, LeavesLoneSurrogatesAlone) {
    const QString text = QString(QChar(0xD800)) + "A" + QChar(0xDC00) + QChar(0xDBFF);
    EXPECT_EQ(fold(text), QString(QChar(0xD800)) + "a" + QChar(0xDC00) + QChar(0xDBFF));
}

TEST(Fold, AQueryWithAccentsMatchesTextWithout) {
    EXPECT_EQ(fold("CANCIÓN"), fold("cancion"));
    EXPECT_EQ(fold("Crème Brûlée"), fold("creme brulee"));
    EXPECT_NE(fold("Straße"), fold("strasse"));
    EXPECT_NE(fold("ǖ"), fold("u"));
}

}  // namespace
