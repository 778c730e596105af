// The printing variant of the preview page in the real web engine: it says
// it is rendered only once its diagrams are drawn, and still says so when
// the diagram module cannot be imported, so the export ends with a PDF.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "qt_printers.h"
#include "preview_html.h"
#include "preview_window.h"
#include "scratch_dir.h"
#include "web_view.h"

namespace {

using zun_test::PreviewWindow;

QString pdf_text(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                QStringLiteral("-")});
    if (!process.waitForFinished(120000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct ExportResult {
    int calls = 0;
    bool ok = false;
};

class PreviewExport : public ::testing::Test {
protected:
    void SetUp() override {
        // The first diagram also loads the module: give a loaded machine time.
        WkWebView::export_timeout_ms = 90000;
        ASSERT_TRUE(window.ready());
        window.show();
    }
    void TearDown() override { WkWebView::export_timeout_ms = 10000; }
    PreviewWindow window;
    ScratchDir scratch;
};

TEST_F(PreviewExport, PrintsOnceTheDiagramIsDrawn) {
    const QString pdf = QString::fromStdString(scratch.path("Отчёт.pdf").string());
    ExportResult result;
    window.provider->export_pdf(window.view,
                                QStringLiteral("# Отчёт\n\n```mermaid\ngraph LR\n  A[Начало] --> B[Финиш]\n```\n\n"
                                               "Текст после схемы.\n"),
                                pdf, 11, [&](bool ok) {
                                    ++result.calls;
                                    result.ok = ok;
                                });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.calls > 0; }, zun_test::kPageWaitMs));
    EXPECT_EQ(result.calls, 1);
    ASSERT_TRUE(result.ok);
    const QString text = pdf_text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Текст после схемы."))) << text.toStdString();
    // The node labels are in the PDF: the page waited for the diagram.
    EXPECT_TRUE(text.contains(QStringLiteral("Начало"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Финиш"))) << text.toStdString();
}

TEST_F(PreviewExport, SaysItIsRenderedWhenTheDiagramModuleIsMissing) {
    // An asset folder with the stylesheet and markdown-it but no diagram module.
    const QString assets = QString::fromStdString(scratch.path("assets").string());
    std::filesystem::create_directories(scratch.path("assets"));
    const QString built = QStringLiteral(ZUN_DIAGRAM_PREVIEW_PLUGIN);
    const QString source = QDir::cleanPath(built + QStringLiteral("/../../../Resources/webplugins/assets"));
    for (const char* name : {"preview.css", "markdown-it.min.js"})
        ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + QLatin1String(name), assets + QLatin1Char('/') + QLatin1String(name)))
            << name;

    const QByteArray page = diagram_preview::build_preview_html(
        "# Без схемы\n\n```mermaid\ngraph TD; A-->B\n```\n\nАбзац.\n", true, false, 11);
    const QString pdf = QString::fromStdString(scratch.path("без модуля.pdf").string());
    ExportResult result;
    window.renderer->render_and_export_pdf(window.view, QString::fromUtf8(page), QUrl::fromLocalFile(assets + u'/'), pdf,
                                           [&](bool ok) {
                                               ++result.calls;
                                               result.ok = ok;
                                           });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.calls > 0; }, zun_test::kPageWaitMs));
    EXPECT_TRUE(result.ok);  // a timeout would have given false
    EXPECT_TRUE(pdf_text(pdf).contains(QStringLiteral("Абзац.")));
}

}  // namespace
