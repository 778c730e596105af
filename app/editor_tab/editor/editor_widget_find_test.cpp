// The editor tab's find and replace and its word occurrences, driven through
// the tab and its find bar as the window drives them.
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QtTest>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/search/search_engine.h"
#include "naive_text_search.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using editor::Range;
using zun_app::EditorWidget;
using Ranges = std::vector<Range>;

constexpr uint64_t kLargeBytes = uint64_t{5} << 20;

// `n` copies of `unit`.
std::string repeated(const std::string& unit, size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// A LargeText text: `head`, then filler lines up to kLargeBytes, then `tail`.
std::string large_text(const std::string& head, const std::string& tail) {
    std::string text = head;
    const std::string filler = "filler line of plain text, Привет, 漢字 🙂\n";
    while (text.size() + filler.size() + tail.size() < kLargeBytes) text += filler;
    return text + tail;
}

class EditorFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        tab = std::make_unique<EditorWidget>(plugins, nullptr);
        tab->view()->set_font_override(zun_test::view_test_font());
        tab->resize(900, 600);
        tab->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    zun_app::FindBar& bar() { return *tab->find_bar(); }
    zun_app::TextView& view() { return *tab->view(); }
    editor::Document& doc() { return *tab->document(); }
    std::string text() { return doc().table.substr(0, doc().table.size()); }

    void set_text(const std::string& bytes) {
        doc().replace_all(bytes);
        view().set_primary_range(0, 0);
        QCoreApplication::processEvents();
    }
    QToolButton* toggle(const char* role) {
        for (QToolButton* b : bar().findChildren<QToolButton*>()) {
            if (b->property("role").toString() == QLatin1String(role)) return b;
        }
        ADD_FAILURE() << "no toggle " << role;
        return nullptr;
    }
    void set_toggle(const char* role, bool on) { toggle(role)->setChecked(on); }
    QString label() { return bar().findChild<QLabel*>(QStringLiteral("findCount"))->text(); }
    QString label_style() { return bar().findChild<QLabel*>(QStringLiteral("findCount"))->styleSheet(); }
    void select(uint64_t anchor, uint64_t head) { view().set_primary_range(anchor, head); }
    Range selection() {
        const zun_app::Caret& c = view().carets().primary();
        return {std::min(c.anchor, c.head), std::max(c.anchor, c.head)};
    }
    // Opens the bar on `needle` and searches at once.
    void find(const QString& needle) {
        tab->show_find_bar();
        bar().setNeedle(needle);
        tab->perform_search(false);
    }

    zun_test::TempSettingsProfile profile;
    editor::PluginManager plugins;
    std::unique_ptr<EditorWidget> tab;
};

// Scope and label --------------------------------------------------------------------------

struct ScopeRow {
    const char* name;
    std::string text;
    const char* needle;
    bool large;
    std::vector<const char*> toggles;  // switched on before the search
    std::optional<Range> selection;    // captured for find in selection
    uint64_t caret;
    size_t listed;
    bool complete;
    bool capped;
    QString label;
};

TEST_F(EditorFindTest, ScopeAndLabelFollowModeOptionsAndSelection) {
    const std::string cats = "cat Cat concat CAT cat";
    const std::string lines_then_needle = repeated("line\n", 200000) + "needle\n";
    const std::string tokens = repeated("ab ", 120000);
    const std::vector<ScopeRow> rows = {
        {"any case", cats, "cat", false, {}, {}, 0, 5, true, false, "1 of 5"},
        {"match case", cats, "cat", false, {"matchCase"}, {}, 0, 3, true, false, "1 of 3"},
        {"whole word", cats, "cat", false, {"wholeWord"}, {}, 0, 4, true, false, "1 of 4"},
        {"caret inside the third match", cats, "cat", false, {}, {}, 12, 5, true, false, "3 of 5"},
        {"caret after the last match", cats + " x", "cat", false, {}, {}, 24, 5, true, false, "5 of 5"},
        {"no match", cats, "dog", false, {}, {}, 0, 0, true, false, "No results"},
        {"regex", cats, "c[a-z]t", false, {"matchCase", "regex"}, {}, 0, 3, true, false, "1 of 3"},
        {"non-ASCII", "Привет мир, привет!", "привет", false, {}, {}, 0, 2, true, false, "1 of 2"},
        {"capped literal", tokens, "ab", false, {}, {}, 0, 100000, true, true, "1 of 100,000+"},
        {"capped regex on one line", tokens, "a.", false, {"regex"}, {}, 0, 100000, true, true, "1 of 100,000+"},
        // A regular expression stops on its matches, not its lines.
        {"regex past 100,000 lines", lines_then_needle, "ne+dle", false, {"regex"}, {}, 0, 1, true, false, "1 of 1"},
        {"in selection", "one one one one one", "one", false, {"inSelection"}, Range{4, 11}, 0, 2, true, false,
         "1 of 2"},
        {"large: near the view", large_text("cat cat\n", "cat\n"), "cat", true, {}, {}, 0, 2, false, false,
         "2 in view"},
        {"large: nothing near the view", large_text("", "cat\n"), "cat", true, {}, {}, 0, 0, false, false,
         "No matches in view"},
        {"large: regex near the view", large_text("cat cot\n", "cut\n"), "c.t", true, {"regex"}, {}, 0, 2, false,
         false, "2 in view"},
        // Lines scanned around the view are listed, but only what is on
        // screen is counted.
        {"large: matches just below the view", large_text("cat\n" + repeated("ж\n", 150) + "cat cat\n", ""), "cat",
         true, {}, {}, 0, 3, false, false, "1 in view"},
        {"large: a match past the right edge", large_text("cat " + repeated("漢", 3000) + " cat\n", ""), "cat", true,
         {}, {}, 0, 2, false, false, "1 in view"},
        {"large: selection inside the view", large_text("cat cat cat\n", ""), "cat", true, {"inSelection"},
         Range{2, 11}, 0, 2, true, false, "1 of 2"},
    };
    for (const ScopeRow& row : rows) {
        SCOPED_TRACE(row.name);
        tab->hide_find_bar();
        for (const char* role : {"matchCase", "wholeWord", "regex", "inSelection"}) set_toggle(role, false);
        set_text(row.text);
        ASSERT_EQ(doc().mode == editor::DocumentMode::LargeText, row.large);
        tab->show_find_bar();
        if (row.selection) select(row.selection->start, row.selection->end);
        for (const char* role : row.toggles) set_toggle(role, true);
        view().set_primary_range(row.caret, row.caret);
        bar().setNeedle(QString::fromUtf8(row.needle));
        tab->perform_search(false);
        EXPECT_EQ(tab->search_matches().size(), row.listed);
        EXPECT_EQ(tab->search_complete(), row.complete);
        EXPECT_EQ(tab->search_capped(), row.capped);
        EXPECT_EQ(label(), row.label);
        EXPECT_EQ(tab->insel_range().has_value(), row.selection.has_value());
        // Highlight all hands the view the whole list.
        EXPECT_EQ(zun_app::TextViewProbe(view()).decorations().search_matches().size(), row.listed);
    }
    // The highlights of a listed match when highlight all is off: the current one alone.
    set_toggle("highlightAll", false);
    tab->perform_search(false);
    EXPECT_EQ(zun_app::TextViewProbe(view()).decorations().search_matches().size(), 1u);
}

TEST_F(EditorFindTest, OpeningTakesASingleLineSelectionAndAnInvalidPatternShowsTheEnginesError) {
    set_text("first Ёлка line\nsecond line\n");
    select(6, 14);
    tab->show_find_bar();
    EXPECT_EQ(bar().needle(), QStringLiteral("Ёлка"));
    EXPECT_EQ(label(), QStringLiteral("1 of 1"));
    tab->hide_find_bar();
    bar().setNeedle(QString());
    select(0, 20);  // two lines: not taken
    tab->show_find_bar();
    EXPECT_TRUE(bar().needle().isEmpty());
    tab->hide_find_bar();
    bar().setNeedle(QStringLiteral("line"));
    select(6, 14);  // a needle in the bar stays
    tab->show_find_bar();
    EXPECT_EQ(bar().needle(), QStringLiteral("line"));

    set_toggle("regex", true);
    bar().setNeedle(QStringLiteral("("));
    tab->perform_search(false);
    EXPECT_TRUE(tab->search_matches().empty());
    EXPECT_TRUE(zun_app::TextViewProbe(view()).decorations().search_matches().empty());
    EXPECT_EQ(label().toStdString(), *editor::SearchEngine::regex_error("(", {false, false, true}));
    EXPECT_EQ(label_style(),
              QStringLiteral("color:%1;").arg(zun_app::ThemeManager::instance().tokens().warn.name()));

    bar().setNeedle(QString());
    tab->perform_search(false);
    EXPECT_TRUE(label().isEmpty());

    tab->hide_find_bar();
    EXPECT_TRUE(bar().isHidden());
    EXPECT_TRUE(tab->search_matches().empty());
}

// Stepping -------------------------------------------------------------------------------------

TEST_F(EditorFindTest, SteppingWrapsOrStopsAndStartsFromTheCaret) {
    set_text("one two one two one");  // matches at 0, 8 and 16
    find(QStringLiteral("one"));
    const auto step = [&](int direction) {
        if (direction > 0) {
            tab->find_next();
        } else {
            tab->find_prev();
        }
        return selection();
    };
    EXPECT_EQ(step(1), (Range{8, 11}));
    EXPECT_EQ(label(), QStringLiteral("2 of 3"));
    EXPECT_EQ(step(1), (Range{16, 19}));
    EXPECT_EQ(step(1), (Range{0, 3})) << "wraps to the first";
    EXPECT_EQ(step(-1), (Range{16, 19})) << "wraps to the last";

    set_toggle("wrap", false);
    EXPECT_EQ(step(1), (Range{16, 19})) << "stays at the last";
    EXPECT_EQ(label(), QStringLiteral("3 of 3"));

    // A caret inside a match makes it current; stepping back reaches the one before.
    view().set_primary_range(9, 9);
    tab->perform_search(false);
    EXPECT_EQ(label(), QStringLiteral("2 of 3"));
    EXPECT_EQ(step(-1), (Range{0, 3}));
    EXPECT_EQ(step(-1), (Range{0, 3})) << "no wrap backward either";

    // A pending refresh is flushed first: the new needle is stepped at once.
    bar().setNeedle(QStringLiteral("two"));
    view().set_primary_range(0, 0);
    EXPECT_EQ(step(1), (Range{4, 7}));
    EXPECT_EQ(label(), QStringLiteral("1 of 2"));

    // With the bar closed the commands open it and do not step.
    tab->hide_find_bar();
    tab->find_next();
    EXPECT_FALSE(bar().isHidden());
    EXPECT_EQ(selection(), (Range{4, 7}));
}

TEST_F(EditorFindTest, LargeDocumentsStepThroughWindowsWithinTheBudget) {
    // Matches at the very start and more than the budget beyond the caret.
    const std::string gap =
        repeated(std::string(63, 'x') + "\n", static_cast<size_t>((EditorWidget::kScanBudgetBytes >> 6) + 32768));
    set_text("cat\n" + gap + "\ncat near the end\n" + repeated("tail line\n", 1000));
    ASSERT_EQ(doc().mode, editor::DocumentMode::LargeText);
    const uint64_t second = 4 + gap.size() + 1;
    for (const bool regex : {false, true}) {
        SCOPED_TRACE(regex ? "regex" : "literal");
        set_toggle("regex", regex);
        find(regex ? QStringLiteral("c.t") : QStringLiteral("cat"));
        view().set_primary_range(0, 0);
        tab->find_next();
        EXPECT_EQ(selection(), (Range{0, 3}));
        tab->find_next();  // the next one lies beyond the budget: wraps to the first again
        EXPECT_EQ(selection(), (Range{0, 3}));
        set_toggle("wrap", false);
        tab->find_next();
        EXPECT_EQ(selection(), (Range{0, 3}));
        EXPECT_EQ(label(), QStringLiteral("No nearby match"));
        view().set_primary_range(second - 100, second - 100);
        tab->find_next();
        EXPECT_EQ(selection(), (Range{second, second + 3}));
        tab->find_prev();  // the first lies beyond the budget backward
        EXPECT_EQ(selection(), (Range{second, second + 3}));
        EXPECT_EQ(label(), QStringLiteral("No nearby match"));
        set_toggle("wrap", true);
        view().set_primary_range(doc().table.size(), doc().table.size());
        tab->find_prev();
        EXPECT_EQ(selection(), (Range{second, second + 3}));
    }
}

// The windowed search looks at exactly the budget's bytes from the caret.
TEST_F(EditorFindTest, TheWindowedSearchStopsAtItsBudget) {
    const uint64_t budget = EditorWidget::kScanBudgetBytes;
    set_toggle("wrap", false);
    for (const uint64_t at : {budget - 1, budget}) {
        SCOPED_TRACE(at);
        std::string bytes = repeated(std::string(63, 'x') + "\n", static_cast<size_t>(budget / 64 + 64));
        bytes.replace(static_cast<size_t>(at), 3, "cat");
        set_text(bytes);
        ASSERT_EQ(doc().mode, editor::DocumentMode::LargeText);
        find(QStringLiteral("cat"));
        tab->find_next();
        if (at < budget) {
            EXPECT_EQ(selection(), (Range{at, at + 3}));
        } else {
            EXPECT_EQ(selection(), (Range{0, 0}));
            EXPECT_EQ(label(), QStringLiteral("No nearby match"));
        }
    }
}

// Replacing -------------------------------------------------------------------------------------

TEST_F(EditorFindTest, ReplaceSelectsFirstThenReplacesAsOneUndoStep) {
    set_text("cat Cat CAT");
    tab->show_replace_bar();
    bar().setNeedle(QStringLiteral("cat"));
    tab->perform_search(false);
    const auto replace = [&] { emit bar().replaceRequested(bar().needle(), QStringLiteral("dog"), false, false); };
    replace();
    EXPECT_EQ(selection(), (Range{0, 3}));
    EXPECT_EQ(text(), "cat Cat CAT") << "the first press only selects";
    replace();
    EXPECT_EQ(text(), "dog Cat CAT");
    tab->undo();
    EXPECT_EQ(text(), "cat Cat CAT");

    // Replace All with preserve case: each match its own case, one undo.
    set_toggle("preserveCase", true);
    tab->perform_search(false);
    emit bar().replaceAllRequested(bar().needle(), QStringLiteral("dog"), false, false);
    EXPECT_EQ(text(), "dog Dog DOG");
    tab->undo();
    EXPECT_EQ(text(), "cat Cat CAT");

    // Read-only: the first press still selects, nothing is replaced.
    tab->set_read_only(true);
    view().set_primary_range(0, 0);
    tab->perform_search(false);
    replace();
    replace();
    emit bar().replaceAllRequested(bar().needle(), QStringLiteral("dog"), false, false);
    EXPECT_EQ(selection(), (Range{0, 3}));
    EXPECT_EQ(text(), "cat Cat CAT");
}

TEST_F(EditorFindTest, ReplaceAllCoversTheWholeScopeOfANormalDocumentAndSaysWhenItCannot) {
    // More matches than the cap: every one is replaced, as one undo step.
    const std::string tokens = repeated("ab ", 120000);
    set_text(tokens);
    find(QStringLiteral("ab"));
    ASSERT_TRUE(tab->search_capped());
    emit bar().replaceAllRequested(bar().needle(), QStringLiteral("x"), false, false);
    EXPECT_EQ(text(), repeated("x ", 120000));
    tab->undo();
    EXPECT_EQ(text(), tokens);

    // A large document replaces the listed matches near the view and says
    // so; overlapping listed matches are replaced once.
    set_text(large_text("aaa\n", "aaa\n"));
    QSignalSpy status(tab.get(), &EditorWidget::statusMessage);
    find(QStringLiteral("aa"));
    ASSERT_EQ(tab->search_matches(), (Ranges{{0, 2}, {1, 3}}));
    emit bar().replaceAllRequested(bar().needle(), QStringLiteral("b"), false, false);
    EXPECT_EQ(doc().table.substr(0, 4), "ba\n" + std::string(1, 'f'));
    EXPECT_EQ(doc().table.substr(doc().table.size() - 4, 4), "aaa\n") << "the end is far from the view";
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("Replaced 1 matches near the view; more may remain."));
}

TEST_F(EditorFindTest, FindInSelectionFollowsEdits) {
    set_text("alpha beta gamma beta delta");
    tab->show_find_bar();
    select(6, 21);  // "beta gamma beta"
    set_toggle("inSelection", true);
    ASSERT_EQ(tab->insel_range(), (Range{6, 21}));
    bar().setNeedle(QStringLiteral("beta"));
    tab->perform_search(false);
    EXPECT_EQ(tab->search_matches(), (Ranges{{6, 10}, {17, 21}}));

    struct EditRow {
        const char* name;
        bool insert;
        uint64_t at;
        std::string bytes;  // inserted, or erased (its length)
        std::optional<Range> after;
    };
    const EditRow rows[] = {
        {"typing inside extends it", true, 8, "ß", Range{6, 23}},
        {"typing at its start shifts it", true, 6, "x", Range{7, 24}},
        {"typing at its end lands inside", true, 24, "y", Range{7, 25}},
        {"typing before it shifts it", true, 0, "🙂", Range{11, 29}},
        {"erasing across its start cuts it", false, 9, "xxxx", Range{9, 25}},
        {"erasing after it leaves it", false, 26, "x", Range{9, 25}},
        {"erasing all of it clears it", false, 5, repeated("x", 21), std::nullopt},
    };
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.insert) {
            doc().insert(row.at, row.bytes, 0);
        } else {
            doc().erase(row.at, row.bytes.size(), 0);
        }
        EXPECT_EQ(tab->insel_range(), row.after);
    }
    // Without the range the whole document is searched again.
    tab->perform_search(false);
    EXPECT_EQ(tab->search_matches(), naive::find_all("beta", text(), {}));
    EXPECT_TRUE(tab->search_complete());
}

// Over random Normal documents the list and Replace All agree with a naive search.
TEST_F(EditorFindTest, ListedMatchesAndReplaceAllAgreeWithANaiveReference) {
    static const char* const kPieces[] = {"a", "A", "b", "B", " ", "_", ".", "1", "\n", "é", "É", "ж", "Ж", "€", "🙂"};
    std::mt19937 rng(2611);
    const auto random_of = [&](size_t pieces) {
        std::string out;
        for (size_t i = 0; i < pieces; ++i) out += kPieces[rng() % std::size(kPieces)];
        return out;
    };
    set_toggle("highlightAll", true);
    for (int round = 0; round < 60; ++round) {
        const std::string original = random_of(50 + rng() % 400);
        std::string pattern = random_of(1 + rng() % 3);
        if (pattern.find('\n') != std::string::npos) pattern = "a";
        const editor::SearchOptions options{(rng() & 1) != 0, (rng() & 2) != 0, false};
        set_text(original);
        set_toggle("matchCase", options.case_sensitive);
        set_toggle("wholeWord", options.whole_word);
        find(QString::fromStdString(pattern));
        const Ranges expected = naive::find_all(pattern, original, options);
        ASSERT_EQ(tab->search_matches(), expected) << "'" << pattern << "' in '" << original << "'";

        emit bar().replaceAllRequested(bar().needle(), QStringLiteral("<é>"), false, false);
        std::string replaced;
        size_t at = 0;
        for (const Range& r : expected) {
            replaced.append(original, at, r.start - at).append("<é>");
            at = r.end;
        }
        replaced.append(original, at, std::string::npos);
        ASSERT_EQ(text(), replaced) << "'" << pattern << "' in '" << original << "'";
        if (!expected.empty()) {
            tab->undo();
            ASSERT_EQ(text(), original);
        }
    }
}

// Word occurrences ------------------------------------------------------------------------------

TEST_F(EditorFindTest, WordOccurrencesAreWholeCaseSensitiveWordsOfTheCaret) {
    set_text("café Café cafés café\nid_1 id_1x id_1\nsolo");
    const auto marks_at = [&](uint64_t anchor, uint64_t head) {
        view().set_primary_range(anchor, head);
        tab->recompute_word_occurrences();
        return zun_app::TextViewProbe(view()).decorations().word_occurrences();
    };
    EXPECT_EQ(marks_at(1, 1), (Ranges{{0, 5}, {19, 24}})) << "bytes from 0x80 belong to the word";
    EXPECT_EQ(marks_at(4, 4), (Ranges{{0, 5}, {19, 24}})) << "inside a two-byte letter";
    EXPECT_EQ(marks_at(27, 27), (Ranges{{25, 29}, {36, 40}}));
    EXPECT_TRUE(marks_at(25, 29).empty()) << "a selection clears the marks";
    EXPECT_TRUE(marks_at(5, 5).empty()) << "a space is no word";
    EXPECT_TRUE(marks_at(24, 24).empty()) << "the end of a line is no word";

    const auto jump = [&](uint64_t caret, bool forward) {
        view().set_primary_range(caret, caret);
        if (forward) {
            tab->next_word_occurrence();
        } else {
            tab->prev_word_occurrence();
        }
        return selection();
    };
    EXPECT_EQ(jump(1, true), (Range{19, 19}));
    EXPECT_EQ(jump(20, true), (Range{0, 0})) << "wraps to the first";
    EXPECT_EQ(jump(1, false), (Range{19, 19})) << "wraps to the last";
    EXPECT_EQ(jump(37, false), (Range{25, 25}));
    EXPECT_EQ(jump(42, true), (Range{42, 42})) << "a word found once: the caret stays";
    EXPECT_EQ(jump(42, false), (Range{42, 42}));
    EXPECT_EQ(jump(5, true), (Range{19, 19})) << "just after a word: that word";
}

// F8 and Shift+F8 take the word the caret touches on either side.
TEST_F(EditorFindTest, WordJumpsTakeTheWordBeforeTheCaret) {
    // "שלום" is 8 bytes; two spaces; "abc"; "שלום" again; a line break; "abc".
    set_text("שלום  abc שלום\r\nabc");
    const std::string t = text();
    const uint64_t last_abc = t.rfind("abc");
    const uint64_t end = t.size();
    ASSERT_EQ(t.substr(14, 8), "שלום");
    struct Case {
        uint64_t caret;
        bool forward;
        uint64_t lands;
        const char* why;
    };
    const Case cases[] = {
        {8, true, 14, "just after a right-to-left word"},
        {9, true, 9, "between two spaces no word is touched"},
        {22, true, 0, "at the line break: the line's last word, wrapping"},
        {13, true, last_abc, "after a word, across the line break"},
        {end, true, 10, "at the end of the text"},
        {last_abc, false, 10, "at the start of a word"},
        {end, false, 10, "backwards from after the last word"},
    };
    for (const Case& c : cases) {
        view().set_primary_range(c.caret, c.caret);
        if (c.forward) {
            tab->next_word_occurrence();
        } else {
            tab->prev_word_occurrence();
        }
        EXPECT_EQ(selection(), (Range{c.lands, c.lands})) << c.why;
    }
}

// The jumps keep the windowed search's budget in each direction they try.
TEST_F(EditorFindTest, WordJumpsGiveUpAfterTheBudget) {
    const std::string gap =
        repeated(std::string(63, 'x') + "\n", static_cast<size_t>((EditorWidget::kScanBudgetBytes >> 6) + 16384));
    set_text("solo word\n" + gap + "word\n");
    ASSERT_EQ(doc().mode, editor::DocumentMode::LargeText);
    const uint64_t far = 10 + gap.size();
    view().set_primary_range(6, 6);
    tab->next_word_occurrence();  // the other one is beyond the budget ahead; nothing before it
    EXPECT_EQ(selection(), (Range{6, 6}));
    tab->prev_word_occurrence();  // wraps to the end, where it lies close
    EXPECT_EQ(selection(), (Range{far, far}));
    tab->prev_word_occurrence();  // back to the first is beyond the budget again; wrapping finds itself only
    EXPECT_EQ(selection(), (Range{far, far}));
}

// A tab out of sight when the caret's pause ends (a restored tab the next
// one replaced) marks the word once it is shown again.
TEST_F(EditorFindTest, WordOccurrencesOfAHiddenTabComeWhenItIsShown) {
    set_text("слово 🙂 word\r\nword слово\r\n");
    tab->hide();
    view().set_primary_range(1, 1);
    const auto pause_pending = [&] {
        for (const QTimer* timer : tab->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
            if (timer->isSingleShot() && timer->interval() == EditorWidget::kWordHighlightMs && timer->isActive())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(pause_pending()) << "the caret's move starts the pause";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pause_pending(); }, 20000));
    const auto marks = [&] { return zun_app::TextViewProbe(view()).decorations().word_occurrences(); };
    EXPECT_TRUE(marks().empty()) << "nothing laid out unseen";
    tab->show();
    const Ranges both{{0, 10}, {26, 36}};  // the text holds LF; CR LF is the document's line ending
    EXPECT_TRUE(QTest::qWaitFor([&] { return marks() == both; }, 20000));
}

TEST_F(EditorFindTest, WordOccurrencesAroundAnOffScreenCaretComeInOrder) {
    std::string text_of_lines;
    for (int i = 0; i < 3000; ++i) text_of_lines += "word " + std::to_string(i) + "\n";
    set_text(text_of_lines);
    const uint64_t far = doc().table.offset_of_line(2500);
    view().set_primary_range(far, far);  // the view stays at the top
    tab->recompute_word_occurrences();
    const Ranges& marks = zun_app::TextViewProbe(view()).decorations().word_occurrences();
    ASSERT_FALSE(marks.empty());
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end(),
                               [](const Range& a, const Range& b) { return a.start < b.start; }));
    const auto line_of = [&](const Range& r) { return doc().table.line_at(r.start); };
    EXPECT_EQ(line_of(marks.front()), 0u);
    EXPECT_EQ(line_of(marks.back()), 2700u);
    const bool has_caret_word = std::any_of(marks.begin(), marks.end(), [&](const Range& r) { return r.start == far; });
    EXPECT_TRUE(has_caret_word);
    const bool skips_the_middle =
        std::none_of(marks.begin(), marks.end(), [&](const Range& r) { return line_of(r) == 1500; });
    EXPECT_TRUE(skips_the_middle);
}

}  // namespace
