// The two preview providers as the host loads them, handed a recording
// renderer: the page and base each call passes on, the dark or light page
// by the palette, the asset folder found from the plug-in's own file (in
// the build tree and in a copy laid out as installed), the edit messages
// and their warnings, and the locked-down document of the HTML preview.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QPluginLoader>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "qt_printers.h"
#include "plugin_staging.h"
#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "web_preview_api.h"

namespace {

// Records what a provider asks of the renderer.
class RecordingRenderer : public IPagepainter {
public:
    QWidget* create_view(QWidget* parent) override { return new QWidget(parent); }
    void load_html(QWidget* view, const QString& html, const QUrl& base) override {
        loads.push_back({view, html, base});
    }
    bool supports_pdf_export() const override { return pdf; }
    void export_pdf(QWidget*, const QString&, std::function<void(bool)> done) override { done(false); }
    void render_and_export_pdf(QWidget* view, const QString& html, const QUrl& base, const QString& pdf_path,
                               std::function<void(bool)> done) override {
        exports.push_back({view, html, base, pdf_path});
        if (done) done(true);
    }
    void set_message_handler(QWidget* view, std::function<void(const QString&)> handler) override {
        handler_view = view;
        message_handler = std::move(handler);
    }
    bool load_document(QWidget* view, const WebDocument& document) override {
        documents.push_back({view, document});
        return document_result;
    }

    struct Load {
        QWidget* view;
        QString html;
        QUrl base;
    };
    struct Export {
        QWidget* view;
        QString html;
        QUrl base;
        QString pdf_path;
    };
    struct Document {
        QWidget* view;
        WebDocument document;
    };
    std::vector<Load> loads;
    std::vector<Export> exports;
    std::vector<Document> documents;
    QWidget* handler_view = nullptr;
    std::function<void(const QString&)> message_handler;
    bool pdf = true;
    bool document_result = true;
};

template <typename Interface>
Interface* instance_of(QPluginLoader& loader) {
    QObject* object = loader.instance();
    EXPECT_NE(object, nullptr) << loader.errorString().toStdString();
    return qobject_cast<Interface*>(object);
}

QString assets_beside(const QString& plugin_file) {
    return QDir::cleanPath(QFileInfo(plugin_file).absolutePath() + QStringLiteral("/../../Resources/webplugins/assets")) +
           QLatin1Char('/');
}

class PaletteScope {
public:
    explicit PaletteScope(int lightness) : saved_(QApplication::palette()) {
        QPalette palette = saved_;
        palette.setColor(QPalette::Window, QColor::fromHsl(200, 40, lightness));
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

class MarkdownProvider : public ::testing::Test {
protected:
    void SetUp() override {
        provider = instance_of<IMarkdownPreviewProvider>(loader);
        ASSERT_NE(provider, nullptr);
        provider->set_pagepainter(&renderer);
    }
    void TearDown() override {
        if (provider != nullptr) provider->set_pagepainter(nullptr);
    }

    QPluginLoader loader{QStringLiteral(ZUN_DIAGRAM_PREVIEW_PLUGIN)};
    IMarkdownPreviewProvider* provider = nullptr;
    RecordingRenderer renderer;
    QWidget parent;
};

TEST_F(MarkdownProvider, PicksTheDarkPageBelowLightness128) {
    QWidget* view = provider->create_preview(&parent);
    ASSERT_NE(view, nullptr);
    struct Case {
        int lightness;
        bool dark;
    };
    for (const Case c : {Case{0, true}, Case{127, true}, Case{128, false}, Case{255, false}}) {
        SCOPED_TRACE(c.lightness);
        PaletteScope palette(c.lightness);
        renderer.loads.clear();
        provider->render_markdown(view, QStringLiteral("# Заголовок\n\n```mermaid\ngraph TD; A-->B\n```\n"), 13);
        ASSERT_EQ(renderer.loads.size(), 1u);
        const QString& page = renderer.loads[0].html;
        EXPECT_EQ(renderer.loads[0].view, view);
        EXPECT_EQ(page.contains(QLatin1String("\n<body>\n")), c.dark);
        EXPECT_EQ(page.contains(QLatin1String("<body class=\"theme-light\">")), !c.dark);
        EXPECT_EQ(page.contains(QLatin1String("theme: 'dark'")), c.dark);
        EXPECT_TRUE(page.contains(QLatin1String("<style>body{font-size:13pt}</style>")));
        EXPECT_TRUE(page.contains(QStringLiteral("# Заголовок")));  // decoded from UTF-8 again
        EXPECT_TRUE(page.contains(QLatin1String("data-ls")));       // the view's block editor
    }
    provider->render_markdown(nullptr, QStringLiteral("x"), 11);
    EXPECT_EQ(renderer.loads.size(), 1u);
}

TEST_F(MarkdownProvider, ExportsThePrintingPageWhateverThePalette) {
    PaletteScope palette(20);
    QWidget* view = provider->create_preview(&parent);
    int calls = 0;
    bool result = false;
    provider->export_pdf(view, QStringLiteral("Текст"), QStringLiteral("/tmp/Отчёт.pdf"), 0, [&](bool ok) {
        ++calls;
        result = ok;
    });
    ASSERT_EQ(renderer.exports.size(), 1u);
    const auto& exported = renderer.exports[0];
    EXPECT_EQ(exported.view, view);
    EXPECT_EQ(exported.pdf_path, QStringLiteral("/tmp/Отчёт.pdf"));
    EXPECT_TRUE(exported.html.contains(QLatin1String("<body class=\"export\">")));
    EXPECT_TRUE(exported.html.contains(QLatin1String("theme: 'default'")));
    EXPECT_TRUE(exported.html.contains(QLatin1String("zun:render-done")));
    EXPECT_FALSE(exported.html.contains(QLatin1String("font-size:")));
    EXPECT_FALSE(exported.html.contains(QLatin1String("zunOpen")));
    EXPECT_EQ(exported.base, QUrl::fromLocalFile(assets_beside(QStringLiteral(ZUN_DIAGRAM_PREVIEW_PLUGIN))));
    EXPECT_EQ(calls, 1);  // the renderer's answer reaches the caller
    EXPECT_TRUE(result);

    provider->export_pdf(nullptr, QStringLiteral("x"), QStringLiteral("/tmp/x.pdf"), 11, [&](bool ok) {
        ++calls;
        result = ok;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result);
    provider->export_pdf(nullptr, QStringLiteral("x"), QStringLiteral("/tmp/x.pdf"), 11, nullptr);
    EXPECT_EQ(renderer.exports.size(), 1u);

    renderer.pdf = false;
    EXPECT_FALSE(provider->supports_pdf_export());
    renderer.pdf = true;
    EXPECT_TRUE(provider->supports_pdf_export());
}

TEST_F(MarkdownProvider, FindsTheAssetsFromItsOwnFileInTheBuildTree) {
    QWidget* view = provider->create_preview(&parent);
    provider->render_markdown(view, QStringLiteral("x"), 11);
    ASSERT_EQ(renderer.loads.size(), 1u);
    const QUrl base = renderer.loads[0].base;
    EXPECT_TRUE(base.isLocalFile());
    EXPECT_EQ(base.toLocalFile(), assets_beside(QStringLiteral(ZUN_DIAGRAM_PREVIEW_PLUGIN)));
    EXPECT_TRUE(base.toLocalFile().endsWith(QLatin1String("/Resources/webplugins/assets/")));
    // The build put the page's assets there.
    for (const char* asset : {"preview.css", "markdown-it.min.js", "mermaid/mermaid.esm.min.mjs"})
        EXPECT_TRUE(QFileInfo::exists(base.toLocalFile() + QLatin1String(asset))) << asset << " (run scripts/setup)";
}

TEST(MarkdownProviderInstalled, FindsTheAssetsOfTheTreeItWasCopiedInto) {
    ScratchDir scratch;
    const std::filesystem::path root = scratch.path("Zun 1.4 Приложение");
    std::filesystem::create_directories(root / "PlugIns" / "webplugins");
    const auto copy = stage_plugin(root / "PlugIns" / "webplugins", ZUN_DIAGRAM_PREVIEW_PLUGIN);
    QPluginLoader loader(QString::fromStdString(copy.string()));
    auto* provider = instance_of<IMarkdownPreviewProvider>(loader);
    ASSERT_NE(provider, nullptr);
    RecordingRenderer renderer;
    provider->set_pagepainter(&renderer);
    QWidget parent;
    provider->render_markdown(provider->create_preview(&parent), QStringLiteral("x"), 11);
    provider->set_pagepainter(nullptr);
    ASSERT_EQ(renderer.loads.size(), 1u);
    EXPECT_EQ(renderer.loads[0].base,
              QUrl::fromLocalFile(QString::fromStdString(root.string()) + QStringLiteral("/Resources/webplugins/assets/")));
    EXPECT_TRUE(loader.unload());
}

TEST_F(MarkdownProvider, TurnsPageMessagesIntoEditEventsAndWarnsOfTheRest) {
    QWidget* view = provider->create_preview(&parent);
    std::vector<PreviewEditEvent> events;
    provider->set_edit_handler(view, [&](const PreviewEditEvent& event) { events.push_back(event); });
    ASSERT_EQ(renderer.handler_view, view);
    ASSERT_TRUE(renderer.message_handler);

    zun_test::QtMessageCapture log;
    renderer.message_handler(QStringLiteral("\"zun:edit-begin\""));
    renderer.message_handler(QStringLiteral(R"({"t":"edit","ls":2,"le":4,"text":"Ünïcödé 漢字"})"));
    renderer.message_handler(QStringLiteral("\"zun:edit-end\""));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, PreviewEditEvent::EditBegin);
    EXPECT_EQ(events[1].kind, PreviewEditEvent::Edit);
    EXPECT_EQ(events[1].first_line, 2);
    EXPECT_EQ(events[1].end_line, 4);
    EXPECT_EQ(events[1].text, QStringLiteral("Ünïcödé 漢字"));
    EXPECT_EQ(events[2].kind, PreviewEditEvent::EditEnd);
    EXPECT_TRUE(log.warnings().isEmpty());

    struct Case {
        QString message;
        QString shown;
    };
    const QString long_message = QStringLiteral("Ж").repeated(300) + QStringLiteral("x").repeated(200);
    const Case cases[] = {
        {QStringLiteral("\"hello\""), QStringLiteral("\"hello\"")},
        {QStringLiteral("\"zun:render-done\""), QStringLiteral("\"zun:render-done\"")},
        {long_message, long_message.left(200)},
    };
    for (const Case& c : cases) {
        log.clear();
        renderer.message_handler(c.message);
        ASSERT_EQ(log.warnings().size(), 1);
        EXPECT_EQ(log.warnings()[0], QStringLiteral("DiagramPreviewPlugin: dropped malformed preview message: ") + c.shown);
    }
    EXPECT_EQ(events.size(), 3u);

    // An empty handler takes nothing and warns of nothing.
    provider->set_edit_handler(view, nullptr);
    log.clear();
    renderer.message_handler(QStringLiteral("\"hello\""));
    renderer.message_handler(QStringLiteral("\"zun:edit-end\""));
    EXPECT_TRUE(log.warnings().isEmpty());
    EXPECT_EQ(events.size(), 3u);

    renderer.message_handler = nullptr;
    provider->set_edit_handler(nullptr, [&](const PreviewEditEvent& event) { events.push_back(event); });
    EXPECT_FALSE(renderer.message_handler);
}

TEST(HtmlProvider, ShowsTheFileAsALockedDownDocumentOfItsFolder) {
    QPluginLoader loader(QStringLiteral(ZUN_HTML_VIEWER_PLUGIN));
    auto* provider = instance_of<IHtmlViewerProvider>(loader);
    ASSERT_NE(provider, nullptr);
    RecordingRenderer renderer;
    provider->set_pagepainter(&renderer);
    QWidget parent;
    QWidget* view = provider->create_preview(&parent);
    ASSERT_NE(view, nullptr);

    struct Case {
        QString path;
        QString folder;
        QString entry;
    };
    const Case cases[] = {
        {QStringLiteral("/srv/site/page.html"), QStringLiteral("/srv/site"), QStringLiteral("page.html")},
        {QStringLiteral("/srv/Мой сайт/Отчёт 1.html"), QStringLiteral("/srv/Мой сайт"), QStringLiteral("Отчёт 1.html")},
        {QStringLiteral("/srv/a/../b/./x.htm"), QStringLiteral("/srv/b"), QStringLiteral("x.htm")},
        {QStringLiteral("docs/index.html"), QDir::currentPath() + QStringLiteral("/docs"), QStringLiteral("index.html")},
        {QString(), QString(), QStringLiteral("untitled.html")},
    };
    const QByteArray bytes = "\xEF\xBB\xBF<p>Привет, שלום 😀</p>\r\n<script>alert(1)</script>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        renderer.documents.clear();
        EXPECT_TRUE(provider->render_html(view, bytes, c.path));
        ASSERT_EQ(renderer.documents.size(), 1u);
        const WebDocument& document = renderer.documents[0].document;
        EXPECT_EQ(renderer.documents[0].view, view);
        EXPECT_EQ(document.html, bytes);
        EXPECT_EQ(document.folder, c.folder);
        EXPECT_EQ(document.entry, c.entry);
        EXPECT_EQ(document.csp, QByteArray("default-src 'none'; img-src 'self' data:; media-src 'self' data:; "
                                           "form-action 'none'; base-uri 'none'"));
        EXPECT_EQ(document.csp.size(), 101);
        EXPECT_FALSE(document.scripts);
    }
    // The renderer's answer is the provider's.
    renderer.document_result = false;
    EXPECT_FALSE(provider->render_html(view, bytes, QStringLiteral("/srv/site/page.html")));
    EXPECT_FALSE(provider->render_html(nullptr, bytes, QStringLiteral("/srv/site/page.html")));
    provider->set_pagepainter(nullptr);
}

}  // namespace
