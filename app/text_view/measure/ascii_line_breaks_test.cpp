#include "app/text_view/measure/ascii_line_breaks.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zun_app {
namespace {

// Qt's line-break finder over the whole text: the answer to match.
std::vector<uint8_t> finder_answers(const std::string& text) {
    std::vector<uint8_t> out(text.size(), 0);
    const QString units = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, units);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        lines.setPosition(static_cast<int>(i + 1));
        out[i] = (lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) != 0 ? 1 : 0;
    }
    return out;
}

// The first position where the two differ, with the text around it.
std::string first_difference(const std::string& text) {
    std::vector<uint8_t> ours;
    ascii_line_breaks(text, ours);
    const std::vector<uint8_t> qt = finder_answers(text);
    if (ours.size() != text.size()) return "size " + std::to_string(ours.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (ours[i] == qt[i]) continue;
        const size_t from = i < 20 ? 0 : i - 20;
        return "at " + std::to_string(i) + " (after '" + text.substr(from, i + 1 - from) + "'): ours " +
               std::to_string(ours[i]) + ", Qt's " + std::to_string(qt[i]);
    }
    return {};
}

TEST(AsciiLineBreaks, MatchesTheFinderWhereContextReachesFar) {
    const char* rows[] = {
        "",
        "a",
        "a b",
        "  leading spaces",
        "trailing spaces   ",
        "{\"id\":1234,\"name\":\"lorem ipsum\",\"tags\":[\"dolor\",\"sit\",\"amet\"],\"ok\":true},",
        "price $(12.50) or 12,5% - -3 +4 (5) [6] 7/8 1:2 a-1 1-a",
        "=:]%[ 9~=",
        "\\q=!_!@;;$9 :; >>",
        "{!+ 0  a",
        "9 :; ;; ;; >> ok",
        "12345678901234567890",
        "a\tb\t\tc 9\t)x",
        "line\rnext\r\nthird\n fourth",
        "vertical\x0btab and form\x0c feed 12 (x)",
        "ctl\x01x\x02 \x7f y\x1b[0m",
        "http://example.com/path?q=1&r=2#frag",
        "if (a->b[3] != c(4, 5)) { return -1; } /* done */",
        "x = y ? \"s\" : 'c'; // \"quoted\" ('paren')",
        "!!! ??? ... ,,, ;;; ::: ))) ((( ]]] [[[ }}} {{{",
        // Space runs across the sixteen-byte blocks the spaces are found in.
        "aaaaaaaaaaaaaaa                  (x)  ]b   9  ,c                                 ) {",
        "                 leading run longer than a block, then ( ) [ ] { } ! ? ; : , . / - ",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(first_difference(row), "");
    }
}

TEST(AsciiLineBreaks, MatchesTheFinderOnRandomText) {
    const std::string alphabets[] = {
        "aZq .,;:!?()[]{}\"'-/$%+#\t&*_<>=\\|@^`~ ",
        "aZq09 .,;:!?()[]{}\"'-/$%+#\t&*_<>=\\|@^`~ ",
        "a0 $%+-.,/()\t ",
        "0123456789 .,:;/-+$%()",
        std::string("aZq09 .,;:!?()[]{}\"'-/$%+#\t&*_<>=\\|@^`~ ") + "\r\n\x01\x7f\x0b\x0c",
    };
    std::mt19937 random(20261227);
    for (const std::string& alphabet : alphabets) {
        SCOPED_TRACE(alphabet);
        for (int round = 0; round < 3000; ++round) {
            std::string text(1 + random() % 200, ' ');
            for (char& c : text) c = alphabet[random() % alphabet.size()];
            const std::string difference = first_difference(text);
            ASSERT_EQ(difference, "") << text;
        }
    }
}

TEST(AsciiLineBreaks, MatchesTheFinderOnALongLineOfSourceAndRecords) {
    std::string text;
    std::mt19937 random(7);
    const char* pieces[] = {"static int count_rows(const struct row *r) { return r->n; }\t/* rows */ ",
                            "{\"id\":", "1234", ",\"name\":\"lorem ipsum\"}, ", "x[i + 1] = 0x7f & y; ",
                            "    ", "1.5e-3 ", "$HOME/bin:/usr/bin ", "--flag=42 "};
    while (text.size() < 300'000) text += pieces[random() % std::size(pieces)];
    EXPECT_EQ(first_difference(text), "");
}

}  // namespace
}  // namespace zun_app
