// Small pieces the RTF tests build files and documents from: a PNG of one
// colour, its hex, and a host document record over an HTML text.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <string>
#include <vector>

#include "tests/support/book_script.h"
#include "editor_plugin_api.h"

namespace rtf_fixture {

// `quality` as QImage::save takes it: -1 the default compression, 100 none.
inline QByteArray png(QColor colour, int width = 3, int height = 2, int quality = -1) {
    const QImage image = zun_test::solid_picture(width, height, colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", quality);
    return bytes;
}

// The document the host would lend a write: `html`, with `images` under the
// "rtf" scheme. The strings must outlive the record.
struct HostDocument {
    std::string html;
    std::vector<std::pair<std::string, QByteArray>> images;  // name, bytes
    std::vector<EditorRichImage> records;
    EditorRichDocument doc{};

    explicit HostDocument(std::string text) : html(std::move(text)) {}

    const EditorRichDocument* get() {
        records.clear();
        for (const auto& [name, bytes] : images) {
            records.push_back({name.c_str(), "image/png", reinterpret_cast<const unsigned char*>(bytes.constData()),
                               uint64_t(bytes.size())});
        }
        doc = EditorRichDocument{};
        doc.html = html.c_str();
        doc.html_size = html.size();
        doc.title = "";
        doc.epub_opf_path = "";
        doc.image_scheme = "rtf";
        doc.target_extension = "rtf";
        doc.images = records.data();
        doc.image_count = records.size();
        return &doc;
    }
};

}  // namespace rtf_fixture
