// The window's roads through the format plug-ins the program ships: a
// picture opened into the image tab through the image plug-in, a PDF's text
// layer extracted into a new tab and a rich tab exported to PDF through the
// PDF plug-in.
#include "app/shell/window/tab_roads_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/qt_pdf_leaks.h"

namespace {

using namespace zun_test;

void load_shipped(const char* file) {
    editor::PluginManager& plugins = zun_app::plugin_manager();
    for (const auto& plugin : plugins.plugins()) {
        if (plugin.path == file) return;
    }
    ASSERT_NE(plugins.load_one(file), nullptr) << file;
}

QString pdftotext(const std::filesystem::path& path) {
    QByteArray out;
    EXPECT_EQ(run_program("pdftotext", {"-enc", "UTF-8", qpath(path), "-"}, &out), 0);
    return QString::fromUtf8(out).simplified();
}

TEST_F(TabRoadsTest, APictureOpensInTheImageTabThroughTheImagePlugIn) {
    load_shipped(ZUN_IMAGE_CODEC_PLUGIN);
    const std::filesystem::path png = scratch.path("снимок 📷.png");
    ASSERT_EQ(run_program("convert", {"-size", "300x200", "xc:#ff0000", "-depth", "8", qpath(png)}), 0);
    ASSERT_TRUE(window->open_road().open_file_in_tab(qpath(png)));
    auto* image = qobject_cast<zun_app::ImageViewerWidget*>(window->tabs()->currentWidget());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image().size(), QSize(300, 200));
    EXPECT_EQ(image->source_size(), QSize(300, 200));
    EXPECT_EQ(image->image().pixelColor(150, 100), QColor(255, 0, 0));
    EXPECT_TRUE(asked.empty());
}

TEST_F(TabRoadsTest, APdfsTextGoesIntoANewTabAndARichTabExportsThroughThePdfPlugIn) {
    load_shipped(ZUN_PDF_TEXT_CODEC_PLUGIN);
    PdfBuilder builder;
    builder.add_text(builder.add_page(), 72, 72, 12, "Quarterly report Caf\xe9");
    builder.add_page();
    builder.add_text(builder.add_page(), 72, 72, 12, "Closing page");
    const std::filesystem::path source = scratch.path("отчёт.pdf");
    ASSERT_TRUE(builder.write(source.string()));

    // Qt's PDF module keeps a little of the page without text.
    without_leak_check([&] { window->open_ways().on_pdf_extract(qpath(source)); });
    ASSERT_TRUE(asked.empty()) << asked.front();
    auto* rich = qobject_cast<zun_app::RichEditorWidget*>(window->tabs()->currentWidget());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->document()->toPlainText().trimmed(), QStringLiteral("Quarterly report Café\n\nClosing page"));

    const std::filesystem::path target = scratch.path("экспорт.pdf");
    WindowPrompts::current().export_file = [&](QWidget*, const QString&, const QString&, const QString&) {
        return qpath(target);
    };
    window->save_road().on_action_export_pdf();
    EXPECT_TRUE(asked.empty()) << asked.front();
    ASSERT_TRUE(std::filesystem::exists(target));
    // Qt's document printing numbers the one page at its foot.
    EXPECT_EQ(pdftotext(target), QStringLiteral("Quarterly report Café Closing page 1"));
}

}  // namespace
