// The self-test's checks against one main window.
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/plugin_host/process_plugins.h"
#include "app/shell/selftest/self_test.h"
#include "app/shell/window/main_window_parts.h"
#include "editor/encoding/text_encoding.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

using self_test::Check;

const QStringList kWebPluginIds{QStringLiteral("org.zun.pagepaint"), QStringLiteral("org.zun.diagram_preview"),
                                QStringLiteral("org.zun.html_viewer")};

// A heading and a diagram: the page's Markdown, its diagram library and the
// printing all take part.
const QString kRenderSample = QStringLiteral("# Self-test\n\n~~~mermaid\ngraph TD\n  A --> B\n~~~\n");
constexpr int kRenderWidth = 640;
constexpr int kRenderHeight = 480;
constexpr int kRenderPointSize = 11;

Check from_missing(const QString& name, const QStringList& missing, const QString& passed_detail) {
    if (missing.isEmpty()) return {name, 0, passed_detail};
    return {name, 1, QStringLiteral("not loaded: ") + missing.join(QStringLiteral(", "))};
}

// Whether the two paths name one file; an error counts as different.
bool same_file(const std::filesystem::path& a, const QString& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, QFile::encodeName(b).toStdString(), error);
    return !error && same;
}

}  // namespace

Check SelfTestRunner::check_native_plugins() {
    QStringList paths;
    for (const editor::LoadedPlugin& plugin : plugin_manager().plugins()) paths << QFile::decodeName(plugin.path.c_str());
    const QStringList expected = self_test::expected_native_plugins();
    return from_missing(QStringLiteral("native-plugins"), self_test::missing_plugins(expected, paths),
                        QStringLiteral("%1 loaded").arg(expected.size()));
}

Check SelfTestRunner::check_web_plugins(const MainWindow& window) {
    QStringList ids;
    if (const WebPreviewHost* host = window.web_preview_host()) {
        for (const QJsonObject& metadata : host->metadata) ids << metadata.value("id").toString();
    }
    QStringList missing;
    for (const QString& id : kWebPluginIds) {
        if (!ids.contains(id)) missing << id;
    }
    return from_missing(QStringLiteral("web-plugins"), missing, QString());
}

template <class T>
Check SelfTestRunner::check_open_as(MainWindow& window, const QString& name, const QString& path) {
    window.open_ways().open_path(path);
    const DocumentTab* tab = window.tab_host().current_tab();
    if (tab == nullptr || !same_file(tab->current_path(), path)) return {name, 1, QStringLiteral("file did not open")};
    if (qobject_cast<const T*>(tab) == nullptr) {
        return {name, 1,
                QStringLiteral("opened as %1, expected %2")
                    .arg(QLatin1String(tab->metaObject()->className()), QLatin1String(T::staticMetaObject.className()))};
    }
    return {name, 0, QString()};
}

template Check SelfTestRunner::check_open_as<EditorWidget>(MainWindow&, const QString&, const QString&);
template Check SelfTestRunner::check_open_as<CsvTableWidget>(MainWindow&, const QString&, const QString&);
template Check SelfTestRunner::check_open_as<PdfViewerWidget>(MainWindow&, const QString&, const QString&);

Check SelfTestRunner::check_cp1251(MainWindow& window, const QString& path) {
    Check opened = check_open_as<EditorWidget>(window, QStringLiteral("open-cp1251"), path);
    if (opened.status != 0) return opened;
    const EditorWidget* editor = window.tab_host().current_editor();
    const editor::encoding::TextEncoding encoding = editor->current_encoding();
    const QString id = QString::fromLatin1(editor::encoding::to_id(encoding));
    if (encoding == editor::encoding::TextEncoding::Windows1251) return {opened.name, 0, id};
    return {opened.name, 1, QStringLiteral("decoded as ") + id};
}

Check SelfTestRunner::check_render(MainWindow& window, const QString& fixtures_folder) {
    const QString name = QStringLiteral("webview-render");
    const WebPreviewHost* host = window.web_preview_host();
    IMarkdownPreviewProvider* provider = host != nullptr ? host->markdown_provider : nullptr;
    if (provider == nullptr || !provider->supports_pdf_export()) {
        return {name, 1, QStringLiteral("no Markdown preview provider")};
    }
    QWidget* view = provider->create_preview(&window);
    if (view == nullptr) return {name, 1, QStringLiteral("create_preview returned null (Qt WebEngine?)")};
    view->setGeometry(0, 0, kRenderWidth, kRenderHeight);
    view->show();

    struct Outcome {
        bool done = false;
        Check check;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->check = {name, 1, QStringLiteral("no callback")};
    QEventLoop loop;
    QPointer<QEventLoop> running(&loop);
    const QString pdf_path = fixtures_folder + QStringLiteral("/render.pdf");
    provider->export_pdf(view, kRenderSample, pdf_path, kRenderPointSize, [outcome, running, pdf_path](bool ok) {
        outcome->done = true;
        const qint64 size = QFileInfo(pdf_path).size();
        if (ok && size >= 1) {
            outcome->check.status = 0;
            outcome->check.detail = QStringLiteral("%1 bytes").arg(size);
        } else {
            outcome->check.detail = ok ? QStringLiteral("empty PDF") : QStringLiteral("export_pdf failed");
        }
        if (running) running->quit();
    });
    if (!outcome->done) loop.exec();
    return outcome->check;
}

}  // namespace zun_app
