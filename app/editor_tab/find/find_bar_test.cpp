#include "app/editor_tab/find/find_bar.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QLayout>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/editor_tab/find/find_bar_style.h"
#include "app/editor_tab/find/find_history.h"
#include "app/help/help_context.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

class FindBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        history().needles.clear();
        history().replacements.clear();
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&bar);
        window.resize(1000, 90);
    }
    void TearDown() override {
        history().needles.clear();
        history().replacements.clear();
    }

    static FindHistory& history() { return FindHistory::instance(); }

    template <class T>
    T* by_role(const char* role) {
        for (T* child : bar.findChildren<T*>()) {
            if (child->property("role").toString() == QLatin1String(role)) return child;
        }
        ADD_FAILURE() << "no control with role " << role;
        return nullptr;
    }
    QLineEdit* needle_edit() { return by_role<QLineEdit>("find"); }
    QLineEdit* replacement_edit() { return by_role<QLineEdit>("replace"); }
    QToolButton* toggle(const char* role) { return by_role<QToolButton>(role); }
    QPushButton* push_button(const QString& text) {
        for (QPushButton* button : bar.findChildren<QPushButton*>()) {
            if (button->text() == text) return button;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QLabel* result_label() { return bar.findChild<QLabel*>(QStringLiteral("findCount")); }
    QList<QToolButton*> chevrons() { return bar.findChildren<QToolButton*>(QStringLiteral("findChevron")); }
    QToolButton* tool_tip_button(const QString& tip) {
        for (QToolButton* button : bar.findChildren<QToolButton*>()) {
            if (button->toolTip() == tip) return button;
        }
        ADD_FAILURE() << "no button " << tip.toStdString();
        return nullptr;
    }

    // Types into a field as the user does, one character (code point) a key.
    static void type(QLineEdit* edit, const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, n));
            QApplication::sendEvent(edit, &press);
            i += n - 1;
        }
    }
    static void retype(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        type(edit, text);
    }

    zun_test::TempSettingsProfile profile;
    QWidget window;
    FindBar& bar = *new FindBar(&window);
};

TEST_F(FindBarTest, StartsWithWrapAndHighlightOnAndTheReplaceRowHidden) {
    EXPECT_TRUE(bar.wrap_around());
    EXPECT_TRUE(bar.highlight_matches());
    EXPECT_FALSE(bar.use_regex() || bar.case_sensitive() || bar.whole_word() || bar.find_in_selection() ||
                 bar.preserve_case());
    EXPECT_FALSE(bar.isHidden()) << "hiding the bar is its owner's business";
    EXPECT_FALSE(replacement_edit()->isVisibleTo(&bar));
    EXPECT_TRUE(result_label()->text().isEmpty());
    EXPECT_EQ(bar.objectName(), QStringLiteral("findBar"));
    EXPECT_EQ(bar.property(help::kContextProperty).toStringList(), (QStringList{"20-search/find-replace", ""}));
}

// The typing rule: a needle reaches the history when the user moves on to an
// unrelated one; deleting from the end and typing again records nothing.
TEST_F(FindBarTest, TypingAnUnrelatedNeedleRecordsTheOldOne) {
    type(needle_edit(), QStringLiteral("привет"));
    EXPECT_TRUE(history().needles.isEmpty());
    QTest::keyClick(needle_edit(), Qt::Key_Backspace);
    QTest::keyClick(needle_edit(), Qt::Key_Backspace);
    type(needle_edit(), QStringLiteral("ет"));
    EXPECT_TRUE(history().needles.isEmpty()) << "deleting at the end and retyping is one needle";

    retype(needle_edit(), QStringLiteral("שלום"));
    EXPECT_EQ(history().needles, QList<QString>{QStringLiteral("привет")});
    // The owner setting a needle counts as a change of the field too.
    bar.setNeedle(QStringLiteral("😀 emoji"));
    EXPECT_EQ(history().needles, (QList<QString>{QStringLiteral("שלום"), QStringLiteral("привет")}));
}

TEST_F(FindBarTest, UpAndDownStepThroughTheHistory) {
    QTest::keyClick(needle_edit(), Qt::Key_Up);
    EXPECT_TRUE(needle_edit()->text().isEmpty()) << "an empty history does nothing";

    for (const char* needle : {"oldest", "middle", "newest"}) FindHistory::push(history().needles, needle);
    const auto step = [&](Qt::Key key) {
        QTest::keyClick(needle_edit(), key);
        return needle_edit()->text();
    };
    EXPECT_EQ(step(Qt::Key_Up), "newest");
    EXPECT_EQ(needle_edit()->selectedText(), "newest");
    EXPECT_EQ(step(Qt::Key_Up), "middle");
    EXPECT_EQ(step(Qt::Key_Up), "oldest");
    EXPECT_EQ(step(Qt::Key_Up), "oldest") << "stops at the oldest";
    EXPECT_EQ(step(Qt::Key_Down), "middle");
    EXPECT_EQ(step(Qt::Key_Down), "newest");
    EXPECT_EQ(step(Qt::Key_Down), "") << "past the newest clears the field";
    EXPECT_EQ(step(Qt::Key_Up), "newest");
    EXPECT_EQ(step(Qt::Key_Up), "middle");
    // A change by the user starts again at the newest entry, and stepping
    // itself recorded nothing.
    QTest::keyClick(needle_edit(), Qt::Key_End);
    type(needle_edit(), "!");
    EXPECT_EQ(step(Qt::Key_Up), "newest");
    EXPECT_EQ(history().needles, (QList<QString>{"newest", "middle", "oldest"}));

    // The replacement field steps through the replacements.
    bar.set_replace_visible(true);
    FindHistory::push(history().replacements, "répondre");
    QTest::keyClick(replacement_edit(), Qt::Key_Up);
    EXPECT_EQ(replacement_edit()->text(), "répondre");
    QTest::keyClick(replacement_edit(), Qt::Key_Down);
    EXPECT_EQ(replacement_edit()->text(), "");
    EXPECT_EQ(needle_edit()->text(), "newest");
}

// Enter searches forward from either field and records the needle only;
// Shift+Enter searches backward and records nothing.
TEST_F(FindBarTest, EnterAndShiftEnterInBothFields) {
    bar.set_replace_visible(true);
    needle_edit()->setText(QStringLiteral("needle"));
    replacement_edit()->setText(QStringLiteral("replacement"));
    struct Row {
        bool in_replacement;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int direction;
        bool records;
    };
    const Row rows[] = {
        {false, Qt::Key_Return, Qt::NoModifier, 1, true},
        {false, Qt::Key_Enter, Qt::KeypadModifier, 1, true},
        {true, Qt::Key_Return, Qt::NoModifier, 1, true},
        {false, Qt::Key_Return, Qt::ShiftModifier, -1, false},
        {true, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, -1, false},
        {true, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, -1, false},
    };
    for (const Row& row : rows) {
        history().needles.clear();
        QSignalSpy finds(&bar, &FindBar::findRequested);
        QSignalSpy replaces(&bar, &FindBar::replaceRequested);
        QTest::keyClick(row.in_replacement ? replacement_edit() : needle_edit(), row.key, row.modifiers);
        ASSERT_EQ(finds.size(), 1);
        EXPECT_EQ(finds.at(0).at(0).toInt(), row.direction);
        EXPECT_EQ(history().needles, row.records ? QList<QString>{"needle"} : QList<QString>{});
        EXPECT_TRUE(history().replacements.isEmpty()) << "Enter never records the replacement";
        EXPECT_TRUE(replaces.isEmpty());
    }
}

// Escape commits both texts (the replacement only with the replace row
// shown) before it asks to close; the close button does the same.
TEST_F(FindBarTest, EscapeCommitsThenCloses) {
    QList<QString> needles_when_closed;
    QObject::connect(&bar, &FindBar::closeRequested, &bar, [&] { needles_when_closed = history().needles; });
    QSignalSpy closes(&bar, &FindBar::closeRequested);

    needle_edit()->setText(QStringLiteral("first"));
    replacement_edit()->setText(QStringLiteral("unseen"));
    QTest::keyClick(needle_edit(), Qt::Key_Escape);
    EXPECT_EQ(closes.size(), 1);
    EXPECT_EQ(needles_when_closed, QList<QString>{"first"});
    EXPECT_TRUE(history().replacements.isEmpty()) << "the replace row was hidden";

    bar.set_replace_visible(true);
    replacement_edit()->setText(QStringLiteral("second"));
    QTest::keyClick(replacement_edit(), Qt::Key_Escape);
    EXPECT_EQ(closes.size(), 2);
    EXPECT_EQ(history().replacements, QList<QString>{"second"});

    // Committed: typing on from the needle does not record it a second time.
    type(needle_edit(), " more");
    EXPECT_EQ(history().needles, QList<QString>{"first"});
    tool_tip_button(QStringLiteral("Close (Esc)"))->click();
    EXPECT_EQ(closes.size(), 3);
    EXPECT_EQ(history().needles, (QList<QString>{"first more", "first"}));
}

TEST_F(FindBarTest, EmptyTextsAreNeverRecorded) {
    bar.set_replace_visible(true);
    QTest::keyClick(needle_edit(), Qt::Key_Return);
    push_button(QStringLiteral("Find"))->click();
    push_button(QStringLiteral("Replace"))->click();
    push_button(QStringLiteral("Replace All"))->click();
    QTest::keyClick(replacement_edit(), Qt::Key_Escape);
    type(needle_edit(), "a");
    retype(needle_edit(), "b");  // "a" is recorded, never the empty step in between
    EXPECT_EQ(history().needles, QList<QString>{"a"});
    EXPECT_TRUE(history().replacements.isEmpty());
}

TEST_F(FindBarTest, ReplaceButtonsCarryTheirArgumentsAndRecordBothTexts) {
    bar.set_replace_visible(true);
    toggle("matchCase")->click();
    needle_edit()->setText(QStringLiteral("Straße"));
    replacement_edit()->setText(QStringLiteral("улица"));
    QSignalSpy one(&bar, &FindBar::replaceRequested);
    QSignalSpy all(&bar, &FindBar::replaceAllRequested);
    push_button(QStringLiteral("Replace"))->click();
    toggle("wholeWord")->click();
    push_button(QStringLiteral("Replace All"))->click();
    ASSERT_EQ(one.size(), 1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(one.at(0), (QVariantList{"Straße", "улица", true, false}));
    EXPECT_EQ(all.at(0), (QVariantList{"Straße", "улица", true, true}));
    EXPECT_EQ(history().needles, QList<QString>{"Straße"});
    EXPECT_EQ(history().replacements, QList<QString>{"улица"});
}

TEST_F(FindBarTest, NeedleChangesCarryTheTextAndTwoToggles) {
    QSignalSpy changes(&bar, &FindBar::needleChanged);
    toggle("wholeWord")->click();
    bar.setNeedle(QStringLiteral("日本"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0), (QVariantList{"日本", false, true}));
    EXPECT_EQ(bar.needle(), QStringLiteral("日本"));
}

// Regular expressions and find in selection exclude each other: the one
// switched on last wins, with one optionsChanged.
TEST_F(FindBarTest, RegexAndFindInSelectionExcludeEachOther) {
    QSignalSpy options(&bar, &FindBar::optionsChanged);
    toggle("inSelection")->click();
    EXPECT_EQ(options.size(), 1);
    toggle("regex")->click();
    EXPECT_EQ(options.size(), 2) << "no second signal for the toggle switched off";
    EXPECT_TRUE(bar.use_regex());
    EXPECT_FALSE(bar.find_in_selection());
    EXPECT_FALSE(toggle("inSelection")->isEnabled());

    toggle("regex")->click();
    EXPECT_EQ(options.size(), 3);
    EXPECT_TRUE(toggle("inSelection")->isEnabled());

    // Switched on in the other order (only an owner can, the toggle being
    // disabled), the same rule holds.
    toggle("inSelection")->setChecked(true);
    toggle("regex")->setChecked(true);
    toggle("inSelection")->setChecked(true);
    EXPECT_TRUE(bar.find_in_selection());
    EXPECT_FALSE(bar.use_regex());
    EXPECT_EQ(options.size(), 6);
    toggle("preserveCase")->click();
    EXPECT_EQ(options.size(), 7);
    EXPECT_TRUE(bar.preserve_case());
}

TEST_F(FindBarTest, TheReplaceRowTakesTheHighlightToggleAlong) {
    window.show();
    QLabel* find_label = nullptr;
    for (QLabel* label : bar.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Find:")) find_label = label;
    }
    ASSERT_NE(find_label, nullptr);
    QToolButton* highlight = toggle("highlightAll");
    const auto row_of = [&](QWidget* widget) {
        bar.layout()->activate();
        return widget->mapTo(&bar, QPoint(0, widget->height() / 2)).y() > needle_edit()->parentWidget()->geometry().bottom()
                   ? 2
                   : 1;
    };
    EXPECT_EQ(row_of(highlight), 1);
    EXPECT_FALSE(find_label->isVisible());
    bar.set_replace_visible(true);
    EXPECT_EQ(row_of(highlight), 2);
    EXPECT_TRUE(highlight->isVisible());
    EXPECT_TRUE(find_label->isVisible());
    EXPECT_TRUE(replacement_edit()->isVisible());
    bar.set_replace_visible(false);
    EXPECT_EQ(row_of(highlight), 1);
    EXPECT_FALSE(find_label->isVisible());
    EXPECT_FALSE(replacement_edit()->isVisible());
}

TEST_F(FindBarTest, TheTwoFieldsStartAtOneXAndAreEquallyWide) {
    bar.set_replace_visible(true);
    window.show();
    for (int width : {700, 1000, 1600}) {
        window.resize(width, bar.sizeHint().height());
        window.layout()->activate();
        bar.layout()->activate();
        QList<QFrame*> fields = bar.findChildren<QFrame*>(QStringLiteral("findField"));
        ASSERT_EQ(fields.size(), 2);
        const QRect a(fields[0]->mapTo(&bar, QPoint(0, 0)), fields[0]->size());
        const QRect b(fields[1]->mapTo(&bar, QPoint(0, 0)), fields[1]->size());
        EXPECT_NE(a.y(), b.y());
        EXPECT_EQ(a.x(), b.x()) << "width " << width;
        EXPECT_EQ(a.width(), b.width()) << "width " << width;
    }
}

TEST_F(FindBarTest, PdfModeHidesReplacingAndTheTextOnlyToggles) {
    window.show();
    bar.set_replace_visible(true);
    bar.set_pdf_mode(true);
    EXPECT_FALSE(replacement_edit()->isVisible());
    for (const char* role : {"regex", "inSelection", "highlightAll"}) EXPECT_FALSE(toggle(role)->isVisible()) << role;
    for (const char* role : {"matchCase", "wholeWord", "wrap"}) EXPECT_TRUE(toggle(role)->isVisible()) << role;
    bar.set_pdf_mode(false);
    for (const char* role : {"regex", "inSelection", "highlightAll"}) EXPECT_TRUE(toggle(role)->isVisible()) << role;
    EXPECT_FALSE(replacement_edit()->isVisible()) << "leaving PDF mode does not bring the replace row back";
}

TEST_F(FindBarTest, DisablingSearchLeavesTheReplaceControlsAlone) {
    bar.set_replace_visible(true);
    bar.set_search_enabled(false);
    for (const char* role : {"regex", "matchCase", "wholeWord", "wrap", "inSelection", "highlightAll", "preserveCase"}) {
        EXPECT_FALSE(toggle(role)->isEnabled()) << role;
    }
    EXPECT_FALSE(needle_edit()->isEnabled());
    EXPECT_FALSE(push_button(QStringLiteral("Find"))->isEnabled());
    for (QToolButton* chevron : chevrons()) EXPECT_FALSE(chevron->isEnabled());
    EXPECT_FALSE(tool_tip_button(QStringLiteral("Previous match (Shift+Enter, Shift+F3)"))->isEnabled());
    EXPECT_FALSE(tool_tip_button(QStringLiteral("Next match (Enter, F3)"))->isEnabled());
    EXPECT_TRUE(replacement_edit()->isEnabled());
    EXPECT_TRUE(push_button(QStringLiteral("Replace"))->isEnabled());
    EXPECT_TRUE(push_button(QStringLiteral("Replace All"))->isEnabled());
    EXPECT_TRUE(tool_tip_button(QStringLiteral("Close (Esc)"))->isEnabled());

    // Enabled again with regular expressions on, find in selection stays off limits.
    toggle("regex")->setChecked(true);
    bar.set_search_enabled(true);
    EXPECT_TRUE(toggle("regex")->isEnabled());
    EXPECT_TRUE(needle_edit()->isEnabled());
    EXPECT_FALSE(toggle("inSelection")->isEnabled());
}

// An error keeps its warning colour through a theme change until the next
// setStatus.
TEST_F(FindBarTest, TheErrorColourSurvivesAThemeChangeUntilSetStatus) {
    window.show();
    ThemeManager& manager = ThemeManager::instance();
    bar.setErrorStatus(QStringLiteral("invalid pattern: missing )"));
    const QString warn_style = QStringLiteral("color:%1;").arg(manager.tokens().warn.name());
    EXPECT_EQ(result_label()->styleSheet(), warn_style);
    const QString sheet_before = bar.styleSheet();

    manager.setScheme(manager.schemeId() == "dark" ? "light" : "dark");
    ASSERT_NE(bar.styleSheet(), sheet_before) << "the theme change reached the bar";
    EXPECT_EQ(result_label()->styleSheet(), warn_style);
    EXPECT_EQ(result_label()->text(), QStringLiteral("invalid pattern: missing )"));

    bar.setStatus(QStringLiteral("3 of 12"));
    EXPECT_EQ(result_label()->styleSheet(), QStringLiteral("color:%1;").arg(manager.tokens().textDim.name()));
    manager.setScheme(manager.schemeId() == "dark" ? "light" : "dark");
    EXPECT_EQ(result_label()->styleSheet(), QStringLiteral("color:%1;").arg(manager.tokens().textDim.name()));
}

TEST_F(FindBarTest, ChevronsFocusTheirFieldOrOfferTheHistory) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bar.set_replace_visible(true);
    QList<QToolButton*> both = chevrons();
    ASSERT_EQ(both.size(), 2);
    std::sort(both.begin(), both.end(), [](QWidget* a, QWidget* b) { return a->y() + a->parentWidget()->y() < b->y() + b->parentWidget()->y(); });
    QToolButton* needle_chevron = both[0]->toolTip() == QStringLiteral("Recent searches") ? both[0] : both[1];
    QToolButton* replacement_chevron = needle_chevron == both[0] ? both[1] : both[0];

    replacement_chevron->click();
    EXPECT_EQ(window.focusWidget(), replacement_edit()) << "an empty history only focuses the field";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    for (const char* needle : {"older & wiser", "newer"}) FindHistory::push(history().needles, needle);
    QStringList offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) offered.append(action->text());
        menu->setActiveAction(menu->actions().last());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    needle_chevron->click();
    EXPECT_EQ(offered, (QStringList{"newer", "older && wiser"}));
    EXPECT_EQ(needle_edit()->text(), QStringLiteral("older & wiser"));
    EXPECT_EQ(needle_edit()->selectedText(), QStringLiteral("older & wiser"));
    // Whether the offscreen window is active again after the popup is the
    // platform's business; the field is the window's focus either way.
    EXPECT_EQ(window.focusWidget(), needle_edit());
}

// The style sheet is filled in one pass: a value that looks like a
// placeholder stays as it is.
TEST(FindBarStyle, FillsTheTemplateFromTheTokens) {
    ThemeTokens tokens;
    tokens.chrome2 = QColor("#101112");
    tokens.borderStrong = QColor(1, 2, 3, 128);
    tokens.border = QColor(4, 5, 6);
    tokens.textDim = QColor("#aabbcc");
    tokens.mono = QStringLiteral("Mono %2, monospace");
    tokens.accent = QColor("#00ff00");
    tokens.accentDim = QColor(0, 255, 0, 51);
    tokens.bg = QColor("#202122");
    tokens.text = QColor("#eeeeee");
    tokens.elevated = QColor("#303132");
    const QString sheet = find_bar_stylesheet(tokens);
    for (const char* part : {
             "QWidget#findBar { background:#101112; border-top:1px solid rgba(1,2,3,0.502); }",
             "QToolButton#findToggle { border:1px solid rgba(4,5,6,1.000); border-radius:4px; background:transparent; "
             "color:#aabbcc; font-family:Mono %2, monospace; font-weight:600; font-size:12px; }",
             "QToolButton#findToggle:checked { border-color:#00ff00; background:rgba(0,255,0,0.200); color:#00ff00; }",
             "QFrame#findField { background:#202122;",
             "QPushButton#barBtn { border:1px solid rgba(1,2,3,0.502); border-radius:4px; background:#303132; "
             "color:#eeeeee; padding:0 14px; min-width:78px; }",
         }) {
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(part))) << part << "\n" << sheet.toStdString();
    }
}

// The status is shown whole, however long (a translation), in a window of
// the narrowest supported width, and both rows' ends stay aligned.
TEST_F(FindBarTest, StatusIsNeverCut) {
    window.resize(800, 90);
    window.show();
    bar.set_replace_visible(true);
    const QString texts[] = {
        QStringLiteral("No nearby match"),
        QStringLiteral("Нет совпадений поблизости"),
        QStringLiteral("Ninguna coincidencia cercana"),
        QStringLiteral("12 345 678 of 98 765 432"),
        QStringLiteral("لا يوجد تطابق قريب"),
        QStringLiteral("附近没有匹配项"),
        QString(),
    };
    for (const QString& text : texts) {
        bar.setStatus(text);
        QLabel* label = result_label();
        QTRY_VERIFY_WITH_TIMEOUT(label->width() >= label->fontMetrics().horizontalAdvance(text), 10000);
        const QWidget* first_area = label->parentWidget();
        const QWidget* second_area = push_button(QStringLiteral("Replace All"))->parentWidget();
        EXPECT_EQ(first_area->width(), second_area->width()) << text.toStdString();
        EXPECT_GE(first_area->width(), 318) << text.toStdString();
    }
    bar.setErrorStatus(QStringLiteral("invalid pattern: missing ) at the end of a rather long expression"));
    QTRY_VERIFY_WITH_TIMEOUT(
        result_label()->width() >= result_label()->fontMetrics().horizontalAdvance(result_label()->text()), 10000);
}

}  // namespace
}  // namespace zun_app
