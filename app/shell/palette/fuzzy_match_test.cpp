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
    // "File: Open Folder" (22) and "View: Fold" (11 + 1 + 5 = 17) hold a
    // word starting with "fo" and come first, by score; "File: Open" (22)
    // matches only the initials of two words.
    EXPECT_EQ(labels(fo), (QStringList{"File: Open Folder", "View: Fold", "File: Open"}));
    EXPECT_EQ(fo[0].score, 22);
    EXPECT_EQ(fo[0].positions, (QList<int>{11, 12}));
    EXPECT_EQ(fo[1].score, 17);
    EXPECT_EQ(fo[1].positions, (QList<int>{6, 7}));
    EXPECT_EQ(fo[2].score, 22);
    EXPECT_EQ(fo[2].positions, (QList<int>{0, 6}));

    // Equal groups and scores keep the menu order.
    const QList<Command> op = filter_commands(all, QStringLiteral("op"));
    EXPECT_EQ(labels(op), (QStringList{"File: Open", "File: Open Folder", "Edit: Copy"}));

    EXPECT_TRUE(filter_commands(all, QStringLiteral("zz")).isEmpty());
}

TEST(FilterCommands, RanksTheStartOfAWordAboveLettersSpreadOverWords) {
    struct Case {
        const char* query;
        QStringList labels;  // in menu order
        QStringList ranked;
        QList<int> first_positions;
    };
    const Case cases[] = {
        // Initials of three words score 33, the start of "Encoding" 23.
        {"enc",
         {"Edit: Go to Next Change", "Encoding: Reopen with Encoding…", "Encoding: Save with Encoding…"},
         {"Encoding: Reopen with Encoding…", "Encoding: Save with Encoding…", "Edit: Go to Next Change"},
         {0, 1, 2}},
        // A word later in the label counts: positions follow that word.
        {"fold", {"File: Open Local Directory", "View: Unfold All", "View: Fold All"},
         {"View: Fold All", "File: Open Local Directory", "View: Unfold All"}, {6, 7, 8, 9}},
        {"пра", {"Файл: Печать рабочей области", "Правка: Копировать"},
         {"Правка: Копировать", "Файл: Печать рабочей области"}, {0, 1, 2}},
        {"日本", {"表示: 日 本", "ファイル: 日本語"}, {"ファイル: 日本語", "表示: 日 本"}, {6, 7}},
    };
    for (const Case& c : cases) {
        QList<Command> all;
        for (const QString& label : c.labels) all.append(command(label.toUtf8().constData()));
        const QList<Command> ranked = filter_commands(all, QString::fromUtf8(c.query));
        EXPECT_EQ(labels(ranked), c.ranked) << c.query;
        ASSERT_FALSE(ranked.isEmpty());
        EXPECT_EQ(ranked.front().positions, c.first_positions) << c.query;
    }
}

}  // namespace
}  // namespace zun_app
