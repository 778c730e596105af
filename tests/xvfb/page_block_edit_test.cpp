// The Markdown preview's block editor in a real window on an X server of the
// test's own, used as a person would with xdotool: each case of the shared
// block-edit table opened with a double click of the X mouse, typed over on
// the X keyboard, committed with Ctrl+Enter or by clicking beside the text
// area, or cancelled with Escape; the events the host gets and the text the
// page renders next. Each step waits for the page to show what the keys did.
// Skips where Xvfb or xdotool is missing.

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <vector>

#include "block_edit_cases.h"
#include "preview_window.h"
#include "typed_keys.h"
#include "qt_printers.h"
#include "xvfb_display.h"

extern zun_test::XvfbDisplay* page_test_display;

namespace {

using zun_test::BlockEditCase;
using zun_test::PreviewWindow;

// The table's typed texts, each character the US keymap lacks bound to a
// key of its own on Qt's connection to the X server.
bool bind_typed_characters() {
    QString typed;
    for (const BlockEditCase& c : zun_test::kBlockEditCases) typed += QString::fromUtf16(c.typed);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr && zun_test::bind_typed_characters(x11->connection(), typed);
}

class PageBlockEdit : public ::testing::Test {
protected:
    void SetUp() override {
        if (page_test_display == nullptr) GTEST_SKIP() << "no Xvfb or xdotool";
        static const bool bound = bind_typed_characters();
        ASSERT_TRUE(bound);
        ASSERT_TRUE(window.ready());
        ASSERT_NO_FATAL_FAILURE(window.show());
        top = window.view->window();
        xdotool({"windowfocus", "--sync", window_id()});
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == top->windowHandle(); },
                                    zun_test::kPageWaitMs));
    }

    QString window_id() const { return QString::number(top->winId()); }

    void xdotool(const QStringList& arguments) {
        ASSERT_FALSE(page_test_display->xdotool(arguments).isEmpty()) << arguments.join(u' ').toStdString();
    }

    // A point of the page in the top-level window's pixels.
    QPoint in_window(QPoint page_point) const { return window.input()->mapTo(top, page_point); }

    void click_at(QPoint page_point, int clicks) {
        const QPoint at = in_window(page_point);
        xdotool({"mousemove", "--window", window_id(), "--sync", QString::number(at.x()), QString::number(at.y()),
                 "click", "--repeat", QString::number(clicks), "--delay", "80", "1"});
    }

    bool editor_open() {
        return window.wait_for(QStringLiteral("document.activeElement && "
                                              "document.activeElement.className === 'zun-block-edit'"));
    }

    // Opens the block [ls, le) with a double click of the X mouse.
    bool open_block(int ls, int le) {
        const QPoint at =
            window.centre_of(QStringLiteral("#content [data-ls=\"%1\"][data-le=\"%2\"]").arg(ls).arg(le));
        if (at.isNull()) return false;
        // No double click counts within 400 ms of the last close.
        EXPECT_TRUE(window.wait_for(QStringLiteral("Date.now() - zunLastClose >= 400")));
        window.events.clear();
        click_at(at, 2);
        return editor_open();
    }

    void wait_for_value(const QString& value) {
        ASSERT_TRUE(window.wait_for(
            QStringLiteral("document.activeElement.value === %1").arg(PreviewWindow::js_string(value))))
            << "wanted " << value.toStdString() << ", the editor holds "
            << window.eval(QStringLiteral("document.activeElement.value")).toString().toStdString();
    }

    // Replaces the editor's text on the X keyboard: select all and delete,
    // then the text a character at a time, a line feed as Return, a
    // character beyond 16 bits pasted from the clipboard. Each
    // character is waited for in the editor before the next.
    void type_over(const QString& text) {
        xdotool({"key", "--clearmodifiers", "ctrl+a", "Delete"});
        ASSERT_NO_FATAL_FAILURE(wait_for_value(QString()));
        QString typed;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
            const QString character = text.mid(i, length);
            i += length;
            if (character == u"\n") {
                xdotool({"key", "--clearmodifiers", "Return"});
            } else if (length == 2) {
                // As an emoji picker leaves it: on the clipboard, then pasted.
                QGuiApplication::clipboard()->setText(character);
                xdotool({"key", "--clearmodifiers", "ctrl+v"});
            } else {
                xdotool({"type", "--clearmodifiers", "--delay", "40", character});
            }
            typed += character;
            ASSERT_NO_FATAL_FAILURE(wait_for_value(typed));
        }
    }

    PreviewWindow window{PreviewWindow::Messages::EditEvents};
    QWidget* top = nullptr;
};

enum class Close { CtrlEnter, ClickBeside };

TEST_F(PageBlockEdit, AppliesEachEditOfTheTableTypedOnTheKeyboard) {
    for (const Close how : {Close::CtrlEnter, Close::ClickBeside}) {
        for (const BlockEditCase& c : zun_test::kBlockEditCases) {
            if (!c.page_opens || (how == Close::ClickBeside && !c.commit)) continue;
            SCOPED_TRACE(std::string(c.name) + (how == Close::ClickBeside ? " (click beside)" : " (Ctrl+Enter)"));
            window.render(QString::fromUtf16(c.text));
            ASSERT_TRUE(open_block(c.ls, c.le));
            ASSERT_NO_FATAL_FAILURE(window.expect_opened_as(c));

            ASSERT_NO_FATAL_FAILURE(type_over(QString::fromUtf16(c.typed)));
            if (!c.commit) {
                xdotool({"key", "--clearmodifiers", "Escape"});
            } else if (how == Close::CtrlEnter) {
                xdotool({"key", "--clearmodifiers", "ctrl+Return"});
            } else {
                // The page's empty foot, well below the short texts of the table.
                click_at(QPoint(window.input()->width() / 2, window.input()->height() - 12), 1);
            }
            ASSERT_NO_FATAL_FAILURE(window.expect_closed_as(c));
        }
    }
}

TEST_F(PageBlockEdit, ADoubleClickedWordOpensSelectedAndASecondDoubleClickRightAfterAnEscapeOpensNothing) {
    window.render(QStringLiteral("Один два три два **два** конец\n\nשלום עולם\n"));
    // The third "два" (the bold one), as the X double click selects it.
    click_at(window.centre_of(QStringLiteral("#content strong")), 2);
    ASSERT_TRUE(editor_open());
    EXPECT_EQ(window.eval(QStringLiteral("[document.activeElement.selectionStart, document.activeElement.selectionEnd]"
                                         ".join(',')"))
                  .toString(),
              QStringLiteral("19,22"));
    xdotool({"key", "--clearmodifiers", "Escape"});
    EXPECT_EQ(window.closed_kinds(), (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::EditEnd}));

    // A double click within the pause after a close opens nothing (the
    // close moved into the future, so that a loaded machine cannot let the
    // pause pass before the clicks arrive); after the pause one opens.
    window.events.clear();
    const QPoint hebrew = window.centre_of(QStringLiteral("#content [data-ls=\"2\"]"));
    window.eval(QStringLiteral("zunLastClose = Date.now() + 5000; window.zunDoubleClicks = 0;"
                               " document.addEventListener('dblclick', function () { zunDoubleClicks++; })"));
    click_at(hebrew, 2);
    // The counter runs after the page's own handler: once it counted, the
    // page has decided.
    ASSERT_TRUE(window.wait_for(QStringLiteral("zunDoubleClicks === 1")));
    EXPECT_TRUE(window.events.empty());
    EXPECT_EQ(window.eval(QStringLiteral("document.querySelectorAll('textarea').length")).toInt(), 0);
    window.eval(QStringLiteral("zunLastClose = 0"));
    EXPECT_TRUE(open_block(2, 3));
}

}  // namespace
