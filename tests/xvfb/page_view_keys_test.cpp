// The renderer's view in a real window on an X server of the test's own, the
// keys typed with xdotool as a user's keyboard would: the window's undo,
// redo and refresh win over the page while the page's block editor is
// closed; copy, select all, paste and cut stay in the page and act there;
// with the block editor open its undo and redo keys stay in the page too.
// Skips where Xvfb or xdotool is missing.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backend.h"
#include "web_view.h"
#include "xvfb_display.h"

extern zun_test::XvfbDisplay* page_test_display;

namespace {

namespace backend = pagepaint::backend;

constexpr int kWaitMs = 120000;
const QString kText = QStringLiteral("текст 漢字 🙂 שלום");

struct Shortcut {
    const char* name;
    QKeySequence keys;
    int fired = 0;
};

class PageKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (page_test_display == nullptr) GTEST_SKIP() << "no Xvfb or xdotool";
        window = std::make_unique<QMainWindow>();
        window->resize(700, 500);
        view = backend::create_view(window.get());
        window->setCentralWidget(view);
        shortcuts = {
            {"undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
            {"redo", QKeySequence(Qt::CTRL | Qt::Key_Y)},
            {"shift redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
            {"copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
            {"select all", QKeySequence(Qt::CTRL | Qt::Key_A)},
            {"paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
            {"cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
            {"refresh", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        };
        for (Shortcut& s : shortcuts) {
            auto action = std::make_unique<QAction>();
            action->setShortcut(s.keys);
            action->setShortcutContext(Qt::WindowShortcut);
            QObject::connect(action.get(), &QAction::triggered, [&s] { ++s.fired; });
            window->addAction(action.get());
            actions.push_back(std::move(action));
        }
        backend::load_html(view,
                           QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                          "<textarea id=\"t\" autofocus>") +
                               kText + QStringLiteral("</textarea></body></html>"),
                           QUrl(QStringLiteral("file:///nowhere/")));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
        QWebEnginePage* page = web()->page();
        ASSERT_NE(page, nullptr);
        QSignalSpy finished(page, &QWebEnginePage::loadFinished);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, kWaitMs));
        ASSERT_TRUE(finished.last().at(0).toBool());
        // The X focus on the window, as a click of the user would give it.
        page_test_display->xdotool({"windowfocus", "--sync", QString::number(window->winId())});
        window->activateWindow();
        web()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QGuiApplication::focusWindow() == window->windowHandle() && web()->focusProxy() != nullptr &&
                       web()->focusProxy()->hasFocus();
            },
            kWaitMs));
        ASSERT_TRUE(wait_for("document.activeElement && document.activeElement.id === 't'"));
    }

    ZunWebView* web() const { return qobject_cast<WkWebView*>(view)->web(); }

    QVariant eval(const QString& script) {
        QVariant result;
        auto done = std::make_shared<bool>(false);
        web()->page()->runJavaScript(script, [&result, done](const QVariant& value) {
            result = value;
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, kWaitMs)) ADD_FAILURE() << "no script result";
        return result;
    }
    bool wait_for(const QString& script) {
        return QTest::qWaitFor([&] { return eval(script).toBool(); }, kWaitMs);
    }
    QString value() { return eval(QStringLiteral("document.getElementById('t').value")).toString(); }

    // Types the chord on the X server's keyboard, then a refresh, which the
    // window takes: once it fired, every key before it was handled.
    void type(const QString& chord) {
        const int refreshes = fired("refresh");
        ASSERT_FALSE(page_test_display->xdotool({"key", "--clearmodifiers", chord, "ctrl+F5"}).isEmpty()) << chord.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired("refresh") > refreshes; }, kWaitMs)) << chord.toStdString();
    }
    int fired(const char* name) const {
        for (const Shortcut& s : shortcuts)
            if (QByteArray(s.name) == name) return s.fired;
        return -1;
    }
    // The window's actions that fired since the last call, refresh left out.
    QStringList window_got() {
        QStringList names;
        for (Shortcut& s : shortcuts) {
            if (QByteArray(s.name) != "refresh" && s.fired > 0) names << QString::fromLatin1(s.name);
            s.fired = 0;
        }
        return names;
    }

    std::unique_ptr<QMainWindow> window;
    QWidget* view = nullptr;
    std::vector<Shortcut> shortcuts;
    std::vector<std::unique_ptr<QAction>> actions;
};

TEST_F(PageKeys, TheWindowTakesUndoRedoAndRefreshWhileThePageKeepsItsEditingKeys) {
    struct Case {
        const char* chord;
        bool block_editor_open;
        QStringList window_gets;
        const char* page_check;  // a script true once the page acted; null: nothing to see
    };
    const QString all = QString::number(kText.size());
    const std::vector<Case> cases = {
        // The page's own keys: select all, copy, cut and paste act in the text.
        {"ctrl+a", false, {}, nullptr},
        {"ctrl+c", false, {}, nullptr},
        {"ctrl+x", false, {}, "document.getElementById('t').value === ''"},
        {"ctrl+v", false, {}, nullptr},
        // The window's keys while the block editor is closed.
        {"ctrl+z", false, {"undo"}, nullptr},
        {"ctrl+y", false, {"redo"}, nullptr},
        {"ctrl+shift+z", false, {"shift redo"}, nullptr},
        // The block editor's own undo and redo.
        {"ctrl+z", true, {}, "document.getElementById('t').value === ''"},
        {"ctrl+y", true, {}, nullptr},
        {"ctrl+shift+z", true, {}, nullptr},
    };
    for (const Case& c : cases) {
        web()->blockEditorOpen = c.block_editor_open;
        window_got();
        type(QString::fromLatin1(c.chord));
        EXPECT_EQ(window_got(), c.window_gets) << c.chord << " open " << c.block_editor_open;
        if (c.page_check != nullptr) EXPECT_TRUE(wait_for(QString::fromLatin1(c.page_check))) << c.chord;
        const QString chord = QString::fromLatin1(c.chord);
        if (chord == "ctrl+a" && !c.block_editor_open) {
            EXPECT_TRUE(wait_for("(function () { var t = document.getElementById('t');"
                                 " return t.selectionStart === 0 && t.selectionEnd === " + all + "; })()"));
        } else if (chord == "ctrl+c") {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == kText; }, kWaitMs))
                << QGuiApplication::clipboard()->text().toStdString();
        } else if (chord == "ctrl+v" || (chord == "ctrl+z" && !c.block_editor_open)) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return value() == kText; }, kWaitMs)) << c.chord;
        }
    }
    // The block editor's redo brought back what its undo took.
    EXPECT_TRUE(QTest::qWaitFor([&] { return value() == kText; }, kWaitMs)) << value().toStdString();
}

}  // namespace
