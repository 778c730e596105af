#include "rtf_codec.h"

#include <QTextDocument>

#include <cstring>
#include <string>
#include <vector>

#include "plugin_descriptor.h"
#include "plugin_guard.h"
#include "plugin_output.h"
#include "rich_result_fill.h"
#include "richtext/reconstruct_document.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

namespace rtf_codec {
namespace {

constexpr const char* kRichExtensions[] = {"rtf", nullptr};
constexpr char kFormatKey[] = "rtf";

// The rich descriptor with the recovery channel added.
constexpr EditorPluginInfo make_descriptor() {
    EditorPluginInfo info = zun_plugin::rich_format_descriptor(
        {"com.editor.format.rtf", "RTF", "1.0.0", nullptr, "Rich Text Format reader/writer"}, kRichExtensions,
        rtf_rich_read, rtf_rich_write, 0, EDITOR_PARAGRAPH_STYLE_QUOTE, kFormatKey);
    info.capabilities |= EDITOR_CAP_RECOVERY;
    info.recovery_diff = rtf_recovery_diff;
    info.recovery_apply = rtf_recovery_apply;
    return info;
}

constexpr EditorPluginInfo kDescriptor = make_descriptor();

// A document that holds only the resources it is given: the pictures the
// host lends. Qt's own lookup would read any path an <img> names.
class LentResourcesDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

int rtf_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (!out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    const char* bytes = reinterpret_cast<const char*>(data);
    if (!data || !richtext::looks_like_rtf(bytes, len)) return EDITOR_ERR_INVALID;
    // The white space before the first group is not the document's text.
    size_t start = 0;
    while (bytes[start] != '{') ++start;
    return zun_plugin::guarded([&] {
        QList<richtext::RtfImage> images;
        const QByteArray html =
            richtext::rtf_to_html(QByteArray::fromRawData(bytes + start, qsizetype(len - start)), &images).toUtf8();
        zun_plugin::RichResultParts parts;
        parts.kind = EDITOR_RICH_KIND_HTML;
        parts.text = std::string_view(html.constData(), size_t(html.size()));
        parts.format_key = kFormatKey;
        for (const richtext::RtfImage& image : images) {
            parts.images.push_back({image.name.toStdString(), image.mime.toStdString(),
                                    std::string_view(image.data.constData(), size_t(image.data.size()))});
        }
        return zun_plugin::fill_rich_result(parts, out);
    });
}

int rtf_rich_write(const EditorRichDocument* doc, EditorBuffer* out) {
    if (!doc || !out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    return zun_plugin::guarded([&] {
        const QByteArray bytes = write_document(*doc);
        return zun_plugin::copy_to_buffer(bytes.constData(), size_t(bytes.size()), out);
    });
}

const EditorPluginInfo& descriptor() { return kDescriptor; }

QByteArray write_document(const EditorRichDocument& doc) {
    LentResourcesDocument document;
    richtext::reconstruct_document(doc, document);
    QHash<QString, QByteArray> png_sources;
    const QString scheme = QString::fromUtf8(doc.image_scheme ? doc.image_scheme : "");
    static constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    for (uint64_t i = 0; i < doc.image_count && !scheme.isEmpty(); ++i) {
        const EditorRichImage& image = doc.images[i];
        if (!image.name || !image.data || image.size < 8 || std::memcmp(image.data, kPngSignature, 8) != 0) continue;
        png_sources.insert(scheme + QLatin1Char(':') + QString::fromUtf8(image.name),
                           QByteArray::fromRawData(reinterpret_cast<const char*>(image.data), qsizetype(image.size)));
    }
    return richtext::qdoc_to_rtf(document, png_sources);
}

}  // namespace rtf_codec
