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

    PreviewWindow window{PreviewWindow::Messages::EditEvents};
};

enum class Close { CtrlEnter, Blur };

TEST_F(BlockEditor, AppliesEachEditOfTheTableAsTheHostWill) {
    for (const Close how : {Close::CtrlEnter, Close::Blur}) {
        for (const BlockEditCase& c : zun_test::kBlockEditCases) {
            if (!c.page_opens || (how == Close::Blur && !c.commit)) continue;
            SCOPED_TRACE(std::string(c.name) + (how == Close::Blur ? " (blur)" : " (Ctrl+Enter)"));
            window.render(QString::fromUtf16(c.text));
            ASSERT_TRUE(open_block(c.ls, c.le));
            ASSERT_NO_FATAL_FAILURE(window.expect_opened_as(c));

            type_over(QString::fromUtf16(c.typed));
            if (!c.commit) {
                QTest::keyClick(window.input(), Qt::Key_Escape);
            } else if (how == Close::CtrlEnter) {
                QTest::keyClick(window.input(), Qt::Key_Return, Qt::ControlModifier);
            } else {
                window.eval(QStringLiteral("document.activeElement.blur()"));
            }
            ASSERT_NO_FATAL_FAILURE(window.expect_closed_as(c));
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
    EXPECT_EQ(window.closed_kinds(), (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::EditEnd}));
    window.events.clear();
    ASSERT_TRUE(window.wait_for(QStringLiteral("Date.now() - zunLastClose >= 400")));
    EXPECT_EQ(window.eval(QStringLiteral("(function () { var block = document.querySelector('[data-ls=\"2\"]');"
                                         " zunOpen(block); zunClose(false);"
                                         " zunOpen(document.querySelector('[data-ls=\"2\"]'));"
                                         " return document.querySelectorAll('textarea').length; })()"))
                  .toInt(),
              0);
    EXPECT_EQ(window.closed_kinds(), (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::EditEnd}));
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

// Blocks out of sight keep a guessed height until they come near, so the
// document above a block may stand at another height after the render
// that follows an edit. The edited block stays where it stood, whether the
// edit rewrote it or deleted it (the next block takes its place).
TEST_F(BlockEditor, AnEditInALongTextKeepsTheEditedPlaceOnTheScreen) {
    QString text;
    const QString line = QStringLiteral("Длинный абзац с текстом, 漢字とかな, שורה בעברית, emoji 🙂 и ещё слова. ");
    for (int block = 0; block < 300; ++block) text += line.repeated(4 + block % 5) + QStringLiteral("\n\n");
    window.render(text);
    EXPECT_EQ(window.eval(QStringLiteral("getComputedStyle(document.querySelector('#content > p')).contentVisibility"))
                  .toString(),
              QStringLiteral("auto"));
    struct Case {
        const char* name;
        const char* typed;
        int ls;
        int stays_ls;  // the block that takes the edited place
    };
    for (const Case& c : {Case{"rewritten", "Новый текст 🙂", 400, 400}, Case{"deleted", "", 300, 300}}) {
        SCOPED_TRACE(c.name);
        // Scrolled down to the block a screen at a time, as a reader does:
        // the blocks above have been laid out and keep their real heights.
        window.eval(QStringLiteral("window.zunScrolled = false; window.dispatchEvent(new WheelEvent('wheel'));"
                                   " (async function () {"
                                   " var block = document.querySelector('#content > [data-ls=\"%1\"]');"
                                   " window.scrollTo(0, 0);"
                                   " while (block.getBoundingClientRect().top > innerHeight / 3) {"
                                   "   window.scrollBy(0, innerHeight / 2);"
                                   "   await new Promise(function (r) { requestAnimationFrame(function () {"
                                   "     requestAnimationFrame(r); }); }); }"
                                   " window.zunScrolled = true; })()")
                        .arg(c.ls));
        ASSERT_TRUE(window.wait_for(QStringLiteral("window.zunScrolled")));
        const double top = window.eval(QStringLiteral("document.querySelector('#content > [data-ls=\"%1\"]')"
                                                      ".getBoundingClientRect().top")
                                           .arg(c.ls))
                               .toDouble();
        window.events.clear();
        window.eval(QStringLiteral("zunLastClose = 0; zunOpen(document.querySelector('#content > [data-ls=\"%1\"]'));"
                                   " document.activeElement.value = %2; zunClose(true);")
                        .arg(c.ls)
                        .arg(PreviewWindow::js_string(QString::fromUtf8(c.typed))));
        ASSERT_EQ(window.closed_kinds(), (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::Edit,
                                                    PreviewEditEvent::EditEnd}));
        // The blocks coming into sight take their real heights over a few
        // frames; the block goes back to its place and stays there.
        const QString where = QStringLiteral("document.querySelector('#content > [data-ls=\"%1\"]')"
                                             ".getBoundingClientRect().top")
                                  .arg(c.stays_ls);
        EXPECT_TRUE(window.wait_for(QStringLiteral("Math.abs(%1 - %2) < 2").arg(where).arg(top)))
            << window.eval(where).toDouble() << " against " << top;
        window.eval(QStringLiteral("window.zunFramed = 0; (function count() { if (++zunFramed < 10)"
                                   " requestAnimationFrame(count); })()"));
        ASSERT_TRUE(window.wait_for(QStringLiteral("window.zunFramed >= 10")));
        EXPECT_NEAR(window.eval(where).toDouble(), top, 2.0);
    }
}

}  // namespace
