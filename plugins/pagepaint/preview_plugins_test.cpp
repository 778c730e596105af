// The three web preview plug-in files as the host loads them: their
// metadata, their meta-casts, the one instance each, and the contracts the
// host and the editor tabs rely on when no renderer has been handed over.
#include <QFileInfo>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "web_preview_api.h"

namespace {

struct PluginFile {
    const char* file;
    const char* class_name;
    const char* interface_name;
    const char* iid;
    const char* id;
    const char* name;
};

const PluginFile kPlugins[] = {
    {ZUN_PAGEPAINT_PLUGIN, "PagepainterPlugin", "IPagepainter", "org.zun.IPagepainter/1.2", "org.zun.pagepaint",
     "WebView Renderer"},
    {ZUN_DIAGRAM_PREVIEW_PLUGIN, "DiagramPreviewPlugin", "IMarkdownPreviewProvider",
     "org.zun.IMarkdownPreviewProvider/1.1", "org.zun.diagram_preview", "Markdown + Mermaid Preview"},
    {ZUN_HTML_VIEWER_PLUGIN, "HtmlViewerPlugin", "IHtmlViewerProvider", "org.zun.IHtmlViewerProvider/1.0",
     "org.zun.html_viewer", "HTML Preview"},
};

template <typename Interface>
Interface* load(const char* file) {
    QPluginLoader loader(QString::fromUtf8(file));
    QObject* instance = loader.instance();
    EXPECT_NE(instance, nullptr) << loader.errorString().toStdString();
    return qobject_cast<Interface*>(instance);
}

TEST(PreviewPlugins, MetadataNamesTheInterfaceTheClassThePluginAndTheQtItWasBuiltWith) {
    for (const PluginFile& p : kPlugins) {
        SCOPED_TRACE(p.file);
        QPluginLoader loader(QString::fromUtf8(p.file));
        const QJsonObject meta = loader.metaData();
        EXPECT_EQ(meta.value("IID").toString(), QLatin1String(p.iid));
        EXPECT_EQ(meta.value("className").toString(), QLatin1String(p.class_name));
        EXPECT_EQ(meta.value("MetaData").toObject(),
                  (QJsonObject{{"id", p.id}, {"name", p.name}, {"version", "1.0.0"}}));
        // Qt writes its major and minor version there (6.4.0 for any 6.4).
        EXPECT_EQ(meta.value("version").toInt(), QT_VERSION_CHECK(QT_VERSION_MAJOR, QT_VERSION_MINOR, 0));
        EXPECT_FALSE(loader.isLoaded());  // the metadata is read without loading code
    }
}

TEST(PreviewPlugins, EachInstanceCastsByItsIidInterfaceAndClassNameAndByNoOtherIid) {
    for (const PluginFile& p : kPlugins) {
        SCOPED_TRACE(p.file);
        QPluginLoader loader(QString::fromUtf8(p.file));
        QObject* instance = loader.instance();
        ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
        EXPECT_NE(instance->qt_metacast(p.iid), nullptr);
        EXPECT_NE(instance->qt_metacast(p.interface_name), nullptr);
        EXPECT_NE(instance->qt_metacast(p.class_name), nullptr);
        EXPECT_EQ(instance->qt_metacast(p.interface_name), instance->qt_metacast(p.iid));
        for (const PluginFile& other : kPlugins) {
            if (&other == &p) continue;
            EXPECT_EQ(instance->qt_metacast(other.iid), nullptr) << other.iid;
            EXPECT_EQ(instance->qt_metacast(other.interface_name), nullptr) << other.interface_name;
        }
        EXPECT_EQ(instance->qt_metacast("org.zun.IPagepainter/1.1"), nullptr);
        // The plug-in singleton: every loader of the file gets the same object.
        EXPECT_EQ(loader.instance(), instance);
        EXPECT_EQ(QPluginLoader(QString::fromUtf8(p.file)).instance(), instance);
        EXPECT_EQ(instance->parent(), nullptr);
    }
}

TEST(PreviewPlugins, ProvidersWithoutARendererAreInert) {
    auto* markdown = load<IMarkdownPreviewProvider>(ZUN_DIAGRAM_PREVIEW_PLUGIN);
    auto* html = load<IHtmlViewerProvider>(ZUN_HTML_VIEWER_PLUGIN);
    ASSERT_NE(markdown, nullptr);
    ASSERT_NE(html, nullptr);
    QWidget parent;
    QWidget some_view;
    // Never handed one, or handed a null one: the same.
    markdown->set_pagepainter(nullptr);
    html->set_pagepainter(nullptr);

    EXPECT_EQ(markdown->create_preview(&parent), nullptr);
    EXPECT_FALSE(markdown->supports_pdf_export());
    for (QWidget* view : {static_cast<QWidget*>(nullptr), &some_view}) {
        int calls = 0;
        bool result = true;
        markdown->export_pdf(view, QStringLiteral("# Заголовок\n\nשלום 😀"), QStringLiteral("/tmp/never.pdf"), 11,
                             [&](bool ok) {
                                 ++calls;
                                 result = ok;
                             });
        EXPECT_EQ(calls, 1);  // before export_pdf returned
        EXPECT_FALSE(result);
        markdown->export_pdf(view, QStringLiteral("x"), QStringLiteral("/tmp/never.pdf"), 11, nullptr);
        markdown->render_markdown(view, QStringLiteral("# 見出し"), 11);
        markdown->set_edit_handler(view, [&](const PreviewEditEvent&) { ++calls; });
        EXPECT_EQ(calls, 1);

        EXPECT_FALSE(html->render_html(view, "<p>Привет</p>", QStringLiteral("/tmp/страница.html")));
    }
    EXPECT_EQ(html->create_preview(&parent), nullptr);
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

TEST(PreviewPlugins, TheRendererMakesViewsAndFailsExportsItCannotMake) {
    auto* renderer = load<IPagepainter>(ZUN_PAGEPAINT_PLUGIN);
    auto* markdown = load<IMarkdownPreviewProvider>(ZUN_DIAGRAM_PREVIEW_PLUGIN);
    auto* html = load<IHtmlViewerProvider>(ZUN_HTML_VIEWER_PLUGIN);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(markdown, nullptr);
    ASSERT_NE(html, nullptr);

    QWidget parent;
    QWidget* view = renderer->create_view(&parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &parent);

    WebDocument document;
    document.html = "<p>Привет</p>";
    document.entry = QStringLiteral("untitled.html");
    EXPECT_FALSE(renderer->load_document(nullptr, document));
    EXPECT_TRUE(renderer->load_document(view, document));
    renderer->load_html(nullptr, QStringLiteral("<p>x</p>"), QUrl());
    renderer->set_message_handler(nullptr, [](const QString&) {});

    // No view, or a view never shown: printing fails before it returns; an
    // export page waits to be shown and gives up at its timeout.
    for (QWidget* target : {static_cast<QWidget*>(nullptr), view}) {
        int calls = 0;
        bool result = true;
        const auto done = [&](bool ok) {
            ++calls;
            result = ok;
        };
        renderer->export_pdf(target, QStringLiteral("/tmp/never.pdf"), done);
        EXPECT_EQ(calls, 1);
        renderer->render_and_export_pdf(target, QStringLiteral("<p>x</p>"), QUrl(), QStringLiteral("/tmp/never.pdf"),
                                        done);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 30000));
        EXPECT_FALSE(result);
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/never.pdf")));
    }

    markdown->set_pagepainter(renderer);
    html->set_pagepainter(renderer);
    QWidget* markdown_view = markdown->create_preview(&parent);
    QWidget* html_view = html->create_preview(&parent);
    ASSERT_NE(markdown_view, nullptr);
    ASSERT_NE(html_view, nullptr);
    EXPECT_EQ(markdown_view->parentWidget(), &parent);
    EXPECT_EQ(html_view->parentWidget(), &parent);
    EXPECT_EQ(markdown->supports_pdf_export(), renderer->supports_pdf_export());
    markdown->set_pagepainter(nullptr);
    html->set_pagepainter(nullptr);
}

}  // namespace
