#include "app/text_view/view/text_view.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCharFormat>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/editing/edit_controller.h"
#include "editor/document/document.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;
using editor::EolKind;
using editor::Range;
using Spans = std::vector<std::pair<uint64_t, uint64_t>>;

class TextViewInputTest : public ::testing::Test {
protected:
    TextViewInputTest() : controller(&doc, &probe.carets()) {
        view.set_font_override(zun_test::view_test_font());
        view.resize(640, 480);
        view.show();
        view.set_controller(&controller);
        // The wiring the editor tab makes.
        QObject::connect(&controller, &EditController::edited, &view, &TextView::after_edit_refresh);
        QObject::connect(&controller, &EditController::view_jumped, &view, &TextView::scroll_to_primary);
    }

    void bind(std::string text) {
        doc.replace_all(std::move(text));
        view.setDocument(&doc);
        controller.set_document(&doc);
    }
    // The bytes as a mapped file holds them, line breaks unconverted.
    void bind_raw(std::string bytes, EolKind eol) {
        doc.replace_all("");
        doc.table = editor::PieceTable(std::move(bytes));
        doc.keep_bytes = true;
        doc.eol = eol;
        view.setDocument(&doc);
        controller.set_document(&doc);
    }
    std::string text() const { return doc.table.substr(0, doc.table.size()); }
    uint64_t start_of(uint32_t line) const { return doc.table.offset_of_line(line); }
    void put(const Spans& spans) {
        std::vector<Caret> items;
        for (const auto& [anchor, head] : spans) items.push_back(Caret::spanning(anchor, head));
        view.set_carets(std::move(items));
    }
    Spans spans() const {
        Spans out;
        for (const Caret& c : view.carets().items) out.emplace_back(c.anchor, c.head);
        return out;
    }

    // Sends a key press; gives whether the view accepted it.
    bool key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& typed = {}) {
        QKeyEvent event(QEvent::KeyPress, k, mods, typed);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    bool type(const QString& typed, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return key(static_cast<Qt::Key>(typed.front().toUpper().unicode()), mods, typed);
    }

    // Where the caret stop of `offset` is drawn, in viewport pixels, at the
    // vertical middle of its row.
    QPoint point_of(uint64_t offset) const {
        const uint32_t line = doc.table.line_at(offset);
        const uint64_t column = offset - start_of(line);
        const int row = probe.layout()->visual_row_of(line, column);
        const editor::layout::RowRef r = probe.layout()->row_at(row);
        const float x = probe.layout()->x_at(line, r.sub_row, column) + r.indent;
        return QPoint(view.gutter_width() + static_cast<int>(std::lround(x)) - view.horizontalScrollBar()->value(),
                      (row - view.verticalScrollBar()->value()) * view.row_height() + view.row_height() / 2);
    }
    // A point on `line`'s first row at gutter x.
    QPoint gutter_point(int x, uint32_t line) const {
        return QPoint(x, view.diff_row_rect(static_cast<int>(line)).center().y());
    }
    bool mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                          (type == QEvent::MouseMove && button != Qt::NoButton);
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), changed,
                          down ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton), mods);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
    void press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) { mouse(QEvent::MouseButtonPress, at, mods); }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at); }
    void drag_to(QPoint at) { mouse(QEvent::MouseMove, at); }
    void hover(QPoint at) { mouse(QEvent::MouseMove, at, Qt::NoModifier, Qt::NoButton); }
    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(at, mods);
        release(at);
    }
    // Press, release, double click, release: what a double click delivers.
    void double_click(QPoint at) {
        click(at);
        mouse(QEvent::MouseButtonDblClick, at);
        release(at);
    }

    bool ime(const QString& preedit, const QString& commit, int from = 0, int length = 0,
             const QList<QInputMethodEvent::Attribute>& attributes = {}) {
        QInputMethodEvent event(preedit, attributes);
        event.setCommitString(commit, from, length);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    // Makes the viewport exactly `rows` rows high (half a row for 0).
    void show_rows(int rows) {
        const int want = rows > 0 ? rows * view.row_height() : view.row_height() / 2;
        for (int attempt = 0; attempt < 3 && view.viewport()->height() != want; ++attempt) {
            const int frame = view.height() - view.viewport()->height();
            view.resize(640, frame + want);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view.visible_line_count(), rows);
    }
    QVariant query(Qt::InputMethodQuery q) const { return static_cast<const QWidget&>(view).inputMethodQuery(q); }

    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
    EditController controller;
};

// Keys -----------------------------------------------------------------------------------

TEST_F(TextViewInputTest, CharacterKeysStepByCodePoint) {
    struct Case {
        const char* name;
        std::string text;
        Spans before;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        Spans after;
    };
    const Case cases[] = {
        // From the head, collapsing there, not to the selection's edge.
        {"left from a selection", "0123456789", {{3, 8}}, Qt::Key_Left, Qt::NoModifier, {{7, 7}}},
        {"right from a selection", "0123456789", {{8, 3}}, Qt::Key_Right, Qt::NoModifier, {{4, 4}}},
        {"left over three bytes", "a\xE4\xB8\xAD" "b", {{4, 4}}, Qt::Key_Left, Qt::NoModifier, {{1, 1}}},
        {"right over three bytes", "a\xE4\xB8\xAD" "b", {{1, 1}}, Qt::Key_Right, Qt::NoModifier, {{4, 4}}},
        {"right on a stray continuation byte", "a\x80\x80" "b", {{1, 1}}, Qt::Key_Right, Qt::NoModifier, {{2, 2}}},
        {"right on a truncated lead byte", "ab\xF0\x9F", {{2, 2}}, Qt::Key_Right, Qt::NoModifier, {{4, 4}}},
        // Five continuation bytes: the step back is one byte, as Backspace's.
        {"left over continuation bytes only", "\x80\x80\x80\x80\x80", {{5, 5}}, Qt::Key_Left, Qt::NoModifier,
         {{4, 4}}},
        {"left at the start", "ab", {{0, 0}}, Qt::Key_Left, Qt::NoModifier, {{0, 0}}},
        {"right at the end", "ab", {{2, 2}}, Qt::Key_Right, Qt::NoModifier, {{2, 2}}},
        {"shift keeps the anchor", "abcd", {{1, 2}}, Qt::Key_Right, Qt::ShiftModifier, {{1, 3}}},
        {"carets that meet merge", "abcd", {{1, 1}, {2, 2}}, Qt::Key_Left, Qt::NoModifier, {{0, 0}, {1, 1}}},
        {"at the start they merge", "abcd", {{0, 0}, {1, 1}}, Qt::Key_Left, Qt::NoModifier, {{0, 0}}},
    };
    for (const Case& c : cases) {
        bind(c.text);
        put(c.before);
        EXPECT_TRUE(key(c.key, c.mods)) << c.name;
        EXPECT_EQ(spans(), c.after) << c.name;
    }
}

TEST_F(TextViewInputTest, NoCaretStopsInsideACrLfPair) {
    bind_raw("ab\r\ncd\r\n", EolKind::Crlf);
    put({{2, 2}});
    key(Qt::Key_Right);
    EXPECT_EQ(spans(), (Spans{{4, 4}}));
    key(Qt::Key_Left);
    EXPECT_EQ(spans(), (Spans{{2, 2}}));
    put({{0, 0}});
    key(Qt::Key_End);
    EXPECT_EQ(spans(), (Spans{{2, 2}}));
    put({{4, 4}});
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(spans(), (Spans{{4, 6}}));

    // A click right of a line's text lands before its CR.
    QPoint far_right = point_of(0);
    far_right.setX(view.viewport()->width() - 2);
    click(far_right);
    EXPECT_EQ(spans(), (Spans{{2, 2}}));
    // Backspace after the pair takes it whole.
    put({{4, 4}});
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), "abcd\r\n");
}

TEST_F(TextViewInputTest, LineAndDocumentEnds) {
    bind("one\ntwo\nthree");
    put({{1, 1}, {5, 5}});
    key(Qt::Key_End);
    EXPECT_EQ(spans(), (Spans{{3, 3}, {7, 7}}));
    key(Qt::Key_Home);
    EXPECT_EQ(spans(), (Spans{{0, 0}, {4, 4}}));
    put({{9, 9}});
    key(Qt::Key_End);  // the last line ends at the document's end
    EXPECT_EQ(spans(), (Spans{{13, 13}}));
    key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(spans(), (Spans{{13, 8}}));

    put({{1, 1}, {5, 5}, {9, 9}});
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(spans(), (Spans{{0, 0}}));
    probe.feed().arm_end_reveal(true);  // a movement key forgets an old reveal first
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(spans(), (Spans{{13, 13}}));
    EXPECT_FALSE(probe.feed().end_reveal_pending());  // every row is known without wrap
    put({{5, 5}});
    key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(spans(), (Spans{{5, 0}}));
}

TEST_F(TextViewInputTest, VerticalAndWordKeys) {
    bind("alpha beta\ngamma\ndelta epsilon");
    put({{3, 3}, {14, 14}});  // line 0 column 3, line 1 column 3
    key(Qt::Key_Down);
    EXPECT_EQ(spans(), (Spans{{14, 14}, {20, 20}}));
    put({{20, 20}});
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(spans(), (Spans{{20, 14}}));

    put({{0, 0}});
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(spans(), (Spans{{5, 5}}));
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(spans(), (Spans{{5, 10}}));
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(spans(), (Spans{{6, 6}}));
}

TEST_F(TextViewInputTest, PageKeysMoveEveryCaretByTheVisibleLines) {
    bind(zun_test::numbered_lines(100));
    show_rows(20);
    put({{start_of(0) + 2, start_of(0) + 2}, {start_of(3) + 2, start_of(3) + 2}});
    key(Qt::Key_PageDown);
    EXPECT_EQ(spans(), (Spans{{start_of(20) + 2, start_of(20) + 2}, {start_of(23) + 2, start_of(23) + 2}}));
    put({{start_of(23) + 2, start_of(23) + 2}});
    key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(spans(), (Spans{{start_of(23) + 2, start_of(3) + 2}}));

    // Less than one whole row: nothing to page by.
    show_rows(0);
    put({{start_of(5), start_of(5)}});
    EXPECT_TRUE(key(Qt::Key_PageDown));
    EXPECT_EQ(spans(), (Spans{{start_of(5), start_of(5)}}));
}

TEST_F(TextViewInputTest, WithWrapOnLineKeysMoveOnlyThePrimaryCaretByRows) {
    view.set_word_wrap(true);
    const std::string longline(400, 'w');
    bind(longline + "\nshort\nlast");
    probe.layout()->lay_out_all();  // what the background row count does in the editor
    ASSERT_GT(probe.layout()->visual_row_of(0, longline.size() - 1), 2);
    const uint64_t other = start_of(2) + 1;
    put({{2, 2}, {other, other}});
    key(Qt::Key_Down);
    ASSERT_EQ(view.carets().items.size(), 2u);
    const Caret moved = view.carets().primary();
    EXPECT_GT(moved.head, 2u);
    EXPECT_LT(moved.head, longline.size());  // the next row of the same line
    EXPECT_EQ(view.carets().items[1], Caret::at(other));

    key(Qt::Key_End);
    const uint64_t row_end = view.carets().primary().head;
    EXPECT_LT(row_end, longline.size());  // the end of the row, not of the line
    EXPECT_EQ(view.carets().primary().end_affinity, 1u);
    EXPECT_EQ(view.carets().items[1], Caret::at(other));
    key(Qt::Key_Home);
    EXPECT_EQ(view.carets().primary().end_affinity, 0u);
    EXPECT_LT(view.carets().primary().head, row_end);
}

TEST_F(TextViewInputTest, F2ChordsWorkTheBookmarks) {
    bind(zun_test::numbered_lines(10));
    const auto line = [&] { return doc.table.line_at(view.carets().primary().head); };
    put({{start_of(2), start_of(2)}});
    EXPECT_TRUE(key(Qt::Key_F2, Qt::ControlModifier));
    put({{start_of(6) + 1, start_of(6) + 1}});
    EXPECT_TRUE(key(Qt::Key_F2, Qt::ControlModifier));
    EXPECT_EQ(probe.decorations().bookmarks(), (std::vector<uint32_t>{2, 6}));
    put({{0, 0}});
    EXPECT_TRUE(key(Qt::Key_F2));
    EXPECT_EQ(line(), 2u);
    key(Qt::Key_F2);
    EXPECT_EQ(line(), 6u);
    key(Qt::Key_F2);  // around to the first
    EXPECT_EQ(line(), 2u);
    EXPECT_TRUE(key(Qt::Key_F2, Qt::ShiftModifier));
    EXPECT_EQ(line(), 6u);

    // Alt+F2 is no bookmark chord: it travels on.
    EXPECT_FALSE(key(Qt::Key_F2, Qt::AltModifier));
    EXPECT_EQ(line(), 6u);
    EXPECT_EQ(probe.decorations().bookmarks(), (std::vector<uint32_t>{2, 6}));
    key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(probe.decorations().bookmarks(), (std::vector<uint32_t>{2}));

    view.set_controller(nullptr);  // bookmarks need no controller
    key(Qt::Key_F2);
    EXPECT_EQ(line(), 2u);
}

TEST_F(TextViewInputTest, EditingKeysGoToTheController) {
    struct Case {
        const char* name;
        std::string text;
        Spans carets;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::string after;
    };
    const Case cases[] = {
        {"ctrl+backspace at two carets", "foo bar\nbaz qux", {{7, 7}, {15, 15}}, Qt::Key_Backspace,
         Qt::ControlModifier, "foo \nbaz "},
        {"alt+backspace is one code point", "a\xC3\xA9", {{3, 3}}, Qt::Key_Backspace, Qt::AltModifier, "a"},
        {"backspace", "abc", {{2, 2}}, Qt::Key_Backspace, Qt::NoModifier, "ac"},
        {"delete", "abc", {{1, 1}}, Qt::Key_Delete, Qt::NoModifier, "ac"},
        {"ctrl+delete", "ab cd", {{0, 0}}, Qt::Key_Delete, Qt::ControlModifier, " cd"},
        {"return keeps the indent", "  ab", {{4, 4}}, Qt::Key_Return, Qt::NoModifier, "  ab\n  "},
        {"keypad enter", "ab", {{1, 1}}, Qt::Key_Enter, Qt::KeypadModifier, "a\nb"},
        {"tab", "ab", {{1, 1}}, Qt::Key_Tab, Qt::NoModifier, "a\tb"},
    };
    for (const Case& c : cases) {
        bind(c.text);
        put(c.carets);
        EXPECT_TRUE(key(c.key, c.mods)) << c.name;
        EXPECT_EQ(text(), c.after) << c.name;
    }
}

TEST_F(TextViewInputTest, OnlyPlainPrintableTextIsTyped) {
    bind("");
    EXPECT_TRUE(type("a"));
    EXPECT_TRUE(type("B", Qt::ShiftModifier));
    EXPECT_TRUE(key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00E9")));
    EXPECT_EQ(text(), "aB\xC3\xA9");
    // A key that types a character beyond the first plane: a surrogate pair.
    EXPECT_TRUE(key(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_EQ(text(), "aB\xC3\xA9\xF0\x9F\x98\x80");
    // Chords with Alt or Control are never text; they travel on.
    EXPECT_FALSE(type("x", Qt::AltModifier));
    EXPECT_FALSE(type("x", Qt::ControlModifier));
    EXPECT_FALSE(key(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_FALSE(key(Qt::Key_Insert));
    EXPECT_TRUE(key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));
    EXPECT_EQ(text(), "aB\xC3\xA9\xF0\x9F\x98\x80");

    // Without a controller the carets still move, but nothing is typed.
    view.set_controller(nullptr);
    EXPECT_FALSE(type("z"));
    EXPECT_FALSE(key(Qt::Key_Backspace));
    EXPECT_TRUE(key(Qt::Key_Left));
    EXPECT_EQ(text(), "aB\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(spans(), (Spans{{4, 4}}));

    // Without a document every key travels on.
    view.setDocument(nullptr);
    EXPECT_FALSE(key(Qt::Key_Left));
}

TEST_F(TextViewInputTest, EscapeKeepsThePrimaryCaretWithItsSelection) {
    bind("abcdefgh");
    put({{1, 2}, {4, 4}, {6, 7}});
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(spans(), (Spans{{1, 2}}));
}

TEST_F(TextViewInputTest, AMoveStartsANewUndoStep) {
    bind("");
    type("a");
    type("b");
    key(Qt::Key_Left);
    type("c");
    EXPECT_EQ(text(), "acb");
    controller.undo();
    EXPECT_EQ(text(), "ab");
    controller.undo();
    EXPECT_EQ(text(), "");
}

// Input method -----------------------------------------------------------------------------

TEST_F(TextViewInputTest, InputMethodCommitsAndKeepsThePreedit) {
    bind("ab");
    put({{1, 1}});
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    QTextCharFormat styled_underline;
    styled_underline.setProperty(QTextFormat::TextUnderlineStyle, QTextCharFormat::WaveUnderline);
    QTextCharFormat highlighted;
    highlighted.setBackground(Qt::yellow);
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Bold);
    using A = QInputMethodEvent::Attribute;
    const QList<A> attributes = {
        A(QInputMethodEvent::Cursor, 2, 1, QVariant()),
        A(QInputMethodEvent::TextFormat, 0, 1, QVariant(QTextFormat(underlined))),
        A(QInputMethodEvent::TextFormat, 1, 1, QVariant(QTextFormat(styled_underline))),
        A(QInputMethodEvent::TextFormat, 2, 1, QVariant(QTextFormat(highlighted))),
        A(QInputMethodEvent::TextFormat, 3, 1, QVariant(QTextFormat(plain))),  // not drawn
        A(QInputMethodEvent::TextFormat, 0, 0, QVariant(QTextFormat(underlined))),  // empty
    };
    EXPECT_TRUE(ime(QStringLiteral("wxyz"), QString(), 0, 0, attributes));
    EXPECT_EQ(text(), "ab");  // a preedit is not text yet
    EXPECT_EQ(probe.input().preedit().text, QStringLiteral("wxyz"));
    EXPECT_EQ(probe.input().preedit().cursor, 2);
    ASSERT_EQ(probe.input().preedit().runs.size(), 3u);
    EXPECT_FALSE(probe.input().preedit().runs[0].background);
    EXPECT_EQ(probe.input().preedit().runs[1].start, 1);
    EXPECT_FALSE(probe.input().preedit().runs[1].background);
    EXPECT_EQ(probe.input().preedit().runs[2].start, 2);
    EXPECT_TRUE(probe.input().preedit().runs[2].background);

    // The width of a part of the preedit, rounded.
    const QFontMetricsF metrics(view.font());
    EXPECT_EQ(view.preedit_width(2), static_cast<int>(std::lround(metrics.horizontalAdvance(QStringLiteral("wx")))));
    EXPECT_EQ(view.preedit_width(99), static_cast<int>(std::lround(metrics.horizontalAdvance(QStringLiteral("wxyz")))));
    EXPECT_EQ(view.preedit_width(0), 0);

    // A hidden cursor; no cursor attribute puts it at the end.
    EXPECT_TRUE(ime(QStringLiteral("wx"), QString(), 0, 0, {A(QInputMethodEvent::Cursor, 0, 0, QVariant())}));
    EXPECT_EQ(probe.input().preedit().cursor, -1);
    EXPECT_TRUE(probe.input().preedit().runs.empty());
    EXPECT_TRUE(ime(QStringLiteral("wx"), QString()));
    EXPECT_EQ(probe.input().preedit().cursor, 2);

    EXPECT_TRUE(ime(QString(), QStringLiteral("\u4E2D")));
    EXPECT_EQ(text(), "a\xE4\xB8\xAD" "b");
    EXPECT_EQ(spans(), (Spans{{4, 4}}));
    EXPECT_TRUE(probe.input().preedit().text.isEmpty());
}

TEST_F(TextViewInputTest, InputMethodReplacementIsOneUndoStep) {
    bind("ka bc");
    put({{2, 2}, {5, 5}});
    // Replace the "a" before the cursor with a composed character.
    EXPECT_TRUE(ime(QString(), QStringLiteral("\u304B"), -1, 1));
    EXPECT_EQ(text(), "k\xE3\x81\x8B bc");
    EXPECT_EQ(spans(), (Spans{{4, 4}}));  // the replacement keeps only the primary caret
    controller.undo();
    EXPECT_EQ(text(), "ka bc");
    EXPECT_FALSE(doc.can_undo());

    // A replacement that only deletes erases exactly its span.
    bind("abc");
    put({{3, 3}});
    EXPECT_TRUE(ime(QString(), QString(), -2, 1));
    EXPECT_EQ(text(), "ac");
    EXPECT_EQ(spans(), (Spans{{1, 1}}));

    // The commit after a replacement follows the rules of typed text: an
    // opener typed where the span was gets its closer.
    bind("ab");
    put({{2, 2}});
    EXPECT_TRUE(ime(QString(), QStringLiteral("("), -1, 1));
    EXPECT_EQ(text(), "a()");
    controller.undo();
    EXPECT_EQ(text(), "ab");
}

TEST_F(TextViewInputTest, AnEmptiedReplacementSpanErasesNothing) {
    // Deleting after the cursor at the end of a line: the surrounding text
    // has no line break, so the span clamps to nothing. Neither the pair
    // before the cursor nor anything else may go.
    bind("x()\nnext");
    put({{2, 2}});
    EXPECT_TRUE(ime(QString(), QString(), 1, 1));
    EXPECT_EQ(text(), "x()\nnext");
    EXPECT_FALSE(doc.can_undo());

    bind("ab\nc");
    put({{2, 2}});
    EXPECT_TRUE(ime(QString(), QString(), 0, 1));
    EXPECT_EQ(text(), "ab\nc");
    EXPECT_EQ(spans(), (Spans{{2, 2}}));
}

TEST_F(TextViewInputTest, ARangeEraseStartsTheStepTheNextTypingJoins) {
    QSignalSpy edited(&controller, &EditController::edited);
    bind_raw("ab\r\ncd", EolKind::Crlf);
    controller.erase_range_in_group(3, 3);  // empty: no step, no signal
    EXPECT_FALSE(doc.can_undo());
    EXPECT_EQ(edited.count(), 0);
    controller.erase_range_in_group(3, 5);  // half a CR LF pair takes the whole pair
    EXPECT_EQ(text(), "abd");
    EXPECT_EQ(spans(), (Spans{{2, 2}}));
    EXPECT_EQ(edited.count(), 1);
    controller.type_text(QStringLiteral(" "));  // no word text, yet the same step
    controller.backspace();                     // a step of its own
    EXPECT_EQ(text(), "abd");
    controller.undo();
    EXPECT_EQ(text(), "ab d");
    controller.undo();
    EXPECT_EQ(text(), "ab\r\ncd");
    EXPECT_FALSE(doc.can_undo());

    controller.set_read_only(true);
    controller.erase_range_in_group(0, 2);
    EXPECT_EQ(text(), "ab\r\ncd");
}

TEST_F(TextViewInputTest, InputMethodNeedsAnEditableDocument) {
    bind("ab");
    EXPECT_TRUE(query(Qt::ImEnabled).toBool());
    controller.set_read_only(true);
    EXPECT_FALSE(query(Qt::ImEnabled).toBool());
    EXPECT_FALSE(ime(QStringLiteral("p"), QStringLiteral("x"), -1, 1));
    EXPECT_EQ(text(), "ab");
    EXPECT_TRUE(probe.input().preedit().text.isEmpty());
    controller.set_read_only(false);
    view.set_controller(nullptr);
    EXPECT_FALSE(query(Qt::ImEnabled).toBool());
    EXPECT_FALSE(ime(QString(), QStringLiteral("x")));
    view.set_controller(&controller);
    view.setDocument(nullptr);
    EXPECT_FALSE(query(Qt::ImEnabled).toBool());
    EXPECT_FALSE(ime(QString(), QStringLiteral("x")));
    EXPECT_EQ(query(Qt::ImSurroundingText).toString(), QString());
    EXPECT_EQ(query(Qt::ImCursorRectangle).toRect(), QRect());
}

TEST_F(TextViewInputTest, SurroundingTextIsABoundedWindowOfTheLine) {
    // 1000 three-byte characters on line 1.
    std::string line;
    for (int i = 0; i < 1000; ++i) line += "\xE4\xB8\xAD";
    bind("first\n" + line + "\nlast");
    const uint64_t ls = start_of(1);
    put({{ls + 1203, ls + 1200}});
    TextView::SurroundingText s = view.surrounding_text();
    // 1200 - 1024 = 176 falls inside a character: the window starts at the
    // next one; 1200 + 1024 = 2224 too: it ends before that character.
    EXPECT_EQ(s.base, ls + 177);
    EXPECT_EQ(s.text.size(), (2223 - 177) / 3);
    EXPECT_EQ(s.cursor, (1200 - 177) / 3);
    EXPECT_EQ(s.anchor, s.cursor + 1);
    EXPECT_EQ(query(Qt::ImCursorPosition).toInt(), s.cursor);
    EXPECT_EQ(query(Qt::ImAnchorPosition).toInt(), s.anchor);
    EXPECT_EQ(query(Qt::ImAbsolutePosition).toInt(), static_cast<int>(s.base) + s.cursor);
    EXPECT_EQ(query(Qt::ImTextBeforeCursor).toString(), s.text.left(s.cursor));
    EXPECT_EQ(query(Qt::ImTextAfterCursor).toString(), s.text.mid(s.cursor));
    EXPECT_EQ(query(Qt::ImSurroundingText).toString(), s.text);
    EXPECT_EQ(query(Qt::ImFont).value<QFont>(), view.font());

    // Never beyond the line: neither the line before nor the line break.
    put({{2, ls + 3}});
    s = view.surrounding_text();
    EXPECT_EQ(s.base, ls);
    EXPECT_EQ(s.cursor, 1);
    EXPECT_EQ(s.anchor, 0);  // the anchor lies before the window
    put({{start_of(2) - 1, start_of(2) - 1}});
    s = view.surrounding_text();
    EXPECT_FALSE(s.text.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(s.cursor, s.text.size());

    bind_raw("ab\r\ncd", EolKind::Crlf);
    put({{1, 1}});
    s = view.surrounding_text();
    EXPECT_EQ(s.text, QStringLiteral("ab"));
    EXPECT_EQ(s.cursor, 1);
    put({{4, 4}});
    EXPECT_EQ(view.surrounding_text().text, QStringLiteral("cd"));
}

TEST_F(TextViewInputTest, TheCursorRectangleFollowsThePreeditCursor) {
    bind("abc\ndef");
    put({{5, 5}});
    ime(QStringLiteral("xyz"), QString(), 0, 0, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1, {})});
    const auto spot = view.caret_spot(view.carets().primary(), editor::FoldView({}, doc.table.line_count()));
    ASSERT_TRUE(spot.has_value());
    const QPoint corner(spot->second + view.preedit_width(2), spot->first * view.row_height());
    EXPECT_EQ(query(Qt::ImCursorRectangle).toRect(),
              QRect(view.viewport()->mapTo(&view, corner), QSize(1, view.row_height())));
}

// Drag and drop ---------------------------------------------------------------------------

TEST_F(TextViewInputTest, DropsOpenFilesOrInsertText) {
    bind("hello world");
    QSignalSpy files(&view, &TextView::fileDropped);
    const QPoint at = point_of(6);
    // Qt hands a drop to the widget that accepted the drag's entry.
    const auto drop = [&](const QMimeData& data, bool* entered = nullptr) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        if (entered) *entered = enter.isAccepted();
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    };

    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("png"));
    bool entered = true;
    EXPECT_FALSE(drop(image, &entered));
    EXPECT_FALSE(entered);

    // Files and text together: only the files count.
    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl(QStringLiteral("https://example.org/x"))});
    both.setText(QStringLiteral("ignored"));
    EXPECT_TRUE(drop(both, &entered));
    EXPECT_TRUE(entered);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toString(), QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(text(), "hello world");

    // Plain text goes in at the drop point; the carets stay.
    put({{1, 1}});
    QMimeData words;
    words.setText(QStringLiteral("big "));
    EXPECT_TRUE(drop(words));
    EXPECT_EQ(text(), "hello big world");
    EXPECT_EQ(spans(), (Spans{{1, 1}}));
    controller.undo();
    EXPECT_EQ(text(), "hello world");

    view.set_controller(nullptr);
    EXPECT_FALSE(drop(both));
    EXPECT_EQ(files.count(), 1);
}

// Mouse --------------------------------------------------------------------------------------

TEST_F(TextViewInputTest, PressDragAndRelease) {
    bind("first line\nsecond line\nthird");
    put({{1, 1}, {13, 13}});
    press(point_of(3));
    EXPECT_EQ(spans(), (Spans{{3, 3}}));
    EXPECT_TRUE(probe.input().selecting());
    drag_to(point_of(15));
    EXPECT_EQ(spans(), (Spans{{3, 15}}));
    release(point_of(15));
    EXPECT_FALSE(probe.input().selecting());
    hover(point_of(20));  // no button: nothing more is selected
    EXPECT_EQ(spans(), (Spans{{3, 15}}));

    click(point_of(4), Qt::ShiftModifier);  // extends from the anchor kept
    EXPECT_EQ(spans(), (Spans{{3, 4}}));

    // Below the last row: the document's end.
    click(QPoint(view.gutter_width() + 5, view.viewport()->height() - 2));
    EXPECT_EQ(spans(), (Spans{{doc.table.size(), doc.table.size()}}));
}

TEST_F(TextViewInputTest, AClickPastAWrappedRowsEndStaysOnThatRow) {
    view.set_word_wrap(true);
    std::string words;
    for (int k = 0; k < 60; ++k) words += "word ";
    bind(words + "\nnext");
    probe.layout()->lay_out_all();
    const editor::layout::RowRef upper = probe.layout()->row_at(0);
    ASSERT_EQ(probe.layout()->row_at(1).line, 0u);
    const int y_upper = view.row_height() / 2;
    const int past_end = view.viewport()->width() - 2;

    for (const bool drag : {false, true}) {
        if (drag) {
            press(point_of(0));
            drag_to(QPoint(past_end, y_upper));
            release(QPoint(past_end, y_upper));
        } else {
            click(QPoint(past_end, y_upper));
        }
        const Caret& caret = view.carets().primary();
        EXPECT_EQ(caret.head, upper.end) << drag;
        EXPECT_EQ(caret.end_affinity, 1u) << drag;
        const auto spot = view.caret_spot(caret, probe.current_fold_view());
        ASSERT_TRUE(spot.has_value());
        EXPECT_EQ(spot->first, 0) << drag;  // drawn at the end of the clicked row
    }

    // The same offset clicked at the start of the lower row stands there.
    click(QPoint(view.gutter_width(), view.row_height() + y_upper));
    EXPECT_EQ(view.carets().primary().head, upper.end);
    EXPECT_EQ(view.carets().primary().end_affinity, 0u);
    EXPECT_EQ(view.caret_spot(view.carets().primary(), probe.current_fold_view())->first, 1);
}

TEST_F(TextViewInputTest, AltClickAddsACaretThatADragExtends) {
    bind("first line\nsecond line\nthird");
    put({{1, 1}});
    press(point_of(14), Qt::AltModifier);
    ASSERT_EQ(view.carets().items.size(), 2u);
    // A jitter of the mouse before the release keeps both carets apart.
    drag_to(point_of(14));
    EXPECT_EQ(view.carets().items.size(), 2u);
    drag_to(point_of(17));
    release(point_of(17));
    probe.carets().normalize_and_dedup();
    EXPECT_EQ(spans(), (Spans{{1, 1}, {14, 17}}));

    // Alt wins over Shift.
    click(point_of(25), Qt::AltModifier | Qt::ShiftModifier);
    probe.carets().normalize_and_dedup();
    EXPECT_EQ(spans(), (Spans{{1, 1}, {14, 17}, {25, 25}}));
}

TEST_F(TextViewInputTest, DoubleAndTripleClicks) {
    bind("hello big world\n  spaced  \nlast line");
    double_click(point_of(11));
    EXPECT_EQ(spans(), (Spans{{10, 15}}));
    EXPECT_EQ(probe.input().click_count(), 2);
    EXPECT_FALSE(probe.input().selecting());
    drag_to(point_of(2));  // a drag after a double click does not extend the word
    EXPECT_EQ(spans(), (Spans{{10, 15}}));

    // The third press in time and place selects the line with its break.
    press(point_of(11));
    release(point_of(11));
    EXPECT_EQ(probe.input().click_count(), 3);
    EXPECT_EQ(spans(), (Spans{{0, 16}}));
    // A fourth starts over.
    click(point_of(11));
    EXPECT_EQ(probe.input().click_count(), 1);
    EXPECT_EQ(spans(), (Spans{{11, 11}}));

    // On the last line the selection ends at the document's end; up to 4
    // pixels (Manhattan) away still counts.
    const uint64_t last = start_of(2) + 2;
    double_click(point_of(last));
    QPoint near = point_of(last) + QPoint(2, 2);
    click(near);
    EXPECT_EQ(spans(), (Spans{{start_of(2), doc.table.size()}}));

    // Too far, or too late: a plain click.
    double_click(point_of(last));
    click(point_of(last) + QPoint(3, 2));
    EXPECT_EQ(probe.input().click_count(), 1);
    EXPECT_EQ(view.carets().primary().has_selection(), false);
    double_click(point_of(last));
    probe.input().note_double_click(point_of(last), QDateTime::currentMSecsSinceEpoch() - 1000);
    click(point_of(last));
    EXPECT_EQ(probe.input().click_count(), 1);

    // A double click off a word leaves a caret there.
    double_click(point_of(start_of(1) + 1));
    EXPECT_EQ(spans(), (Spans{{start_of(1) + 1, start_of(1) + 1}}));
}

TEST_F(TextViewInputTest, WordUnderAnOffset) {
    bind("foo_bar baz\nqu\xC3\xA9x");
    struct Case {
        uint64_t offset;
        std::optional<Range> word;
    };
    const Case cases[] = {
        {0, Range{0, 7}},   {3, Range{0, 7}},    {6, Range{0, 7}},  {7, std::nullopt}, {8, Range{8, 11}},
        {11, std::nullopt}, {12, Range{12, 17}}, {15, Range{12, 17}},  // on a continuation byte
        {17, std::nullopt}, {99, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Range> got = view.word_range_at(c.offset);
        ASSERT_EQ(got.has_value(), c.word.has_value()) << c.offset;
        if (got) {
            EXPECT_EQ(got->start, c.word->start) << c.offset;
            EXPECT_EQ(got->end, c.word->end) << c.offset;
        }
    }
    view.setDocument(nullptr);
    EXPECT_FALSE(view.word_range_at(0).has_value());
}

TEST_F(TextViewInputTest, AWordInAHugeLineIsLookedUpInAWindow) {
    constexpr uint64_t kLength = 256u << 10;
    bind(std::string(kLength, 'x') + "\nend");
    const uint64_t middle = kLength / 2;
    const std::optional<Range> word = view.word_range_at(middle);
    ASSERT_TRUE(word.has_value());
    EXPECT_LE(word->start, middle);
    EXPECT_GT(word->end, middle);
    EXPECT_GE(word->start, middle - (64u << 10));
    EXPECT_LE(word->end, middle + (64u << 10));
}

TEST_F(TextViewInputTest, GutterPressesPerColumn) {
    bind("a\n b\nc\nd\ne");
    ASSERT_GT(view.gutter_width(), 0);
    const int cw = view.char_width();
    ASSERT_EQ(view.breakpoint_col_width(), cw);
    ASSERT_EQ(view.fold_marker_width(), cw);
    const int fold_x = TextView::kGutterLeftMargin + cw + cw / 2;
    QSignalSpy breakpoints(&view, &TextView::breakpointToggleRequested);

    put({{3, 3}, {7, 7}});
    click(gutter_point(TextView::kGutterLeftMargin + cw / 2, 2));
    EXPECT_EQ(breakpoints.count(), 1);
    EXPECT_EQ(spans(), (Spans{{3, 3}, {7, 7}}));  // no caret moved

    // The left margin, a fold column without a fold and the numbers select
    // the line; the press counts toward no multi-click.
    struct Case {
        int x;
        uint32_t line;
    };
    for (const Case c : {Case{2, 3}, Case{fold_x, 2}, Case{view.diff_gutter_x0() + 1, 4}}) {
        probe.input().note_double_click({}, 0);
        click(gutter_point(c.x, c.line));
        const uint64_t end = c.line + 1 < doc.table.line_count() ? start_of(c.line + 1) : doc.table.size();
        EXPECT_EQ(view.carets().primary(), Caret::spanning(start_of(c.line), end)) << c.x;
        EXPECT_EQ(probe.input().click_count(), 0) << c.x;
        EXPECT_FALSE(probe.input().selecting());
    }

    click(gutter_point(fold_x, 0));  // line 0 heads a fold
    EXPECT_EQ(probe.folds().collapsed().size(), 1u);
    const Caret before = view.carets().primary();
    click(QPoint(view.diff_gutter_x0() + 1, view.viewport()->height() - 2));  // below the rows
    EXPECT_EQ(view.carets().primary(), before);
    EXPECT_EQ(breakpoints.count(), 1);

    // A double click in the gutter does nothing.
    mouse(QEvent::MouseButtonDblClick, gutter_point(view.diff_gutter_x0() + 1, 3));
    EXPECT_EQ(view.carets().primary(), before);
}

TEST_F(TextViewInputTest, HoveringChangeMarkersAndTheCursorShape) {
    bind(zun_test::numbered_lines(20));
    view.set_diff_markers({{TextView::DiffMarker::kModified, 3, 2}, {TextView::DiffMarker::kDeleted, 10, 5}});
    QSignalSpy hovered(&view, &TextView::gutterDiffHovered);
    QSignalSpy left(&view, &TextView::gutterDiffHoverLeft);
    const int x = view.diff_gutter_x0() + 1;

    hover(gutter_point(x, 3));
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.at(0).at(0).toInt(), 3);
    EXPECT_EQ(hovered.at(0).at(1).toRect(), view.diff_row_rect(3));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    hover(gutter_point(x + 1, 3));  // the same marker: no new signal
    hover(gutter_point(x, 4));
    EXPECT_EQ(hovered.count(), 2);
    hover(gutter_point(x, 11));  // a deletion marker stands on its first line only
    EXPECT_EQ(left.count(), 1);
    hover(gutter_point(x, 10));
    EXPECT_EQ(hovered.count(), 3);
    hover(point_of(start_of(10) + 2));  // into the text
    EXPECT_EQ(left.count(), 2);
    EXPECT_EQ(probe.input().hovered_diff(), -1);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::IBeamCursor);

    hover(gutter_point(x, 10));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(left.count(), 3);
    EXPECT_EQ(probe.input().hovered_diff(), -1);
    QApplication::sendEvent(&view, &leave);  // nothing hovered any more
    EXPECT_EQ(left.count(), 3);

    // While selecting with the mouse the gutter shows the I-beam.
    press(point_of(5));
    drag_to(gutter_point(x, 3));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::IBeamCursor);
    release(gutter_point(x, 3));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(GutterDiffHit, MarkersCoverTheirLines) {
    const std::vector<TextView::DiffMarker> markers = {
        {TextView::DiffMarker::kAdded, 3, 2}, {TextView::DiffMarker::kDeleted, 10, 5},
        {TextView::DiffMarker::kModified, 20, 0}, {TextView::DiffMarker::kAdded, UINT32_MAX - 1, 5}};
    const std::pair<int, int> cases[] = {{2, -1},  {3, 3},   {4, 4},   {5, -1}, {10, 10},
                                         {11, -1}, {20, -1}, {-1, -1}, {INT32_MAX, -1}};
    for (const auto& [line, hit] : cases) EXPECT_EQ(gutter_diff_hit(line, markers), hit) << line;
    EXPECT_EQ(gutter_diff_hit(3, {}), -1);
}

}  // namespace
}  // namespace zun_app
