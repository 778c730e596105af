// The renderer's view in a real web engine (offscreen): loading before and
// after the first show, large pages, both navigation modes, page messages,
// the window's keys, the export states and written PDFs, and views destroyed
// while the engine still works for them.
#include <QAction>
#include <QDesktopServices>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "backend.h"
#include "doc_request.h"
#include "scratch_dir.h"
#include "web_view.h"

namespace fs = std::filesystem;
namespace backend = pagepaint::backend;

namespace {

constexpr int kWaitMs = 120000;  // the first page also starts the engine's processes

QString qs(const fs::path& path) { return QString::fromStdString(path.string()); }

// Records the links handed to the system.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto", "file", "smb", "custom-app"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto", "file", "smb", "custom-app"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Collects warning lines.
struct LogCatcher {
    static inline QStringList* lines = nullptr;
    QStringList caught;
    QtMessageHandler previous;
    LogCatcher() {
        lines = &caught;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (lines != nullptr) lines->append(text);
        });
    }
    ~LogCatcher() {
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
};

// A window holding one renderer view.
class ViewWindow {
public:
    ViewWindow() {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(800, 600);
        view_ = backend::create_view(window_.get());
        window_->setCentralWidget(view_);
    }

    QWidget* view() const { return view_; }
    WkWebView* wk() const { return qobject_cast<WkWebView*>(view_); }
    QMainWindow& window() { return *window_; }
    QWebEnginePage* page() const { return wk()->web() != nullptr ? wk()->web()->page() : nullptr; }

    void show() {
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kWaitMs));
        ASSERT_NE(page(), nullptr);
    }

    QVariant eval(const QString& script) {
        QVariant result;
        auto done = std::make_shared<bool>(false);
        page()->runJavaScript(script, [&result, done](const QVariant& value) {
            result = value;
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, kWaitMs)) ADD_FAILURE() << "no script result";
        return result;
    }
    bool wait_for(const QString& script) {
        return QTest::qWaitFor([&] { return eval(script).toBool(); }, kWaitMs);
    }
    // Waits for the next load to finish; its outcome.
    bool wait_loaded(QSignalSpy& spy, int count = 1) {
        return QTest::qWaitFor([&] { return spy.count() >= count; }, kWaitMs) && spy.last().at(0).toBool();
    }

    // A real click in the middle of the element.
    void click(const char* id) {
        const QVariantList at =
            eval(QStringLiteral("(function () { var b = document.getElementById('%1').getBoundingClientRect();"
                                " return [b.left + b.width / 2, b.top + b.height / 2]; })()")
                     .arg(QLatin1String(id)))
                .toList();
        ASSERT_EQ(at.size(), 2) << id;
        QWidget* target = wk()->web()->focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(at[0].toInt(), at[1].toInt()));
    }

    void destroy() {
        window_.reset();
        view_ = nullptr;
    }

private:
    std::unique_ptr<QMainWindow> window_;
    QWidget* view_ = nullptr;
};

QString page_with(const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Заметки</title></head><body>") +
           body + QStringLiteral("</body></html>");
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        WkWebView::export_timeout_ms = 10000;
        fs::create_directories(scratch_.path() / "assets");
        scratch_.write("assets/style.css", "body { color: rgb(1, 2, 3); }");
    }
    QUrl base() const { return QUrl::fromLocalFile(qs(scratch_.path() / "assets") + QLatin1Char('/')); }

    ScratchDir scratch_;
};

TEST_F(WebViewTest, APageGivenBeforeTheFirstShowLoadsOnceAtItWithItsBase) {
    ViewWindow w;
    backend::load_html(w.view(), page_with(QStringLiteral("<link rel=\"stylesheet\" href=\"style.css\">"
                                                          "<p id=\"p\">Привет, мир — 你好 — مرحبا 😀</p>")),
                       base());
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(w.wait_loaded(finished));
    EXPECT_TRUE(w.eval(QStringLiteral("document.querySelector('base').getAttribute('href')"))
                    .toString()
                    .startsWith(QStringLiteral("zun-asset://assets/?p=")));
    EXPECT_EQ(w.eval(QStringLiteral("document.getElementById('p').textContent")).toString(),
              QStringLiteral("Привет, мир — 你好 — مرحبا 😀"));
    EXPECT_TRUE(w.wait_for(QStringLiteral("getComputedStyle(document.body).color === 'rgb(1, 2, 3)'")));
    // Showing again loads nothing new.
    w.window().hide();
    w.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window(), kWaitMs));
    EXPECT_EQ(w.eval(QStringLiteral("1")).toInt(), 1);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(WebViewTest, LargePagesShow) {
    for (const int megabytes : {3, 5}) {
        ViewWindow w;
        w.show();
        QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
        // Latin and Cyrillic text (fonts for CJK would be searched for on
        // every run here), with one line of the rest.
        QString text = QStringLiteral("中文 😀 עברית\r\n");
        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog. Съешь же ещё этих булок.\r\n");
        while (text.size() < megabytes * 1024 * 1024) text += line;
        backend::load_html(w.view(), page_with(QStringLiteral("<pre id=\"t\">") + text + QStringLiteral("</pre>")),
                           base());
        ASSERT_TRUE(w.wait_loaded(finished)) << megabytes << " MB";
        EXPECT_EQ(w.eval(QStringLiteral("document.getElementById('t').textContent.length")).toLongLong(),
                  text.size() - text.count(QLatin1Char('\r')))
            << megabytes << " MB";
    }
}

TEST_F(WebViewTest, AnEmptyPageIsIgnored) {
    ViewWindow w;
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    backend::load_html(w.view(), page_with(QStringLiteral("<p id=\"p\">kept</p>")), base());
    ASSERT_TRUE(w.wait_loaded(finished));
    backend::load_html(w.view(), QString(), base());
    EXPECT_EQ(w.eval(QStringLiteral("document.getElementById('p').textContent")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(WebViewTest, OneLoadInFlightTheLastPageShows) {
    ViewWindow w;
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    backend::load_html(w.view(), page_with(QStringLiteral("<p>first</p>")), base());
    ASSERT_TRUE(w.wait_loaded(finished));
    int sent = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        ++sent;
        backend::load_html(w.view(),
                           page_with(QStringLiteral("<script>var t = Date.now(); while (Date.now() - t < 300) {}"
                                                    "</script><p id=\"n\">%1</p>")
                                         .arg(sent)),
                           base());
        if (sent == 10) typing.stop();
    });
    typing.start(50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent == 10; }, kWaitMs));
    EXPECT_TRUE(w.wait_for(QStringLiteral("document.getElementById('n') !== null && "
                                          "document.getElementById('n').textContent === '10'")));
}

TEST_F(WebViewTest, NullViewsDoNothing) {
    EXPECT_FALSE(backend::load_document(nullptr, WebDocument{}));
    backend::load_html(nullptr, QStringLiteral("x"), QUrl());
    backend::set_message_handler(nullptr, [](const QString&) {});
    int calls = 0;
    bool result = true;
    backend::export_pdf(nullptr, QStringLiteral("/tmp/x.pdf"), [&](bool ok) { ++calls, result = ok; });
    backend::render_and_export_pdf(nullptr, QStringLiteral("x"), QUrl(), QStringLiteral("/tmp/x.pdf"),
                                   [&](bool ok) { ++calls, result = result || ok; });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result);
    EXPECT_TRUE(backend::supports_pdf_export());
}

// ---- navigation

TEST_F(WebViewTest, AssetModeLinksOpenOutsideOnlyForWebAndMail) {
    UrlCatcher catcher;
    LogCatcher log;
    ViewWindow w;
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    backend::load_html(w.view(),
                       page_with(QStringLiteral("<a id=\"https\" href=\"https://example.org/страница\">w</a>"
                                                "<a id=\"mail\" href=\"mailto:a@example.org\">m</a>"
                                                "<a id=\"file\" href=\"file:///etc/passwd\">f</a>"
                                                "<a id=\"smb\" href=\"smb://server/share\">s</a>"
                                                "<a id=\"custom\" href=\"custom-app://run\">c</a>"
                                                "<a id=\"local\" href=\"other.html\">o</a>"
                                                "<a id=\"anchor\" href=\"#far\">a</a>"
                                                "<div style=\"height: 5000px\"></div><h2 id=\"far\">далеко</h2>")),
                       base());
    ASSERT_TRUE(w.wait_loaded(finished));
    w.eval(QStringLiteral("window.marker = 'живой'"));
    struct Case {
        const char* id;
        const char* opened;  // null: refused
        bool logged;         // refused by the renderer (file: links the engine refuses itself)
    };
    const Case cases[] = {
        {"https", "https://example.org/страница", false}, {"mail", "mailto:a@example.org", false},
        {"file", nullptr, false}, {"smb", nullptr, true}, {"custom", nullptr, true}, {"local", nullptr, true},
    };
    for (const Case& c : cases) {
        catcher.opened.clear();
        const qsizetype lines = log.caught.size();
        w.click(c.id);
        if (c.opened != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.opened.isEmpty(); }, kWaitMs)) << c.id;
            EXPECT_EQ(catcher.opened.value(0), QUrl(QString::fromUtf8(c.opened))) << c.id;
        } else if (c.logged) {
            const auto refused = [&] {
                for (qsizetype i = lines; i < log.caught.size(); ++i)
                    if (log.caught[i].startsWith(QStringLiteral("[pagepaint] refused link: "))) return true;
                return false;
            };
            EXPECT_TRUE(QTest::qWaitFor(refused, kWaitMs)) << c.id;
        }
        // The page stays.
        EXPECT_EQ(w.eval(QStringLiteral("window.marker")).toString(), QStringLiteral("живой")) << c.id;
        if (c.opened == nullptr) EXPECT_TRUE(catcher.opened.isEmpty()) << c.id;
    }
    w.click("anchor");
    EXPECT_TRUE(w.wait_for(QStringLiteral("window.scrollY > 1000")));
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_EQ(w.eval(QStringLiteral("window.marker")).toString(), QStringLiteral("живой"));
}

TEST_F(WebViewTest, DocumentModeShowsItsEntryOnceAndNothingElse) {
    UrlCatcher catcher;
    ViewWindow w;
    WebDocument doc;
    doc.html = page_with(QStringLiteral("<a id=\"web\" href=\"https://example.org/путь\">w</a>"
                                        "<a id=\"same\" href=\"https://doc/x\">s</a>"
                                        "<a id=\"local\" href=\"other.html\">o</a>"
                                        "<a id=\"anchor\" href=\"#far\">a</a>"
                                        "<a id=\"blank\" href=\"#far\" target=\"_blank\">n</a>"
                                        "<div style=\"height: 5000px\"></div><h2 id=\"far\">далеко</h2>"))
                   .toUtf8();
    doc.folder = qs(scratch_.path());
    doc.entry = QStringLiteral("отчёт 1.html");
    doc.csp = "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'";
    doc.scripts = true;
    scratch_.write("other.html", "<p>other</p>");
    EXPECT_TRUE(backend::load_document(w.view(), doc));
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(w.wait_loaded(finished));
    EXPECT_EQ(w.page()->url(), pagepaint::doc_entry_url(pagepaint::kDocPrefix, doc.entry));

    // An anchor scrolls.
    w.eval(QStringLiteral("window.marker = 'живой'"));
    w.click("anchor");
    EXPECT_TRUE(w.wait_for(QStringLiteral("window.scrollY > 1000")));
    w.eval(QStringLiteral("window.scrollTo(0, 0); 0"));
    ASSERT_TRUE(w.wait_for(QStringLiteral("window.scrollY === 0")));
    // Reloading the entry is refused: the page keeps its state.
    w.page()->triggerAction(QWebEnginePage::Reload);
    w.eval(QStringLiteral("location.reload()"));
    for (const char* id : {"local", "same", "blank"}) w.click(id);
    w.click("web");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.opened.isEmpty(); }, kWaitMs));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/путь"))});
    EXPECT_EQ(w.eval(QStringLiteral("window.marker")).toString(), QStringLiteral("живой"));
    EXPECT_TRUE(w.page()->url().path().endsWith(QStringLiteral(".html")));
    // A page of document mode has no way to post.
    EXPECT_EQ(w.eval(QStringLiteral("typeof window.webkit")).toString(), QStringLiteral("undefined"));
}

TEST_F(WebViewTest, DocumentScriptsOffMeansNoScriptRuns) {
    ViewWindow w;
    WebDocument doc;
    doc.html = page_with(QStringLiteral("<p id=\"p\">static</p><script>document.getElementById('p').textContent"
                                        " = 'ran'; document.title = 'ran';</script>"))
                   .toUtf8();
    doc.entry = QStringLiteral("page.html");
    doc.csp = "default-src 'none'; script-src 'unsafe-inline'";
    doc.scripts = false;
    backend::load_document(w.view(), doc);
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(w.wait_loaded(finished));
    EXPECT_EQ(w.page()->title(), QStringLiteral("Заметки"));
}

TEST_F(WebViewTest, LoadHtmlAfterADocumentStaysInDocumentMode) {
    UrlCatcher catcher;
    ViewWindow w;
    WebDocument doc;
    doc.html = page_with(QStringLiteral("<p>doc</p>")).toUtf8();
    doc.entry = QStringLiteral("page.html");
    doc.scripts = true;
    backend::load_document(w.view(), doc);
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(w.wait_loaded(finished));
    std::vector<QString> got;
    backend::set_message_handler(w.view(), [&](const QString& text) { got.push_back(text); });
    backend::load_html(w.view(), page_with(QStringLiteral("<p id=\"p\">asset</p>")), base());
    ASSERT_TRUE(w.wait_loaded(finished, 2));
    EXPECT_TRUE(w.wk()->in_doc_mode());
    EXPECT_EQ(w.eval(QStringLiteral("document.getElementById('p').textContent")).toString(), QStringLiteral("asset"));
    EXPECT_EQ(w.eval(QStringLiteral("typeof window.webkit")).toString(), QStringLiteral("undefined"));
    EXPECT_TRUE(got.empty());
}

// ---- messages

TEST_F(WebViewTest, PageMessagesArriveAsJsonText) {
    LogCatcher log;
    ViewWindow w;
    std::vector<QString> got;
    backend::set_message_handler(w.view(), [&](const QString& text) { got.push_back(text); });
    backend::load_html(w.view(), page_with(QStringLiteral("<p>messages</p>")), base());
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(w.wait_loaded(finished));
    struct Case {
        const char* body;      // a script expression
        const char* expected;  // null: dropped
    };
    const Case cases[] = {
        {"'привет 😀 مرحبا'", "\"привет 😀 مرحبا\""},
        {"'<b>bold</b>'", "\"<b>bold</b>\""},
        {"{kind: 'edit', first: 2, text: '中文'}", "{\"first\":2,\"kind\":\"edit\",\"text\":\"中文\"}"},
        {"[1, 'two', null]", "[1,\"two\",null]"},
        {"42", nullptr},
        {"true", nullptr},
        {"null", nullptr},
        {"'zun:render-done'", nullptr},
    };
    for (const Case& c : cases) {
        got.clear();
        const qsizetype lines = log.caught.size();
        w.eval(QStringLiteral("window.webkit.messageHandlers.zun.postMessage(%1); 0").arg(QString::fromUtf8(c.body)));
        // A marker message after it: everything before has arrived.
        w.eval(QStringLiteral("window.webkit.messageHandlers.zun.postMessage('end'); 0"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !got.empty() && got.back() == QStringLiteral("\"end\""); }, kWaitMs))
            << c.body;
        got.pop_back();
        if (c.expected != nullptr) {
            EXPECT_EQ(got, std::vector<QString>{QString::fromUtf8(c.expected)}) << c.body;
        } else {
            EXPECT_TRUE(got.empty()) << c.body;
        }
        if (c.expected == nullptr && QByteArray(c.body).front() != '\'') {
            EXPECT_TRUE(log.caught.mid(lines).contains(
                QStringLiteral("[pagepaint] dropped page message: unserializable body")))
                << c.body;
        }
    }
}

TEST_F(WebViewTest, EditBeginAndEndActAndArePassedOn) {
    ViewWindow w;
    std::vector<QString> got;
    backend::set_message_handler(w.view(), [&](const QString& text) { got.push_back(text); });
    backend::load_html(w.view(), page_with(QStringLiteral("<p>edit</p>")), base());
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(w.wait_loaded(finished));
    w.eval(QStringLiteral("window.webkit.messageHandlers.zun.postMessage('zun:edit-begin'); 0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, kWaitMs));
    EXPECT_EQ(got[0], QStringLiteral("\"zun:edit-begin\""));
    EXPECT_TRUE(w.wk()->web()->blockEditorOpen);
    w.eval(QStringLiteral("window.webkit.messageHandlers.zun.postMessage('zun:edit-end'); 0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, kWaitMs));
    EXPECT_EQ(got[1], QStringLiteral("\"zun:edit-end\""));
    EXPECT_FALSE(w.wk()->web()->blockEditorOpen);
    // A new page closes the block editor.
    w.eval(QStringLiteral("window.webkit.messageHandlers.zun.postMessage('zun:edit-begin'); 0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 3; }, kWaitMs));
    backend::load_html(w.view(), page_with(QStringLiteral("<p>next</p>")), base());
    EXPECT_FALSE(w.wk()->web()->blockEditorOpen);
}

// ---- keys

TEST_F(WebViewTest, TheWindowsShortcutsWinOverThePageUnlessItsBlockEditorIsOpen) {
    ViewWindow w;
    struct Shortcut {
        const char* name;
        QKeySequence keys;
        int fired = 0;
    };
    std::vector<Shortcut> shortcuts = {
        {"undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},           {"redo", QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"shift redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, {"copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"select all", QKeySequence(Qt::CTRL | Qt::Key_A)},     {"paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"cut", QKeySequence(Qt::CTRL | Qt::Key_X)},            {"refresh", QKeySequence(Qt::CTRL | Qt::Key_F5)},
    };
    std::vector<std::unique_ptr<QAction>> actions;
    for (Shortcut& s : shortcuts) {
        auto action = std::make_unique<QAction>();
        action->setShortcut(s.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action.get(), &QAction::triggered, [&s] { ++s.fired; });
        w.window().addAction(action.get());
        actions.push_back(std::move(action));
    }
    backend::load_html(w.view(),
                       page_with(QStringLiteral("<textarea id=\"t\" autofocus>текст</textarea>")), base());
    w.show();
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(w.wait_loaded(finished));
    w.window().activateWindow();
    w.wk()->web()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.wk()->web()->focusProxy() != nullptr &&
                                             w.wk()->web()->focusProxy()->hasFocus(); },
                                kWaitMs));
    struct Case {
        QKeyCombination key;
        bool block_editor_open;
        const char* window_gets;  // null: the page keeps it
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_Z, false, "undo"},
        {Qt::CTRL | Qt::Key_Y, false, "redo"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, false, "shift redo"},
        {Qt::CTRL | Qt::Key_F5, false, "refresh"},
        {Qt::CTRL | Qt::Key_C, false, nullptr},
        {Qt::CTRL | Qt::Key_A, false, nullptr},
        {Qt::CTRL | Qt::Key_V, false, nullptr},
        {Qt::CTRL | Qt::Key_X, false, nullptr},
        {Qt::CTRL | Qt::Key_Z, true, nullptr},
        {Qt::CTRL | Qt::Key_Y, true, nullptr},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, true, nullptr},
        {Qt::CTRL | Qt::Key_F5, true, "refresh"},
    };
    QWindow* handle = w.window().windowHandle();
    for (const Case& c : cases) {
        w.wk()->web()->blockEditorOpen = c.block_editor_open;
        for (Shortcut& s : shortcuts) s.fired = 0;
        QTest::keyClick(handle, c.key.key(), c.key.keyboardModifiers());
        const QString name = QKeySequence(c.key).toString();
        for (const Shortcut& s : shortcuts) {
            const bool expected = c.window_gets != nullptr && QByteArray(c.window_gets) == s.name;
            EXPECT_EQ(s.fired, expected ? 1 : 0) << name.toStdString() << " open " << c.block_editor_open << " "
                                                 << s.name;
        }
    }
}

// ---- export

class ExportTest : public WebViewTest {
protected:
    static QString pdftotext(const QString& path) {
        QProcess run;
        run.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                QStringLiteral("-")});
        run.waitForFinished(kWaitMs);
        return QString::fromUtf8(run.readAllStandardOutput());
    }
    static QString pdfinfo(const QString& path) {
        QProcess run;
        run.start(QStringLiteral("pdfinfo"), {path});
        run.waitForFinished(kWaitMs);
        return QString::fromUtf8(run.readAllStandardOutput());
    }
    static QString render_done_page(const QString& body) {
        return page_with(body + QStringLiteral("<script>setTimeout(function () {"
                                               " window.webkit.messageHandlers.zun.postMessage('zun:render-done');"
                                               " }, 50);</script>"));
    }
};

TEST_F(ExportTest, ANeverShownViewFailsBeforeReturning) {
    ViewWindow w;
    int calls = 0;
    bool result = true;
    backend::export_pdf(w.view(), qs(scratch_.path("a.pdf")), [&](bool ok) { ++calls, result = ok; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    // Not in a shown window either.
    auto* loose = backend::create_view(nullptr);
    calls = 0;
    backend::export_pdf(loose, qs(scratch_.path("b.pdf")), [&](bool ok) { ++calls, result = ok; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    delete loose;
    // A render-and-export on it ends false at the timeout.
    WkWebView::export_timeout_ms = 300;
    std::optional<bool> outcome;
    backend::render_and_export_pdf(w.view(), render_done_page(QStringLiteral("x")), base(),
                                   qs(scratch_.path("c.pdf")), [&](bool ok) { outcome = ok; });
    EXPECT_FALSE(outcome.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_FALSE(*outcome);
    EXPECT_FALSE(fs::exists(scratch_.path("c.pdf")));
}

TEST_F(ExportTest, WritesAnA4PdfHoldingThePagesText) {
    ViewWindow w;
    w.show();
    QString body;
    for (int i = 0; i < 120; ++i)
        body += QStringLiteral("<p>Строка %1: the quick brown fox — éàü</p>").arg(i);
    std::optional<bool> outcome;
    const QString path = qs(scratch_.path("Отчёт 1.pdf"));
    backend::render_and_export_pdf(w.view(), render_done_page(body), base(), path, [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    ASSERT_TRUE(*outcome);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
    const QString info = pdfinfo(path);
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    const QString text = pdftotext(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Строка 0: the quick brown fox"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Строка 119"))) << text.right(400).toStdString();

    // The page now shown prints too.
    outcome.reset();
    const QString again = qs(scratch_.path("again.pdf"));
    backend::export_pdf(w.view(), again, [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_TRUE(*outcome);
    EXPECT_TRUE(pdftotext(again).contains(QStringLiteral("Строка 5")));
}

TEST_F(ExportTest, AWriteThatFailsLeavesNoFile) {
    ViewWindow w;
    w.show();
    scratch_.write("folder", "a regular file");
    std::optional<bool> outcome;
    const QString path = qs(scratch_.path("folder") / "out.pdf");
    backend::render_and_export_pdf(w.view(), render_done_page(QStringLiteral("<p>x</p>")), base(), path,
                                   [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_FALSE(*outcome);
    EXPECT_FALSE(fs::exists(fs::path(path.toStdString())));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(scratch_.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left.size(), 2u);  // assets and the file
}

TEST_F(ExportTest, ExportStates) {
    ViewWindow w;
    w.show();
    std::vector<QString> got;
    backend::set_message_handler(w.view(), [&](const QString& text) { got.push_back(text); });
    QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);

    // Render-done with no export running is neither acted on nor passed on.
    backend::load_html(w.view(), render_done_page(QStringLiteral("<p>idle</p>")), base());
    ASSERT_TRUE(w.wait_loaded(finished));
    w.eval(QStringLiteral("window.webkit.messageHandlers.zun.postMessage('after'); 0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.empty(); }, kWaitMs));
    EXPECT_EQ(got, std::vector<QString>{QStringLiteral("\"after\"")});

    // Two exports in a row: only the second is called.
    std::vector<std::pair<int, bool>> calls;
    backend::render_and_export_pdf(w.view(), render_done_page(QStringLiteral("one")), base(),
                                   qs(scratch_.path("one.pdf")), [&](bool ok) { calls.push_back({1, ok}); });
    backend::render_and_export_pdf(w.view(), render_done_page(QStringLiteral("two")), base(),
                                   qs(scratch_.path("two.pdf")), [&](bool ok) { calls.push_back({2, ok}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, kWaitMs));
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_FALSE(fs::exists(scratch_.path("one.pdf")));
    EXPECT_TRUE(pdftotext(qs(scratch_.path("two.pdf"))).contains(QStringLiteral("two")));

    // A load_html while waiting replaces the export page, which never says
    // it is rendered: false at the timeout.
    WkWebView::export_timeout_ms = 1500;
    calls.clear();
    backend::render_and_export_pdf(w.view(), render_done_page(QStringLiteral("three")), base(),
                                   qs(scratch_.path("three.pdf")), [&](bool ok) { calls.push_back({3, ok}); });
    backend::load_html(w.view(), page_with(QStringLiteral("<p>typed</p>")), base());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, kWaitMs));
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{3, false}}));
    EXPECT_FALSE(fs::exists(scratch_.path("three.pdf")));
}

// ---- destruction

TEST_F(ExportTest, AViewDestroyedWhileTheEngineWorksCallsNothingBack) {
    ScratchDir big;
    big.write("big.bin", std::string(8 * 1024 * 1024, 'b'));
    for (int stage = 0; stage < 3; ++stage) {
        int calls = 0;
        {
            ViewWindow w;
            w.show();
            backend::set_message_handler(w.view(), [&](const QString&) { ++calls; });
            QSignalSpy finished(w.page(), &QWebEnginePage::loadFinished);
            if (stage == 0) {
                // During a request of the page.
                WebDocument doc;
                doc.html = page_with(QStringLiteral("<img src=\"big.bin\">")).toUtf8();
                doc.folder = qs(big.path());
                doc.entry = QStringLiteral("p.html");
                doc.csp = "img-src 'self'";
                backend::load_document(w.view(), doc);
            } else if (stage == 1) {
                // During a load.
                backend::load_html(w.view(), render_done_page(QStringLiteral("<p>load</p>")), base());
            } else {
                // During an export's print.
                backend::render_and_export_pdf(w.view(), render_done_page(QStringLiteral("<p>print</p>")), base(),
                                               qs(scratch_.path("gone.pdf")), [&](bool) { ++calls; });
                ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, kWaitMs));
            }
            w.destroy();
        }
        // Another view's full load lets the engine finish what it had.
        ViewWindow other;
        other.show();
        QSignalSpy finished(other.page(), &QWebEnginePage::loadFinished);
        backend::load_html(other.view(), page_with(QStringLiteral("<p>other</p>")), base());
        ASSERT_TRUE(other.wait_loaded(finished));
        other.eval(QStringLiteral("1"));
        EXPECT_EQ(calls, 0) << stage;
    }
}

}  // namespace

#include "web_view_test.moc"
