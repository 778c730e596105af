// Links and pictures in the rich-document tab, shown at 1000 x 800 on the
// offscreen platform, its codec an FB2-like format (pictures named
// "fb2:img_inserted_N" and kept in the document's properties):
// - inserting a 20-megapixel PNG: the stall from insert_image until the
//   sheet has painted it, beside one QImage::fromData of the same bytes in
//   the same run (target: the stall at most 1.25 times the decode; the
//   picture is decoded once);
// - next_image_index in a document of 10,000 pictures (target ≤ 50 ms);
// - remove_link over a selection of 1 MB of text in several scripts (with
//   colour emoji) that holds a link every 100 characters, with the relayout
//   it causes (target ≤ 200 ms), beside one QTextCursor::setCharFormat over
//   the same text, which is Qt's relayout of it alone.
// Links: zun_app_format_views
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <memory>
#include <vector>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "bench_support.h"
#include "editor/plugins/loaded_plugin.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

constexpr int kPictureWidth = 5000;
constexpr int kPictureHeight = 4000;
constexpr int kPictures = 10000;
constexpr int kTextBytes = 1 << 20;
constexpr int kRuns = 3;

// A codec of a format whose pictures go into "fb2.binData"; it reads nothing.
struct Fb2LikeCodec {
    EditorPluginInfo info{};
    editor::LoadedPlugin plugin;
    std::unique_ptr<zun_app::PluginRichCodec> codec;
    Fb2LikeCodec() {
        info.api_version = EDITOR_PLUGIN_API_VERSION;
        info.id = "org.zun.bench.fb2_like";
        info.format_key = "fb2";
        plugin.info = &info;
        codec = std::make_unique<zun_app::PluginRichCodec>(&plugin, QStringLiteral("fb2"));
    }
};

// A photograph-like picture: smooth gradients with fine noise, as PNG.
QByteArray big_png() {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    uint32_t seed = 12345;
    for (int y = 0; y < kPictureHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPictureWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            row[x] = qRgb((x * 255 / kPictureWidth + noise) & 0xFF, (y * 255 / kPictureHeight + noise) & 0xFF,
                          ((x + y) / 40 + noise) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 60);
    return bytes;
}

void settle(zun_app::RichEditorWidget& tab) {
    QCoreApplication::processEvents();
    tab.findChild<zun_app::PaperTextEdit*>()->viewport()->repaint();
}

void fill_pictures(QTextDocument& document) {
    document.clear();
    QTextCursor cursor(&document);
    for (int i = 1; i <= kPictures; ++i) {
        QTextImageFormat image;
        image.setName(QStringLiteral("fb2:img_inserted_%1").arg(i));
        image.setWidth(16);
        image.setHeight(16);
        cursor.insertImage(image);
        if (i % 10 == 0) cursor.insertBlock();
    }
}

void fill_links(QTextDocument& document) {
    document.clear();
    static const QString kPieces[] = {
        QStringLiteral("Жили-были старик со старухой у самого синего моря. "),
        QStringLiteral("The quick brown fox jumps over the lazy dog. "),
        QStringLiteral("彼は静かに窓の外を見つめていた。"),
        QStringLiteral("שלום עולם, מה שלומך היום? "),
        QStringLiteral("Emoji 😀🎉 in a sentence. "),
    };
    QTextCursor cursor(&document);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    link.setForeground(QColor(76, 141, 255));
    QString text;
    int bytes = 0;
    int n = 0;
    cursor.beginEditBlock();
    while (bytes < kTextBytes) {
        const QString& piece = kPieces[n % 5];
        cursor.insertText(piece, QTextCharFormat());
        link.setAnchorHref(QStringLiteral("https://example.org/страница/%1").arg(n));
        cursor.insertText(QStringLiteral("ссылка %1").arg(n), link);
        bytes += piece.toUtf8().size() + 20;
        if (++n % 8 == 0) cursor.insertBlock();
    }
    cursor.endEditBlock();
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    Fb2LikeCodec codec;
    editor::PluginManager plugins;
    zun_app::RichEditorWidget tab(codec.codec.get(), plugins);
    tab.resize(1000, 800);
    tab.show();
    settle(tab);
    QTextDocument& document = *tab.document();

    const QByteArray png = big_png();
    std::vector<double> decodes, stalls;
    for (int run = 0; run < kRuns; ++run) {
        bench::Stopwatch decode_clock;
        const QImage decoded = QImage::fromData(png);
        decodes.push_back(decode_clock.ms());
        if (decoded.size() != QSize(kPictureWidth, kPictureHeight)) {
            std::fprintf(stderr, "rich_links_images_bench: the picture did not decode\n");
            return 1;
        }
        document.clear();
        settle(tab);
        bench::Stopwatch stall_clock;
        tab.insert_image(png, QStringLiteral("image/png"), QStringLiteral("Рис. 1"));
        settle(tab);
        stalls.push_back(stall_clock.ms());
    }
    bench::figure("rich_insert_png_20mp_bytes", static_cast<double>(png.size()) / (1 << 20), "MiB");
    bench::figure("qt_decode_png_20mp", bench::median(decodes), "ms");
    bench::figure("rich_insert_png_20mp_stall", bench::median(stalls), "ms");
    bench::figure("rich_insert_png_20mp_stall_vs_decode", bench::median(stalls) / bench::median(decodes), "x");

    fill_pictures(document);
    settle(tab);
    std::vector<double> indexes;
    int next = 0;
    for (int run = 0; run < 5; ++run) {
        bench::Stopwatch clock;
        next = tab.next_image_index();
        indexes.push_back(clock.ms());
    }
    if (next != kPictures + 1) std::fprintf(stderr, "rich_links_images_bench: next index %d\n", next);
    bench::figure("rich_next_image_index_10000_pictures", bench::median(indexes), "ms");

    std::vector<double> removals, relayouts;
    for (int run = 0; run < kRuns; ++run) {
        fill_links(document);
        settle(tab);
        QTextCursor all(&document);
        all.select(QTextCursor::Document);
        auto* paper = tab.findChild<zun_app::PaperTextEdit*>();
        paper->setTextCursor(all);
        bench::Stopwatch clock;
        tab.remove_link();
        QCoreApplication::processEvents();
        removals.push_back(clock.ms());

        // Qt's own relayout of the same text: one format set over it all.
        fill_links(document);
        settle(tab);
        QTextCursor whole(&document);
        whole.select(QTextCursor::Document);
        bench::Stopwatch relayout_clock;
        whole.setCharFormat(QTextCharFormat());
        QCoreApplication::processEvents();
        relayouts.push_back(relayout_clock.ms());
    }
    bench::figure("rich_remove_link_1mb_selection", bench::median(removals), "ms");
    bench::figure("qt_set_char_format_1mb_same_text", bench::median(relayouts), "ms");
    return 0;
}
