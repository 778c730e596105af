#include "app/shell/palette/fuzzy_match.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

TEST(FuzzyMatch, ScoresWordStartsAndRunsGreedily) {
    struct Case {
        const char* query;
        const char* text;
        int score;  // -1: no match
        QList<int> positions;
    };
    const Case cases[] = {
        {"fo", "File: Open", 22, {0, 6}},
        {"ab", "ab", 17, {0, 1}},
        {"ab", "a b", 22, {0, 2}},
        {"ab", "axb", 12, {0, 2}},
        {"FO", "file: open", 22, {0, 6}},  // case folded on both sides
        {"sa", "File: Save As...", 17, {6, 7}},
        {"save as", "File: Save As...", 11 + 6 + 6 + 6 + 6 + 16 + 6, {6, 7, 8, 9, 10, 11, 12}},
        {"x", "File: Open", -1, {}},
        {"opf", "File: Open", -1, {}},  // order matters: no f after the p
        {"a", "", -1, {}},
        {"", "", 0, {}},
        {"", "Anything", 0, {}},
        {"gl", "(go) to-line", 22, {1, 8}},
        {"пр", "Правка: Прочее", 17, {0, 1}},
        {"ü", "Über: Übersicht", 11, {0}},
        {"q", "a(q", 11, {2}},
        {"q", "a-q a.q a/q", 11, {2}},
        {"日本", "ファイル: 日本語", 11 + 6, {6, 7}},
    };
    for (const Case& c : cases) {
        const std::optional<FuzzyMatch> match = fuzzy_match(QString::fromUtf8(c.query), QString::fromUtf8(c.text));
        if (c.score < 0) {
            EXPECT_FALSE(match) << c.query << " / " << c.text;
            continue;
        }
        ASSERT_TRUE(match) << c.query << " / " << c.text;
        EXPECT_EQ(match->score, c.score) << c.query << " / " << c.text;
        EXPECT_EQ(match->positions, c.positions) << c.query << " / " << c.text;
    }
}

TEST(FuzzyMatch, MatchesALongLabelInOnePass) {
    const QString text = QString(100000, u'x') + QStringLiteral(" end");
    const std::optional<FuzzyMatch> match = fuzzy_match(QStringLiteral("xe"), text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->positions, (QList<int>{0, 100001}));
    EXPECT_EQ(match->score, 22);
}

Command command(const char* label) {
    Command c;
    c.label = QString::fromUtf8(label);
    return c;
}

QStringList labels(const QList<Command>& commands) {
    QStringList out;
    for (const Command& c : commands) out << c.label;
    return out;
}

TEST(FilterCommands, KeepsMatchesByScoreHighestFirstAndEqualScoresInMenuOrder) {
    const QList<Command> all = {command("Edit: Find"), command("File: Open"), command("Edit: Copy"),
                                command("View: Fold"), command("File: Open Folder"), command("Help: About")};
    EXPECT_EQ(labels(filter_commands(all, QString())), labels(all));
    for (const Command& c : filter_commands(all, QString())) {
        EXPECT_EQ(c.score, 0);
        EXPECT_TRUE(c.positions.isEmpty());
    }

    const QList<Command> fo = filter_commands(all, QStringLiteral("fo"));
    // "File: Open" and "File: Open Folder" both score 22 and keep their
    // order; "View: Fold" scores 11 + 1 + 5 = 17.
    EXPECT_EQ(labels(fo), (QStringList{"File: Open", "File: Open Folder", "View: Fold"}));
    EXPECT_EQ(fo[0].score, 22);
    EXPECT_EQ(fo[1].score, 22);
    EXPECT_EQ(fo[2].score, 17);
    EXPECT_EQ(fo[2].positions, (QList<int>{6, 7}));

    EXPECT_TRUE(filter_commands(all, QStringLiteral("zz")).isEmpty());
}

}  // namespace
}  // namespace zun_app
