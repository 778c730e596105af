// The page schemes in a real web engine page (offscreen): what a document
// page and an asset page can load, what the policy element blocks, and that
// nothing reaches the network, whatever the page's policy allows.
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "doc_request.h"
#include "page_schemes.h"
#include "scheme_handlers.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLoadMs = 120000;  // the first page also starts the engine's processes

const QByteArray kPreviewPolicy =
    "default-src 'none'; img-src 'self' data:; media-src 'self' data:; form-action 'none'; base-uri 'none'";
// A 1 × 1 PNG.
const QByteArray kDataImage =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

void write_picture(const fs::path& path, int width, int height) {
    fs::create_directories(path.parent_path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One off-the-record profile with the page schemes and one page on it.
class Page {
public:
    Page() : profile_(std::make_unique<QWebEngineProfile>()) {
        schemes_ = pagepaint::PageSchemes::install(*profile_);
        page_ = std::make_unique<QWebEnginePage>(profile_.get());
    }
    ~Page() {
        page_.reset();  // before its profile
        profile_.reset();
    }

    QWebEnginePage& page() { return *page_; }
    QWebEngineProfile& profile() { return *profile_; }
    pagepaint::PageSchemes& schemes() { return *schemes_; }

    // Loads `url`; the load's outcome.
    bool load(const QUrl& url) {
        QSignalSpy finished(page_.get(), &QWebEnginePage::loadFinished);
        page_->load(url);
        if (!finished.wait(kLoadMs)) {
            ADD_FAILURE() << "no loadFinished for " << url.toString().toStdString();
            return false;
        }
        return finished.takeFirst().at(0).toBool();
    }

    // Shows `document` as the doc handler would for its view.
    bool show(const WebDocument& document) {
        document_ = document;
        schemes_->doc().set_doc(&document_);
        return load(pagepaint::doc_entry_url(pagepaint::kDocPrefix, document_.entry));
    }

    QVariant eval(const QString& script) {
        QVariant result;
        bool done = false;
        page_->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, kLoadMs)) ADD_FAILURE() << "no script result";
        return result;
    }

    // Waits until `script` gives true.
    bool wait_for(const QString& script) {
        return QTest::qWaitFor([&] { return eval(script).toBool(); }, kLoadMs);
    }

    WebDocument document_;

private:
    std::unique_ptr<QWebEngineProfile> profile_;
    pagepaint::PageSchemes* schemes_ = nullptr;
    std::unique_ptr<QWebEnginePage> page_;
};

class PageSchemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch_.path() / "документ";
        write_picture(folder_ / "img" / "рисунок 1.png", 3, 2);
        write_picture(scratch_.path() / "secret.png", 5, 5);
        fs::create_symlink(scratch_.path() / "secret.png", folder_ / "linked.png");
    }

    WebDocument document(const QByteArray& body, const QByteArray& policy) const {
        WebDocument doc;
        doc.html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Отчёт — 报告 😀</title></head><body>" +
                   body + "</body></html>";
        doc.folder = QString::fromStdString(folder_.string());
        doc.entry = QStringLiteral("Отчёт 2024.html");
        doc.csp = policy;
        doc.scripts = true;
        return doc;
    }

    ScratchDir scratch_;
    fs::path folder_;
};

QString loaded(const char* id) {
    return QStringLiteral("(() => { const i = document.getElementById('%1'); return i.complete ? i.naturalWidth : -1; })()")
        .arg(QLatin1String(id));
}

TEST_F(PageSchemesTest, ADocumentShowsPicturesOfItsFolderAndDataPicturesAsItsPolicyAllows) {
    struct Case {
        QByteArray policy;
        int own_width;   // 0: refused
        int data_width;
    };
    const Case cases[] = {
        {kPreviewPolicy, 3, 1},  // 'self' is zun-doc://doc
        {"default-src 'none'; img-src data:", 0, 1},
        {"default-src 'none'; img-src 'self'", 3, 0},
        {"", 0, 0},  // no policy: "default-src 'none'"
    };
    const QByteArray long_line(150000, 'w');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy.toStdString());
        Page page;
        const QByteArray body = "<img id=\"own\" src=\"img/%D1%80%D0%B8%D1%81%D1%83%D0%BD%D0%BE%D0%BA%201.png\">"
                                "<img id=\"inline\" src=\"" + kDataImage + "\">"
                                "<img id=\"climb\" src=\"%2e%2e/secret.png\"><img id=\"link\" src=\"linked.png\">"
                                "<p id=\"long\">" + long_line + "</p>";
        ASSERT_TRUE(page.show(document(body, c.policy)));
        ASSERT_TRUE(page.wait_for(QStringLiteral("['own', 'inline', 'climb', 'link'].every(id => "
                                                 "document.getElementById(id).complete)")));
        EXPECT_EQ(page.eval(loaded("own")).toInt(), c.own_width);
        EXPECT_EQ(page.eval(loaded("inline")).toInt(), c.data_width);
        EXPECT_EQ(page.eval(loaded("climb")).toInt(), 0);
        EXPECT_EQ(page.eval(loaded("link")).toInt(), 0);
        EXPECT_EQ(page.eval(QStringLiteral("document.title")).toString(), QStringLiteral("Отчёт — 报告 😀"));
        EXPECT_EQ(page.eval(QStringLiteral("document.characterSet")).toString(), QStringLiteral("UTF-8"));
        EXPECT_EQ(page.eval(QStringLiteral("document.compatMode")).toString(), QStringLiteral("CSS1Compat"));
        EXPECT_EQ(page.eval(QStringLiteral("document.getElementById('long').textContent.length")).toInt(), 150000);
    }
}

TEST_F(PageSchemesTest, NothingReachesTheNetworkWhateverThePolicyAllows) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(listener.serverPort());
    const QByteArray body = "<img id=\"net\" src=\"" + address + "/x.png\"><img id=\"own\" src=\"img/%D1%80%D0%B8%D1%81%D1%83%D0%BD%D0%BE%D0%BA%201.png\">";
    const QByteArray open_policy = "default-src * data: 'unsafe-inline'";
    {
        Page page;
        ASSERT_TRUE(page.show(document(body, open_policy)));
        ASSERT_TRUE(page.wait_for(QStringLiteral("document.getElementById('net').complete && "
                                                 "document.getElementById('own').complete")));
        EXPECT_EQ(page.eval(loaded("own")).toInt(), 3);
        EXPECT_EQ(page.eval(loaded("net")).toInt(), 0);
        EXPECT_FALSE(page.load(QUrl(QString::fromLatin1(address + "/page.html"))));
        EXPECT_FALSE(page.load(QUrl::fromLocalFile(QString::fromStdString((scratch_.path() / "secret.png").string()))));
        QCoreApplication::processEvents();
        EXPECT_FALSE(listener.hasPendingConnections());
    }
    // The same page without the guard does reach the listener: the test sees
    // a request that gets through.
    {
        Page page;
        page.profile().setUrlRequestInterceptor(nullptr);
        QSignalSpy connected(&listener, &QTcpServer::newConnection);
        page.document_ = document(body, open_policy);
        page.schemes().doc().set_doc(&page.document_);
        // The listener never answers, so the page never finishes loading.
        page.page().load(pagepaint::doc_entry_url(pagepaint::kDocPrefix, page.document_.entry));
        EXPECT_TRUE(listener.hasPendingConnections() || connected.wait(kLoadMs));
    }
}

TEST_F(PageSchemesTest, ThePolicyBlocksInlineScriptsAndLetsItsOwnScriptFilesRun) {
    write_text(folder_ / "own.js", "document.body.dataset.own = 'ran';\n");
    Page page;
    const QByteArray body = "<script>document.title = 'inline ran';</script><script src=\"own.js\"></script>";
    ASSERT_TRUE(page.show(document(body, "default-src 'none'; script-src 'self'")));
    ASSERT_TRUE(page.wait_for(QStringLiteral("document.body && document.body.dataset.own === 'ran'")));
    EXPECT_EQ(page.eval(QStringLiteral("document.title")).toString(), QStringLiteral("Отчёт — 报告 😀"));
}

TEST_F(PageSchemesTest, OnlyGetIsServedAndAGoneDocumentServesNothing) {
    write_text(folder_ / "data.txt", "данные\r\n");
    Page page;
    // This engine has no fetch() for its own schemes; requests go through
    // XMLHttpRequest.
    const QByteArray body =
        "<script>"
        "function ask(method, key) {"
        "  const request = new XMLHttpRequest();"
        "  request.onload = () => document.body.dataset[key] = request.status + ' ' + request.responseText;"
        "  request.onerror = () => document.body.dataset[key] = 'refused';"
        "  request.open(method, 'data.txt'); request.send(method === 'POST' ? 'x' : null);"
        "}"
        "ask('GET', 'get'); ask('POST', 'post');"
        "</script>";
    ASSERT_TRUE(page.show(document(body, "default-src 'none'; script-src 'unsafe-inline'; connect-src 'self'")));
    ASSERT_TRUE(page.wait_for(QStringLiteral("document.body.dataset.get !== undefined && "
                                             "document.body.dataset.post !== undefined")));
    EXPECT_EQ(page.eval(QStringLiteral("document.body.dataset.get")).toString(), QStringLiteral("200 данные\r\n"));
    EXPECT_EQ(page.eval(QStringLiteral("document.body.dataset.post")).toString(), QStringLiteral("refused"));

    page.schemes().doc().set_doc(nullptr);  // the view's document is gone
    EXPECT_FALSE(page.load(pagepaint::doc_entry_url(pagepaint::kDocPrefix, page.document_.entry)));
}

TEST_F(PageSchemesTest, AnAssetPageImportsAModuleAndReachesNothingOutsideItsFolder) {
    const fs::path assets = scratch_.path() / "assets";
    write_text(assets / "index.html",
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script type=\"module\">"
               "import { greet } from './lib/greet.mjs'; document.title = greet('мир');"
               "</script></head><body></body></html>");
    write_text(assets / "lib" / "greet.mjs", "export function greet(name) { return 'Привет, ' + name + ' 👋'; }\n");
    write_text(scratch_.path() / "outside.html", "<p>outside</p>");
    Page page;
    page.schemes().asset().set_folder(QString::fromStdString(assets.string()));
    ASSERT_TRUE(page.load(QUrl(QStringLiteral("zun-asset://assets/index.html?v=1#top"))));
    ASSERT_TRUE(page.wait_for(QStringLiteral("document.title.length > 0")));
    EXPECT_EQ(page.eval(QStringLiteral("document.title")).toString(), QStringLiteral("Привет, мир 👋"));

    EXPECT_FALSE(page.load(QUrl(QStringLiteral("zun-asset://assets/%2e%2e/outside.html"))));
    EXPECT_FALSE(page.load(QUrl(QStringLiteral("zun-asset://other/index.html"))));
    page.schemes().asset().set_folder({});
    EXPECT_FALSE(page.load(QUrl(QStringLiteral("zun-asset://assets/index.html"))));
}

}  // namespace
