// Word counts of rich documents' plain text: the one-pass count gives what
// splitting on "\s+" and dropping empty parts gives, on real text.
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include "app/format_views/rich/word_count.h"

namespace {

int split_count(const QString& text) {
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    return static_cast<int>(text.split(kSpaces, Qt::SkipEmptyParts).size());
}

TEST(WordCount, CountsRunsBetweenWhiteSpaceAsTheSplitDoes) {
    QString long_line;
    for (int i = 0; i < 20000; ++i) long_line += QStringLiteral("слово ");  // 120k characters
    const struct {
        QString text;
        int words;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("   \n\t "), 0},
        {QStringLiteral("  a   b \n\n c "), 3},
        {QStringLiteral("Привет,   мир!"), 2},
        {QStringLiteral("שלום עולם, מה שלומך?"), 4},
        {QStringLiteral("漢字かな交じり文は空白がない"), 1},
        {QStringLiteral("emoji 😀👍🏽 and flags 🇩🇪🇯🇵"), 5},
        {QStringLiteral("line one\r\nline two\r\n"), 4},
        {QStringLiteral("tab\tvertical\vfeed\fend"), 4},
        // Only ASCII white space separates: a no-break space (which
        // toPlainText already turns into a space), the ideographic space and
        // the line separator do not.
        {QStringLiteral("a\u00A0b c\u3000d e\u2028f"), 3},
        {long_line, 20000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zun_app::count_words(c.text), c.words) << c.text.left(40).toStdString();
        EXPECT_EQ(zun_app::count_words(c.text), split_count(c.text)) << c.text.left(40).toStdString();
    }
}

}  // namespace
