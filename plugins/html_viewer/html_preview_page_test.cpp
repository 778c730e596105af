// The HTML preview in the real web engine (offscreen), through the provider
// loaded from its file: what the locked-down document loads from its folder
// and refuses from elsewhere, the entry of a file without a path, names
// with spaces and non-ASCII letters, what the policy blocks, and a second
// document replacing the first. Scripts of the page never run, so the test
// looks at the page from a world of its own.
#include <QMainWindow>
#include <QPluginLoader>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

#include "qt_printers.h"
#include "preview_window.h"
#include "scratch_dir.h"

namespace {

constexpr int kWaitMs = zun_test::kPageWaitMs;

// A 2 × 3 PNG.
QByteArray tiny_png() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAAEElEQVR4nGP4z8AARAwoFABE0AX7pM/egAAAAABJRU5ErkJggg==");
}

class HtmlPreview : public ::testing::Test {
protected:
    void SetUp() override {
        QObject* object = loader_.instance();
        ASSERT_NE(object, nullptr) << loader_.errorString().toStdString();
        provider = qobject_cast<IHtmlViewerProvider*>(object);
        ASSERT_NE(provider, nullptr);
        provider->set_pagepainter(&renderer_);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(800, 600);
        view = provider->create_preview(window_.get());
        window_->setCentralWidget(view);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kWaitMs));

        const auto site = scratch.path("Мой сайт");
        std::filesystem::create_directories(site / "img");
        std::filesystem::create_directories(site / "sub" / "глубже");
        const std::string png = tiny_png().toStdString();
        scratch.write("Мой сайт/img/a.png", png);
        scratch.write("Мой сайт/sub/глубже/b.png", png);
        scratch.write("secret.png", png);  // beside the folder, outside it
        scratch.write("Мой сайт/style.css", "#linked { color: rgb(0, 128, 0); }");
        scratch.write("Мой сайт/script.js", "document.title = 'file script ran';");
        scratch.write("Мой сайт/frame.html", "<p>frame</p>");
        scratch.write("Мой сайт/font.woff", "not really a font");
        folder = QString::fromStdString(site.string());
    }
    void TearDown() override {
        window_.reset();
        if (provider != nullptr) provider->set_pagepainter(nullptr);
    }

    QWebEnginePage* page() const {
        auto* engine = view->findChild<QWebEngineView*>();
        return engine != nullptr ? engine->page() : nullptr;
    }
    // Runs the script in a world of its own: the page's scripts are off.
    QVariant eval(const QString& script) {
        auto done = std::make_shared<bool>(false);
        auto value = std::make_shared<QVariant>();
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [value, done](const QVariant& v) {
            *value = v;
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, kWaitMs)) ADD_FAILURE() << "no script result";
        return *value;
    }
    bool wait_title(const QString& title) {
        return QTest::qWaitFor([&] { return page() != nullptr && page()->title() == title; }, kWaitMs);
    }
    // Widths of the images by id once every image has finished, loaded or not.
    QString image_widths() {
        const QString all_done = QStringLiteral("Array.from(document.images).every(i => i.complete)");
        if (!QTest::qWaitFor([&] { return eval(all_done).toBool(); }, kWaitMs)) return QStringLiteral("<loading>");
        return eval(QStringLiteral("Array.from(document.images).map(i => i.id + '=' + i.naturalWidth).join(' ')"))
            .toString();
    }

    static QByteArray page_html(const char* title, const char* body) {
        return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
               "</title></head><body>" + body + "</body></html>";
    }

    ScratchDir scratch;
    QString folder;
    IHtmlViewerProvider* provider = nullptr;
    QWidget* view = nullptr;

private:
    QPluginLoader loader_{QStringLiteral(ZUN_HTML_VIEWER_PLUGIN)};
    zun_test::BackendRenderer renderer_;
    std::unique_ptr<QMainWindow> window_;
};

const char kDataPng[] =
    "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAAEElEQVR4nGP4z8AARAwoFABE0AX7pM/egAAAAABJRU5ErkJggg==";

TEST_F(HtmlPreview, ServesItsFolderAndBelowAndNothingAbove) {
    const QByteArray html = page_html(
        "Страница",
        (QByteArray("<img id=\"a\" src=\"img/a.png\"><img id=\"b\" src=\"sub/глубже/b.png\">"
                    "<img id=\"encoded\" src=\"sub/%D0%B3%D0%BB%D1%83%D0%B1%D0%B6%D0%B5/b.png\">"
                    "<img id=\"up\" src=\"../secret.png\"><img id=\"climb\" src=\"img/../../secret.png\">"
                    "<img id=\"escaped\" src=\"%2E%2E/secret.png\"><img id=\"root\" src=\"/secret.png\">"
                    "<img id=\"data\" src=\"") +
         kDataPng + "\">")
            .constData());
    EXPECT_TRUE(provider->render_html(view, html, folder + QStringLiteral("/page.html")));
    ASSERT_TRUE(wait_title(QStringLiteral("Страница")));
    EXPECT_EQ(image_widths(), QStringLiteral("a=2 b=2 encoded=2 up=0 climb=0 escaped=0 root=0 data=2"));
}

TEST_F(HtmlPreview, AFileWithoutAPathShowsAsUntitledAndServesNothingElse) {
    const QByteArray html = page_html(
        "Без имени", (QByteArray("<img id=\"a\" src=\"img/a.png\"><img id=\"data\" src=\"") + kDataPng + "\">").constData());
    EXPECT_TRUE(provider->render_html(view, html, QString()));
    ASSERT_TRUE(wait_title(QStringLiteral("Без имени")));
    EXPECT_TRUE(page()->url().toString().endsWith(QLatin1String("/untitled.html"))) << page()->url().toString().toStdString();
    EXPECT_EQ(image_widths(), QStringLiteral("a=0 data=2"));
}

TEST_F(HtmlPreview, NamesWithSpacesAndOtherScriptsAreTheEntry) {
    for (const QString name : {QStringLiteral("Мой отчёт 1.html"), QStringLiteral("דוח שנתי.html"),
                               QStringLiteral("報告 #2.html")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray title = name.toUtf8();
        const QByteArray html = page_html(title.constData(), "<img id=\"a\" src=\"img/a.png\">");
        EXPECT_TRUE(provider->render_html(view, html, folder + u'/' + name));
        ASSERT_TRUE(wait_title(name));
        EXPECT_EQ(page()->url().fileName(QUrl::FullyDecoded), name);
        EXPECT_EQ(image_widths(), QStringLiteral("a=2"));
    }
}

TEST_F(HtmlPreview, ScriptsStylesFontsAndFramesDoNotLoad) {
    const QByteArray html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Закрыто</title>"
        "<link rel=\"stylesheet\" href=\"style.css\">"
        "<style>#inline { color: rgb(255, 0, 0); } @font-face { font-family: Web; src: url(font.woff); }</style>"
        "<script>document.title = 'inline script ran';</script><script src=\"script.js\"></script>"
        "</head><body><p id=\"linked\">a</p><p id=\"inline\" style=\"color: rgb(0, 0, 255)\">b</p>"
        "<p id=\"font\" style=\"font-family: Web\">c</p><iframe id=\"frame\" src=\"frame.html\"></iframe>"
        "<object id=\"object\" data=\"frame.html\"></object>"
        "<img id=\"a\" src=\"img/a.png\" onload=\"document.title = 'handler ran'\"></body></html>";
    EXPECT_TRUE(provider->render_html(view, html, folder + QStringLiteral("/closed.html")));
    ASSERT_TRUE(wait_title(QStringLiteral("Закрыто")));
    EXPECT_EQ(image_widths(), QStringLiteral("a=2"));  // its handler did not run either
    EXPECT_EQ(page()->title(), QStringLiteral("Закрыто"));
    const QString black = QStringLiteral("rgb(0, 0, 0)");
    EXPECT_EQ(eval(QStringLiteral("getComputedStyle(document.getElementById('linked')).color")).toString(), black);
    EXPECT_EQ(eval(QStringLiteral("getComputedStyle(document.getElementById('inline')).color")).toString(), black);
    EXPECT_EQ(eval(QStringLiteral("document.styleSheets.length === 0 ||"
                                  " Array.from(document.styleSheets).every(s => { try { return s.cssRules.length === 0; }"
                                  " catch (e) { return true; } })"))
                  .toBool(),
              true);
    EXPECT_EQ(eval(QStringLiteral("Array.from(document.fonts).filter(f => f.status === 'loaded').length")).toInt(), 0);
    // The frame's document never became frame.html.
    EXPECT_FALSE(eval(QStringLiteral("(function () { try { var d = document.getElementById('frame').contentDocument;"
                                     " return !!d && d.body !== null && d.body.textContent === 'frame'; }"
                                     " catch (e) { return false; } })()"))
                     .toBool());
}

TEST_F(HtmlPreview, ASecondDocumentReplacesTheFirst) {
    EXPECT_TRUE(provider->render_html(view, page_html("Первая", "<p>1</p>"), folder + QStringLiteral("/first.html")));
    ASSERT_TRUE(wait_title(QStringLiteral("Первая")));
    EXPECT_TRUE(provider->render_html(view, page_html("Вторая", "<img id=\"a\" src=\"img/a.png\">"),
                                      folder + QStringLiteral("/second.html")));
    ASSERT_TRUE(wait_title(QStringLiteral("Вторая")));
    EXPECT_EQ(page()->url().fileName(), QStringLiteral("second.html"));
    EXPECT_EQ(image_widths(), QStringLiteral("a=2"));
}

}  // namespace
