// The preview page's block editor driven by real input in the web engine:
// each case of the shared block-edit table opened by a double click, typed
// over, committed with Ctrl+Enter, by leaving the text area, or cancelled
// with Escape; the events the host gets, the text the page renders next;
// the blocks it refuses to open and the pause after a close.
#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "qt_printers.h"
#include "block_edit_cases.h"
#include "preview_window.h"

namespace {

using zun_test::BlockEditCase;
using zun_test::PreviewWindow;

class BlockEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ready());
        window.show();
    }

    // Two presses and releases at one point 20 ms apart. The engine counts
    // a double click from the presses' times itself, and QTest's own clicks
    // are stamped a double-click interval apart so that they never count.
    void double_click(QPoint at) {
        static ulong stamp = 1000000000;
        stamp += 10000;
        for (int click = 0; click < 2; ++click) {
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, QPointF(at), window.input()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                event.setTimestamp(stamp += 20);
                QApplication::sendEvent(window.input(), &event);
            }
        }
    }

    // Opens the block [ls, le) with a real double click; true when the page
    // opened its editor.
    bool open_block(int ls, int le) {
        const QString selector = QStringLiteral("#content [data-ls=\"%1\"][data-le=\"%2\"]").arg(ls).arg(le);
        const QPoint at = window.centre_of(selector);
        if (at.isNull()) return false;
        // No double click counts within 400 ms of the last close.
        EXPECT_TRUE(window.wait_for(QStringLiteral("Date.now() - zunLastClose >= 400")));
        window.events.clear();
        double_click(at);
        return window.wait_for(QStringLiteral("document.activeElement && "
                                              "document.activeElement.className === 'zun-block-edit'"));
    }

    // Replaces the editor's text by typing: ASCII as key presses, other
    // text as an input method commits it, a line feed as Return.
    void type_over(const QString& text) {
        QWidget* input = window.input();
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Delete);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(input, Qt::Key_Return);
            const QString& line = lines[i];
            bool ascii = true;
            for (const QChar c : line) ascii = ascii && c.unicode() < 0x80;
            if (ascii) {
                QTest::keyClicks(input, line);
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(line);
                QApplication::sendEvent(input, &commit);
            }
        }
        ASSERT_TRUE(window.wait_for(
            QStringLiteral("document.activeElement.value === %1").arg(PreviewWindow::js_string(text))))
            << window.eval(QStringLiteral("document.activeElement.value")).toString().toStdString();
    }

    // Waits for the editor to close; the kinds of the events of this edit.
    std::vector<int> closed_kinds() {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !window.events.empty() && window.events.back().kind == PreviewEditEvent::EditEnd; },
            zun_test::kPageWaitMs));
        std::vector<int> kinds;
        for (const PreviewEditEvent& e : window.events) kinds.push_back(e.kind);
        return kinds;
    }

    PreviewWindow window{PreviewWindow::Messages::EditEvents};
};

enum class Close { CtrlEnter, Blur };

TEST_F(BlockEditor, AppliesEachEditOfTheTableAsTheHostWill) {
    for (const Close how : {Close::CtrlEnter, Close::Blur}) {
        for (const BlockEditCase& c : zun_test::kBlockEditCases) {
            if (!c.page_opens || (how == Close::Blur && !c.commit)) continue;
            SCOPED_TRACE(std::string(c.name) + (how == Close::Blur ? " (blur)" : " (Ctrl+Enter)"));
            const QString text = QString::fromUtf16(c.text);
            window.render(text);
            ASSERT_TRUE(open_block(c.ls, c.le));
            const QString source = text.split(u'\n').mid(c.ls, c.le - c.ls).join(u'\n');
            EXPECT_EQ(window.eval(QStringLiteral("document.activeElement.value")).toString(), source);
            ASSERT_EQ(window.events.size(), 1u);
            EXPECT_EQ(window.events[0].kind, PreviewEditEvent::EditBegin);

            type_over(QString::fromUtf16(c.typed));
            if (!c.commit) {
                QTest::keyClick(window.input(), Qt::Key_Escape);
            } else if (how == Close::CtrlEnter) {
                QTest::keyClick(window.input(), Qt::Key_Return, Qt::ControlModifier);
            } else {
                window.eval(QStringLiteral("document.activeElement.blur()"));
            }
            const std::vector<int> kinds = closed_kinds();
            if (c.posts_edit) {
                ASSERT_EQ(kinds, (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::Edit,
                                                   PreviewEditEvent::EditEnd}));
                EXPECT_EQ(window.events[1].first_line, c.ls);
                EXPECT_EQ(window.events[1].end_line, c.le);
                EXPECT_EQ(window.events[1].text, QString::fromUtf16(c.typed));
            } else {
                EXPECT_EQ(kinds, (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::EditEnd}));
            }
            EXPECT_EQ(window.eval(QStringLiteral("raw")).toString(), QString::fromUtf16(c.result));
            EXPECT_EQ(window.eval(QStringLiteral("document.querySelectorAll('textarea').length")).toInt(), 0);
        }
    }
}

TEST_F(BlockEditor, RefusesBlocksOutsideTheTextAndOpensNothingRightAfterAClose) {
    window.render(QStringLiteral("# Заголовок\n\nАбзац\n"));
    // Made-up ranges: empty, reversed, past the text's lines, not numbers.
    for (const char* attributes : {"data-ls=\"1\" data-le=\"1\"", "data-ls=\"2\" data-le=\"1\"",
                                   "data-ls=\"0\" data-le=\"99\"", "data-ls=\"-1\" data-le=\"1\"",
                                   "data-ls=\"x\" data-le=\"1\""}) {
        SCOPED_TRACE(attributes);
        window.eval(QStringLiteral("document.getElementById('content').insertAdjacentHTML('beforeend',"
                                   " '<p id=\"fake\" %1>fake block</p>')")
                        .arg(QLatin1String(attributes)));
        double_click(window.centre_of(QStringLiteral("#fake")));
        window.eval(QStringLiteral("zunPost('zun:edit-end')"));  // a mark after whatever the click posted
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.events.empty(); }, zun_test::kPageWaitMs));
        EXPECT_EQ(window.events.size(), 1u);
        EXPECT_EQ(window.events[0].kind, PreviewEditEvent::EditEnd);
        EXPECT_EQ(window.eval(QStringLiteral("document.querySelectorAll('textarea').length")).toInt(), 0);
        window.eval(QStringLiteral("document.getElementById('fake').remove()"));
        window.events.clear();
    }

    // Escape closes; an open at once after a close opens nothing, one after
    // the pause does.
    ASSERT_TRUE(open_block(2, 3));
    QTest::keyClick(window.input(), Qt::Key_Escape);
    EXPECT_EQ(closed_kinds(), (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::EditEnd}));
    window.events.clear();
    ASSERT_TRUE(window.wait_for(QStringLiteral("Date.now() - zunLastClose >= 400")));
    EXPECT_EQ(window.eval(QStringLiteral("(function () { var block = document.querySelector('[data-ls=\"2\"]');"
                                         " zunOpen(block); zunClose(false);"
                                         " zunOpen(document.querySelector('[data-ls=\"2\"]'));"
                                         " return document.querySelectorAll('textarea').length; })()"))
                  .toInt(),
              0);
    EXPECT_EQ(closed_kinds(), (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::EditEnd}));
    EXPECT_TRUE(open_block(2, 3));
}

TEST_F(BlockEditor, SelectsTheDoubleClickedWordInTheSource) {
    window.render(QStringLiteral("Один два три два **два** конец\n"));
    // The third "два" (the bold one) as the double click selects it.
    const QPoint at = window.centre_of(QStringLiteral("#content strong"));
    double_click(at);
    ASSERT_TRUE(window.wait_for(QStringLiteral("document.activeElement.className === 'zun-block-edit'")));
    EXPECT_EQ(window.eval(QStringLiteral("[document.activeElement.selectionStart, document.activeElement.selectionEnd]"
                                         ".join(',')"))
                  .toString(),
              QStringLiteral("19,22"));
}

}  // namespace
