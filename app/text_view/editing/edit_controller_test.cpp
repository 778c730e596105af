#include "app/text_view/editing/edit_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/caret_steps.h"
#include "editor/document/document.h"
#include "qt_printers.h"
#include "scratch_dir.h"

namespace zun_app {
namespace {

using editor::Document;
using editor::EolKind;
using editor::Range;

struct Span {
    uint64_t anchor;
    uint64_t head;
};

class EditControllerTest : public ::testing::Test {
protected:
    EditControllerTest() : controller(&doc, &carets) {}

    void load(std::string text) { doc.replace_all(std::move(text)); }
    // The bytes as they are, as a mapped file holds them.
    void load_raw(std::string text, EolKind eol) {
        doc.replace_all("");
        doc.table = editor::PieceTable(std::move(text));
        doc.keep_bytes = true;
        doc.eol = eol;
    }
    void put(std::vector<Span> spans) {
        carets.items.clear();
        for (const Span& s : spans) carets.items.push_back(Caret::spanning(s.anchor, s.head));
    }
    void at(uint64_t offset) { put({{offset, offset}}); }
    std::string text() const { return doc.table.substr(0, doc.table.size()); }
    std::vector<std::pair<uint64_t, uint64_t>> spans() const {
        std::vector<std::pair<uint64_t, uint64_t>> out;
        for (const Caret& c : carets.items) out.emplace_back(c.anchor, c.head);
        return out;
    }
    void type_keys(const std::string& keys) {
        for (char k : keys) controller.type_text(QString(QChar(k)));
    }
    // Undoes everything, collecting the text after each step.
    std::vector<std::string> undo_all() {
        std::vector<std::string> texts;
        while (doc.can_undo()) {
            controller.undo();
            texts.push_back(text());
        }
        return texts;
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }
    static void set_clipboard(const QString& text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); }

    Document doc;
    CaretSet carets;
    EditController controller;
};

TEST_F(EditControllerTest, UndoGroupsFollowTheCommandKinds) {
    type_keys("ab cd");
    EXPECT_EQ(text(), "ab cd");
    EXPECT_EQ(undo_all(), (std::vector<std::string>{"ab ", "ab", ""}));

    load("abcdef");
    at(4);
    controller.backspace();
    controller.backspace();
    controller.delete_forward();
    EXPECT_EQ(text(), "abf");
    EXPECT_EQ(undo_all(), (std::vector<std::string>{"abef", "abcdef"}));

    load("one two");
    at(7);
    controller.delete_word_backward();
    controller.backspace();
    EXPECT_EQ(text(), "one");
    EXPECT_EQ(undo_all(), (std::vector<std::string>{"one two"}));

    // A caret move the view reports ends the typing run.
    load("");
    at(0);
    type_keys("ab");
    controller.on_caret_moved_externally();
    type_keys("cd");
    EXPECT_EQ(undo_all(), (std::vector<std::string>{"ab", ""}));
}

TEST_F(EditControllerTest, BracketsPairSkipAndWrap) {
    struct Case {
        const char* name;
        std::string text;
        Span caret;
        QString typed;
        std::string expected;
        std::pair<uint64_t, uint64_t> expected_caret;
    };
    const std::vector<Case> cases = {
        {"opener pairs", "", {0, 0}, "(", "()", {1, 1}},
        {"closer steps over", "()", {1, 1}, ")", "()", {2, 2}},
        {"selection is wrapped", "abc", {0, 3}, "(", "(abc)", {1, 4}},
        {"backward selection is wrapped", "abc", {3, 0}, "[", "[abc]", {1, 4}},
        {"quote after a letter", "a", {1, 1}, "\"", "a\"", {2, 2}},
        {"quote after a space", "a ", {2, 2}, "\"", "a \"\"", {3, 3}},
        {"apostrophe after a multi-byte letter", "\xC3\xA9", {2, 2}, "'", "\xC3\xA9'", {3, 3}},
        {"closer before another closer", ")", {0, 0}, "]", "])", {1, 1}},
        {"several units insert as they are", "", {0, 0}, "()", "()", {2, 2}},
        {"typing replaces a selection", "abc", {1, 2}, "x", "axc", {2, 2}},
    };
    for (const Case& c : cases) {
        load(c.text);
        put({c.caret});
        controller.type_text(c.typed);
        EXPECT_EQ(text(), c.expected) << c.name;
        EXPECT_EQ(spans().front(), c.expected_caret) << c.name;
    }
}

TEST_F(EditControllerTest, BackspaceAndDeleteByCodePoint) {
    struct Case {
        const char* name;
        std::string text;
        uint64_t caret;
        bool forward;
        std::string expected;
        uint64_t expected_caret;
    };
    const std::vector<Case> cases = {
        {"empty pair goes whole", "()", 1, false, "", 0},
        {"mixed pair keeps its closer", "(]", 1, false, "]", 0},
        {"two-byte character", "a\xC3\xA9", 3, false, "a", 1},
        {"lone continuation byte at offset 1", "\x80\x80", 1, false, "\x80", 0},
        {"four-byte character", "\xF0\x9F\x98\x80x", 4, false, "x", 0},
        {"at the start nothing", "ab", 0, false, "ab", 0},
        {"delete a three-byte character", "\xE4\xB8\xAD!", 0, true, "!", 0},
        {"delete at the end nothing", "ab", 2, true, "ab", 2},
        {"delete a truncated lead stops at the end", "a\xF0\x9F", 1, true, "a", 1},
    };
    for (const Case& c : cases) {
        load(c.text);
        at(c.caret);
        c.forward ? controller.delete_forward() : controller.backspace();
        EXPECT_EQ(text(), c.expected) << c.name;
        EXPECT_EQ(carets.primary().head, c.expected_caret) << c.name;
    }
    EXPECT_EQ(EditController::prev_codepoint_byte_len(doc, 0), 0u);
    load("\x80\x80\x80\x80\x80");
    EXPECT_EQ(EditController::prev_codepoint_byte_len(doc, 5), 1u);
    load("a\xE4\xB8\xAD");
    EXPECT_EQ(EditController::prev_codepoint_byte_len(doc, 4), 3u);
    EXPECT_EQ(EditController::next_codepoint_byte_len(doc, 1), 3u);
    EXPECT_EQ(EditController::next_codepoint_byte_len(doc, 4), 0u);
}

TEST_F(EditControllerTest, WordDeletesStopAtLineEdges) {
    load("foo bar  \nbaz");
    at(9);  // after "bar  "
    controller.delete_word_backward();
    EXPECT_EQ(text(), "foo \nbaz");
    at(5);  // start of "baz"'s line
    controller.delete_word_backward();
    EXPECT_EQ(text(), "foo \nbaz");
    at(0);
    controller.delete_word_forward();
    EXPECT_EQ(text(), " \nbaz");
    at(1);  // end of the first line
    controller.delete_word_forward();
    EXPECT_EQ(text(), " \nbaz");
    at(0);
    controller.delete_word_forward();  // spaces, then no word before the line break
    EXPECT_EQ(text(), "\nbaz");
}

TEST_F(EditControllerTest, WordDeletesReadABoundedWindow) {
    const uint64_t word = 200 * 1024;
    load(std::string(word, 'x'));
    at(word);
    controller.delete_word_backward();
    EXPECT_EQ(doc.table.size(), word - kCaretWindowBytes);
    at(0);
    controller.delete_word_forward();
    EXPECT_EQ(doc.table.size(), word - 2 * kCaretWindowBytes);
}

TEST_F(EditControllerTest, NewLineCopiesTheIndentUpToTheCaret) {
    load("  \tx");
    at(4);
    controller.insert_newline();
    EXPECT_EQ(text(), "  \tx\n  \t");
    EXPECT_EQ(carets.primary().head, 8u);

    load("  \tx");
    at(1);
    controller.insert_newline();
    EXPECT_EQ(text(), " \n  \tx");

    load("ab\n  cd");
    put({{5, 7}});  // "cd" selected: erased, then the indent of its line
    controller.insert_newline();
    EXPECT_EQ(text(), "ab\n  \n  ");
}

TEST_F(EditControllerTest, NewLineFollowsRawLineEndings) {
    struct Case {
        bool keep_bytes;
        EolKind eol;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {true, EolKind::Crlf, "a\r\n"},
        {true, EolKind::Cr, "a\r"},
        {true, EolKind::Lf, "a\n"},
        {false, EolKind::Crlf, "a\n"},  // normalised text holds LF only
    };
    for (const Case& c : cases) {
        load("a");
        doc.keep_bytes = c.keep_bytes;
        doc.eol = c.eol;
        at(1);
        controller.insert_newline();
        EXPECT_EQ(text(), c.expected);
    }

    // A raw CR file: the indent comes from the line after the last CR.
    load_raw("x\r  y", EolKind::Cr);
    at(5);
    controller.insert_newline();
    EXPECT_EQ(text(), "x\r  y\r  ");
}

TEST_F(EditControllerTest, NewLineInAMappedCrLfFile) {
    ScratchDir dir;
    const std::filesystem::path path = dir.path() / "big.txt";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string line(62, 'x');
        for (int i = 0; i < 70000; ++i) out << line << "\r\n";  // about 4.3 MiB: mapped
    }
    ASSERT_TRUE(doc.load(path));
    ASSERT_TRUE(doc.keep_bytes);
    ASSERT_EQ(doc.eol, EolKind::Crlf);
    controller.set_document(&doc);
    at(62);
    controller.insert_newline();
    EXPECT_EQ(doc.table.substr(60, 6), "xx\r\n\r\n");
    controller.backspace();  // the pair goes as one
    EXPECT_EQ(doc.table.substr(60, 6), "xx\r\nxx");
    controller.undo();
    controller.undo();
    EXPECT_EQ(doc.table.substr(60, 6), "xx\r\nxx");
    EXPECT_FALSE(doc.dirty());
}

TEST_F(EditControllerTest, WordDeletesKeepRawCrLfBreaks) {
    load_raw("ab\r\ncd", EolKind::Crlf);
    at(2);
    controller.delete_word_forward();
    EXPECT_EQ(text(), "ab\r\ncd");
    at(0);
    controller.delete_word_forward();
    EXPECT_EQ(text(), "\r\ncd");
}

TEST_F(EditControllerTest, TabGoesToTheNextIndentStop) {
    controller.apply_indent_config(false, IndentStyle::TabBehavior::Spaces, 4);
    load("abcdef");
    at(6);
    controller.insert_tab();
    EXPECT_EQ(text(), "abcdef  ");
    load("\tab");
    at(3);  // column 6
    controller.insert_tab();
    EXPECT_EQ(text(), "\tab  ");

    controller.apply_indent_config(false, IndentStyle::TabBehavior::Tabs, 4);
    load("ab");
    at(1);
    controller.insert_tab();
    EXPECT_EQ(text(), "a\tb");

    // A selection over several lines is replaced, not indented line by line.
    load("one\ntwo\nthree");
    put({{0, 8}});
    controller.insert_tab();
    EXPECT_EQ(text(), "\tthree");
}

TEST_F(EditControllerTest, IndentationIsResolvedOnceAndOnChange) {
    load("x\n  y\n  z\n");
    QSignalSpy changed(&controller, &EditController::indentChanged);
    controller.set_document(&doc);  // auto-detection: two spaces
    EXPECT_EQ(controller.indent(), (IndentStyle{IndentStyle::TabBehavior::Spaces, 2}));
    EXPECT_EQ(changed.count(), 1);
    controller.set_document(&doc);
    EXPECT_EQ(changed.count(), 1);
    controller.apply_indent_config(false, IndentStyle::TabBehavior::Tabs, 0);
    EXPECT_EQ(controller.indent(), (IndentStyle{IndentStyle::TabBehavior::Tabs, 4}));
    EXPECT_EQ(changed.count(), 2);
    controller.apply_indent_config(false, IndentStyle::TabBehavior::Tabs, 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(EditControllerTest, CutAndCopyFollowTheCarets) {
    load("hello world");
    put({{0, 0}, {6, 11}});
    controller.cut();
    EXPECT_EQ(text(), "hello ");
    EXPECT_EQ(clipboard(), "world");

    load("ab\ncd\nef");
    put({{0, 2}, {3, 3}, {6, 8}});
    EXPECT_TRUE(controller.copy());
    EXPECT_EQ(clipboard(), "ab\nef");

    // Without a selection: the primary line with its break, the last line alone.
    put({{4, 4}});
    controller.copy();
    EXPECT_EQ(clipboard(), "cd\n");
    put({{7, 7}});
    controller.copy();
    EXPECT_EQ(clipboard(), "ef");
    controller.cut();  // copies the line, erases nothing
    EXPECT_EQ(text(), "ab\ncd\nef");
    EXPECT_FALSE(doc.can_undo());
}

TEST_F(EditControllerTest, OversizedCopyIsRefusedAndCutErasesNothing) {
    controller.set_copy_limit(4);
    QSignalSpy status(&controller, &EditController::statusMessage);
    set_clipboard("before");
    load("abcdefgh");
    put({{0, 5}});
    EXPECT_FALSE(controller.copy());
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(status.count(), 1);
    controller.cut();
    EXPECT_EQ(text(), "abcdefgh");
    EXPECT_EQ(status.count(), 2);
    // The limit counts the separators of several selections too.
    put({{0, 2}, {4, 6}});
    EXPECT_FALSE(controller.copy());
    put({{0, 2}, {4, 5}});
    EXPECT_TRUE(controller.copy());
    EXPECT_EQ(clipboard(), "ab\ne");
    EXPECT_EQ(EditController::kMaxCopyBytes, uint64_t{256} << 20);
}

TEST_F(EditControllerTest, PasteSplitsLinesOverAsManyCarets) {
    set_clipboard("a\nb");
    load("12");
    put({{2, 2}, {0, 0}});  // set order differs from the document order
    controller.paste();
    EXPECT_EQ(text(), "a12b");

    load("xyz");
    put({{0, 0}, {1, 1}, {2, 2}});
    controller.paste();
    EXPECT_EQ(text(), "a\nbxa\nbya\nbz");

    set_clipboard("a\n");
    load("12");
    put({{0, 0}, {1, 1}});
    controller.paste();
    EXPECT_EQ(text(), "a12");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{1, 1}, {2, 2}}));

    // Selections are replaced; a CR before a LF stays in its line.
    set_clipboard("p\r\nq");
    load("ab cd");
    put({{0, 2}, {3, 5}});
    controller.paste();
    EXPECT_EQ(text(), "p\r q");

    set_clipboard("");
    controller.paste();
    EXPECT_EQ(text(), "p\r q");
}

TEST_F(EditControllerTest, UndoAndRedoRestoreTheCarets) {
    load("a\nb\nc");
    put({{1, 1}, {3, 3}, {5, 5}});
    type_keys("xy");
    EXPECT_EQ(text(), "axy\nbxy\ncxy");
    controller.undo();
    EXPECT_EQ(text(), "a\nb\nc");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{1, 1}, {3, 3}, {5, 5}}));
    controller.redo();
    EXPECT_EQ(text(), "axy\nbxy\ncxy");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{3, 3}, {7, 7}, {11, 11}}));

    QSignalSpy edited(&controller, &EditController::edited);
    QSignalSpy jumped(&controller, &EditController::view_jumped);
    controller.redo();  // nothing to redo
    EXPECT_EQ(edited.count(), 0);
    controller.undo();
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(jumped.count(), 1);
}

TEST_F(EditControllerTest, CommandsThatChangeNothingLeaveNoSnapshot) {
    load("ab");
    at(0);
    controller.backspace();  // nothing at offset 0
    at(2);
    controller.delete_forward();  // nothing at the end
    EXPECT_TRUE(controller.undo_caret_steps() == 0);
    at(1);
    controller.type_text("x");
    at(0);
    controller.cut();  // no selection: nothing erased
    controller.undo();
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{1, 1}}));
}

TEST_F(EditControllerTest, StepsMadeElsewhereNeverGetAnotherStepsCarets) {
    load("");
    at(0);
    type_keys("hello");
    // The tab erases the text itself (a step of its own), and the carets
    // are left past the end.
    doc.erase(0, 5, 0);
    at(0);
    controller.undo();  // undoes the tab's erase: no snapshot of it
    EXPECT_EQ(text(), "hello");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));
    put({{9, 9}});
    controller.undo();  // the typing: its own snapshot
    EXPECT_EQ(text(), "");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));

    // A line-ending change in between: undone without touching the
    // carets, which are clamped to the text.
    load("abc");
    at(3);
    controller.type_text("d");
    ASSERT_TRUE(doc.set_eol(EolKind::Crlf));
    put({{40, 2}});
    controller.undo();
    EXPECT_EQ(doc.eol, EolKind::Lf);
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{4, 2}}));
    controller.undo();
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{3, 3}}));
    // A reload drops every snapshot.
    load("fresh");
    EXPECT_TRUE(controller.undo_caret_steps() == 0);
    EXPECT_TRUE(controller.redo_caret_steps() == 0);
}

TEST_F(EditControllerTest, FirstEditOfAFileStillBeingIndexedUndoesWithItsCarets) {
    std::string text_in(3 << 20, 'x');
    for (size_t i = 100; i < text_in.size(); i += 100) text_in[i] = '\n';
    doc.table.seed_progressive(text_in, 1 << 20);
    ASSERT_TRUE(doc.table.is_progressive());
    at(5);
    controller.type_text("y");
    ASSERT_FALSE(doc.table.is_progressive());
    at(0);
    controller.undo();
    EXPECT_EQ(doc.table.size(), text_in.size());
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{5, 5}}));
}

TEST_F(EditControllerTest, ReplaceOperations) {
    load("one two one two one");
    at(5);
    controller.replace_ranges({{0, 3}, {16, 19}, {8, 11}}, "1");
    EXPECT_EQ(text(), "1 two 1 two 1");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{1, 1}}));
    EXPECT_EQ(undo_all(), (std::vector<std::string>{"one two one two one"}));

    load("ab cd ef");
    controller.replace_ranges_cased({{6, 8}, {0, 2}}, {"EF", "Ab"});
    EXPECT_EQ(text(), "Ab cd EF");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{2, 2}}));
    controller.replace_ranges_cased({{0, 2}}, {"x", "y"});  // sizes differ: nothing
    EXPECT_EQ(text(), "Ab cd EF");

    // Overlapping ranges never erase the text another range put in; ranges
    // past the end are clamped.
    load("abcdef");
    controller.replace_ranges({{1, 4}, {3, 5}, {5, 90}}, "-");
    EXPECT_EQ(text(), "a---");

    // Many ranges take the rebuilt span's road: the same text, overlaps cut
    // the same way, one undo step.
    std::string many;
    std::string expected;
    std::vector<editor::Range> ranges;
    for (int i = 0; i < 300; ++i) {
        ranges.push_back({many.size() + 3, many.size() + 5});                  // "ab"
        if (i % 7 == 0) ranges.push_back({many.size() + 4, many.size() + 9});  // "b😀", over the one before
        many += "é ab😀 ";
        expected += i % 7 == 0 ? "é -- " : "é -😀 ";
    }
    ASSERT_GE(ranges.size(), EditController::kBulkReplaceRanges);
    load(many);
    controller.replace_ranges(ranges, "-");
    EXPECT_EQ(text(), expected);
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{4, 4}}));
    EXPECT_EQ(undo_all(), (std::vector<std::string>{many}));

    load("hello world");
    controller.replace_primary(6, 11, "there");
    EXPECT_EQ(text(), "hello there");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{11, 11}}));
    controller.replace_primary(50, 3, "!");
    EXPECT_EQ(text(), "hello there!");

    load("abcdef");
    put({{0, 0}, {4, 4}});
    controller.move_text(0, 2, 6, "ab");
    EXPECT_EQ(text(), "cdefab");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{4, 6}, {4, 4}}));

    load("abc");
    at(1);
    controller.paste_text_at(0, "zz");
    EXPECT_EQ(text(), "zzabc");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{1, 1}}));
}

TEST_F(EditControllerTest, ReadOnlyBlocksEveryChangeButCopy) {
    load("text");
    put({{0, 2}});
    type_keys("a");
    controller.set_read_only(true);
    QSignalSpy edited(&controller, &EditController::edited);
    controller.type_text("x");
    controller.backspace();
    controller.delete_forward();
    controller.delete_word_backward();
    controller.delete_word_forward();
    controller.insert_newline();
    controller.insert_tab();
    set_clipboard("clip");
    controller.paste();
    controller.cut();
    controller.undo();
    controller.redo();
    controller.paste_text_at(0, "x");
    controller.replace_primary(0, 1, "x");
    controller.replace_ranges({{0, 1}}, "x");
    controller.move_text(0, 1, 2, "a");
    EXPECT_EQ(text(), "axt");
    EXPECT_EQ(edited.count(), 0);
    controller.select_all();
    EXPECT_TRUE(controller.copy());
    EXPECT_EQ(clipboard(), "axt");
}

TEST_F(EditControllerTest, ReadOnlyDocumentsAreNotEdited) {
    load("abc");
    doc.keep_bytes = true;
    doc.encoding = editor::encoding::TextEncoding::Windows1252;
    ASSERT_TRUE(doc.read_only());
    at(1);
    QSignalSpy edited(&controller, &EditController::edited);
    controller.type_text("x");
    controller.backspace();
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{1, 1}}));
}

TEST_F(EditControllerTest, SelectAllAndWordCharacters) {
    load("abc\ndef");
    put({{1, 1}, {2, 3}});
    type_keys("q");
    controller.select_all();
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 8}}));
    EXPECT_EQ(controller.last_kind(), EditController::kNoKind);

    EXPECT_TRUE(EditController::is_word_char_qchar(QChar('_')));
    EXPECT_TRUE(EditController::is_word_char_qchar(QChar(0x00E9)));
    EXPECT_TRUE(EditController::is_word_char_qchar(QChar(0x0663)));  // Arabic-Indic digit
    EXPECT_FALSE(EditController::is_word_char_qchar(QChar('-')));
    EXPECT_FALSE(EditController::is_word_char_qchar(QChar(0x00B7)));
}

TEST_F(EditControllerTest, DeletesAtNeighbouringCaretsEraseTheUnionOfTheirBytes) {
    // Carets at 0 and 1, the second inside the two bytes of "é": each caret
    // erases only up to its neighbour, so the "x" after them stays.
    load("\xC3\xA9x");
    put({{0, 0}, {1, 1}});
    controller.delete_forward();
    EXPECT_EQ(text(), "x");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));

    load("ab\xC3\xA9");
    put({{3, 3}, {4, 4}});
    controller.backspace();
    EXPECT_EQ(text(), "ab");

    // Two carets in one word: the word goes once, the space before it stays.
    load("one two");
    put({{5, 5}, {7, 7}});
    controller.delete_word_backward();
    EXPECT_EQ(text(), "one ");
    EXPECT_EQ(spans(), (std::vector<std::pair<uint64_t, uint64_t>>{{4, 4}}));
    load("one two");
    put({{0, 0}, {2, 2}});
    controller.delete_word_forward();
    EXPECT_EQ(text(), " two");
}

}  // namespace
}  // namespace zun_app
