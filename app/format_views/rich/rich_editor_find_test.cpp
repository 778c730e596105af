// Find and replace in the rich-document tab through the shared find bar:
// matches over the paper or the metadata editor, find in selection, empty
// regular-expression matches, wrap, Replace (select, then replace), Replace
// All as one undo step, the cap on the list, and the refresh after edits
// once typing pauses.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/editor_tab/find/find_bar.h"
#include "rich_tab_test_support.h"

namespace {

using zun_app::FindBar;
using zun_app::RichEditorWidget;
using zun_test::book_plugins;

constexpr int kWaitMs = 30000;

template <typename T>
T* by_role(FindBar& bar, const char* role) {
    for (T* child : bar.findChildren<T*>()) {
        if (child->property("role").toString() == QLatin1String(role)) return child;
    }
    ADD_FAILURE() << "no control with role " << role;
    return nullptr;
}

class RichFindTest : public ::testing::Test {
public:
    void SetUp() override {
        rich = std::make_unique<RichEditorWidget>(nullptr, book_plugins().manager);
        rich->resize(900, 700);
        rich->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(rich.get()));
    }
    FindBar& bar() { return *rich->find_bar(); }
    void set_text(const QString& text) {
        rich->document()->setPlainText(text);
        zun_test::paper_of(*rich)->moveCursor(QTextCursor::Start);
    }
    void needle(const QString& text) { by_role<QLineEdit>(bar(), "find")->setText(text); }
    void replacement(const QString& text) { by_role<QLineEdit>(bar(), "replace")->setText(text); }
    void toggle(const char* role, bool on) {
        QToolButton* button = by_role<QToolButton>(bar(), role);
        if (button->isChecked() != on) button->click();
    }
    QString status() { return bar().findChild<QLabel*>(QStringLiteral("findCount"))->text(); }
    QString selected() { return rich->active_cursor().selectedText(); }
    void select(int from, int to) {
        QTextCursor cursor(rich->active_doc());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        rich->set_active_cursor(cursor);
    }
    int highlights() { return zun_test::paper_of(*rich)->extraSelections().size(); }

    std::unique_ptr<RichEditorWidget> rich;
};

// Replace All over the document, each row with its options.
TEST_F(RichFindTest, ReplaceAllCases) {
    struct Case {
        const char* name;
        const char* text;
        const char* needle;
        const char* replacement;
        std::function<void(RichFindTest&)> options;
        const char* expected;
    };
    const Case cases[] = {
        {"preserve case", "Cat, CAT, cat и cAt: כתב 猫", "cat", "dog",
         [](RichFindTest& t) { t.toggle("preserveCase", true); }, "Dog, DOG, dog и dog: כתב 猫"},
        {"a lone capital letter", "A b a", "a", "dog",
         [](RichFindTest& t) {
             t.toggle("preserveCase", true);
             t.toggle("wholeWord", true);
         },
         "DOG b dog"},
        {"no letters in the match", "x 123 y 45", "[0-9]+", "dog",
         [](RichFindTest& t) {
             t.toggle("preserveCase", true);
             t.toggle("regex", true);
         },
         "x dog y dog"},
        {"match case", "Cat cat CAT", "cat", "пёс", [](RichFindTest& t) { t.toggle("matchCase", true); },
         "Cat пёс CAT"},
        {"literal replacement of an expression", "ab12 cd34", "([a-z]+)([0-9]+)", "\\2\\1",
         [](RichFindTest& t) { t.toggle("regex", true); }, "\\2\\1 \\2\\1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_text(QString::fromUtf8(c.text));
        rich->show_replace();
        c.options(*this);
        needle(QString::fromUtf8(c.needle));
        replacement(QString::fromUtf8(c.replacement));
        rich->rich_replace_all();
        EXPECT_EQ(rich->document()->toPlainText(), QString::fromUtf8(c.expected));
        rich->undo();
        EXPECT_EQ(rich->document()->toPlainText(), QString::fromUtf8(c.text)) << "one Undo takes it all back";
    }
}

TEST_F(RichFindTest, FindsInTheSelectionOnly) {
    set_text(QStringLiteral("кот, кот, кот, кот, кот"));
    select(5, 14);  // the second and third
    toggle("inSelection", true);
    rich->show_find();
    needle(QStringLiteral("кот"));
    ASSERT_EQ(rich->matches().size(), 2);
    EXPECT_EQ(rich->matches().at(0), qMakePair(5, 8));
    EXPECT_EQ(rich->matches().at(1), qMakePair(10, 13));
    EXPECT_EQ(highlights(), 2);
}

TEST_F(RichFindTest, EmptyMatchesOfAnExpressionMoveOn) {
    set_text(QStringLiteral("שלום\n漢字\n\n😀 end"));
    rich->show_find();
    toggle("regex", true);
    needle(QStringLiteral("^"));
    ASSERT_EQ(rich->matches().size(), 4);
    EXPECT_EQ(rich->matches().at(1), qMakePair(5, 5));
    needle(QStringLiteral("x*"));
    // One empty match a place at most, and the search ends.
    EXPECT_GT(rich->matches().size(), 4);
    EXPECT_LE(rich->matches().size(), rich->document()->characterCount());
}

TEST_F(RichFindTest, NavigationWrapsOnlyWhenAsked) {
    set_text(QStringLiteral("один два один три один"));
    rich->show_find();
    needle(QStringLiteral("один"));
    ASSERT_EQ(rich->matches().size(), 3);
    EXPECT_EQ(status(), QStringLiteral("1 of 3"));
    rich->rich_navigate(-1);
    EXPECT_EQ(status(), QStringLiteral("3 of 3"));
    EXPECT_EQ(rich->active_cursor().selectionStart(), 18);
    toggle("wrap", false);
    rich->rich_navigate(1);
    EXPECT_EQ(status(), QStringLiteral("3 of 3"));
    EXPECT_EQ(rich->active_cursor().selectionStart(), 18) << "the last match stays selected";
    toggle("wrap", true);
    rich->rich_navigate(1);
    EXPECT_EQ(status(), QStringLiteral("1 of 3"));
    EXPECT_EQ(rich->active_cursor().selectionStart(), 0);
}

TEST_F(RichFindTest, ReplaceSelectsFirstThenReplaces) {
    set_text(QStringLiteral("😀 cat, cat, cat"));
    rich->show_replace();
    needle(QStringLiteral("cat"));
    replacement(QStringLiteral("кошка"));
    rich->rich_replace_one();
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("😀 cat, cat, cat")) << "the first press selects";
    EXPECT_EQ(rich->active_cursor().selectionStart(), 3);
    rich->rich_replace_one();
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("😀 кошка, cat, cat"));
    EXPECT_EQ(rich->active_cursor().selectionStart(), 10) << "the next match is selected";
    EXPECT_EQ(selected(), QStringLiteral("cat"));
    EXPECT_EQ(status(), QStringLiteral("1 of 2"));
}

TEST_F(RichFindTest, OpeningTheBarTakesASelectionOfOneParagraphAsTheNeedle) {
    set_text(QStringLiteral("первая строка\nвторая"));
    select(0, 16);  // across the paragraph separator
    rich->show_find();
    EXPECT_TRUE(bar().needle().isEmpty());
    rich->hide_find_bar();
    select(7, 13);
    rich->show_find();
    EXPECT_EQ(bar().needle(), QStringLiteral("строка"));
    EXPECT_EQ(rich->matches().size(), 1);
}

TEST_F(RichFindTest, DescriptionModeSearchesTheMetadata) {
    set_text(QStringLiteral("автор в тексте"));
    rich->document()->setProperty(richtext::kPropMetadata,
                                  QStringLiteral("<author>автор</author><editor>автор</editor>").toUtf8());
    rich->toggle_description();
    rich->show_replace();
    needle(QStringLiteral("автор"));
    EXPECT_EQ(rich->matches().size(), 2);
    EXPECT_EQ(zun_test::description_of(*rich)->extraSelections().size(), 2);
    EXPECT_EQ(highlights(), 0);
    replacement(QStringLiteral("author"));
    rich->rich_replace_all();
    rich->toggle_description();
    EXPECT_EQ(rich->document()->property(richtext::kPropMetadata).toByteArray(), QByteArray("<author>author</author><editor>author</editor>"));
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("автор в тексте"));
}

TEST_F(RichFindTest, ClearingTheNeedleOrAnInvalidExpressionLeavesNoHighlights) {
    set_text(QStringLiteral("abc abc"));
    rich->show_find();
    needle(QStringLiteral("abc"));
    ASSERT_EQ(highlights(), 2);
    needle(QString());
    EXPECT_EQ(highlights(), 0);
    EXPECT_TRUE(status().isEmpty());
    EXPECT_TRUE(rich->matches().isEmpty());

    toggle("regex", true);
    needle(QStringLiteral("abc"));
    ASSERT_EQ(highlights(), 2);
    needle(QStringLiteral("(abc"));
    EXPECT_EQ(highlights(), 0);
    EXPECT_TRUE(rich->matches().isEmpty());
    EXPECT_FALSE(status().isEmpty());
    EXPECT_NE(status(), QStringLiteral("No results")) << "the expression's error";
}

TEST_F(RichFindTest, ABigListStopsAtTheCapAndSaysSo) {
    QString text;
    for (int i = 0; i < RichEditorWidget::kMatchCap + 7; ++i) text += QStringLiteral("слово ");
    set_text(text);
    rich->show_replace();
    needle(QStringLiteral("слово"));
    EXPECT_TRUE(rich->matches_capped());
    EXPECT_EQ(rich->matches().size(), RichEditorWidget::kMatchCap);
    EXPECT_EQ(status(), QStringLiteral("1 of 10,000+"));
    replacement(QStringLiteral("w"));
    rich->rich_replace_all();
    EXPECT_FALSE(rich->document()->toPlainText().contains(QStringLiteral("слово"))) << "every match is replaced";
    EXPECT_EQ(status(), QStringLiteral("No results"));
}

TEST_F(RichFindTest, AnEditRefreshesTheListOnceTypingPauses) {
    set_text(QStringLiteral("ключ"));
    rich->show_find();
    needle(QStringLiteral("ключ"));
    ASSERT_EQ(rich->matches().size(), 1);
    zun_app::PaperTextEdit* paper = zun_test::paper_of(*rich);
    paper->setFocus();
    paper->moveCursor(QTextCursor::End);
    zun_test::type_into(paper, QStringLiteral(" ключ ключ"));
    EXPECT_EQ(rich->matches().size(), 1) << "not on every key";
    QTRY_COMPARE_WITH_TIMEOUT(rich->matches().size(), 3, kWaitMs);
    rich->hide_find_bar();
    EXPECT_TRUE(rich->matches().isEmpty());
    EXPECT_EQ(highlights(), 0);
}

}  // namespace
