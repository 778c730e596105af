#include "fictionbook_codec.h"

#include <QByteArray>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plugin_alloc.h"
#include "plugin_descriptor.h"
#include "plugin_guard.h"
#include "plugin_output.h"
#include "rich_result_fill.h"
#include "richtext/fb2_reader.h"
#include "richtext/fb2_writer.h"
#include "richtext/reconstruct_document.h"

namespace fictionbook_codec {
namespace {

constexpr const char* kRichExtensions[] = {"fb2", nullptr};
constexpr char kFormatKey[] = "fb2";

constexpr EditorPluginInfo kDescriptor = zun_plugin::rich_format_descriptor(
    {"com.editor.format.fb2", "FB2", "1.0.0", nullptr, "FictionBook 2 reader/writer"}, kRichExtensions, fb2_rich_read,
    fb2_rich_write, EDITOR_RICH_FEATURES_NONE, EDITOR_PARAGRAPH_STYLE_QUOTE, kFormatKey);

}  // namespace

int fb2_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (!out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    if (!data || len == 0) return EDITOR_ERR_INVALID;
    return zun_plugin::guarded([&] {
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(len));
        if (!bytes.contains("<FictionBook")) return EDITOR_ERR_INVALID;
        richtext::Fb2Parsed book = richtext::fb2_to_html(bytes);
        // A book the XML reader could not read to its end opens as text: a
        // save of the part read would overwrite it with a shorter book.
        if (!book.error.isEmpty()) return EDITOR_ERR_INVALID;

        // Each part is let go of as soon as the result holds it, so the book
        // never exists twice while the result is filled.
        QByteArray utf8 = book.html.toUtf8();
        book.html = QString();
        if (uint64_t(utf8.size()) > zun_plugin::kMaxRichText) return EDITOR_ERR_INVALID;
        std::unique_ptr<char, void (*)(void*)> text(
            static_cast<char*>(zun_plugin::allocate(std::max<size_t>(size_t(utf8.size()), 1))), std::free);
        if (!text) return EDITOR_ERR_NO_MEMORY;
        const size_t text_size = size_t(utf8.size());
        std::memcpy(text.get(), utf8.constData(), text_size);
        utf8 = QByteArray();
        zun_plugin::RichResultParts parts;
        for (richtext::Fb2Image& image : book.images) {
            parts.images.push_back({image.name.toStdString(), image.mime.toStdString(),
                                    std::string_view(image.data.constData(), size_t(image.data.size())),
                                    [&image] { image.data = QByteArray(); }});
        }
        const QByteArray metadata =
            book.description.isEmpty() ? richtext::fb2_minimal_description() : book.description;
        parts.kind = EDITOR_RICH_KIND_HTML;
        parts.text = std::string_view(text.release(), text_size);
        parts.text_allocated = true;
        parts.format_key = kFormatKey;
        parts.metadata = std::string_view(metadata.constData(), size_t(metadata.size()));
        return zun_plugin::fill_rich_result(parts, out);
    });
}

int fb2_rich_write(const EditorRichDocument* doc, EditorBuffer* out) {
    if (!doc || !out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    return zun_plugin::guarded([&] {
        QTextDocument document;
        richtext::reconstruct_document(*doc, document);
        const QByteArray bytes = richtext::qdoc_to_fb2(document);
        return zun_plugin::copy_to_buffer(bytes.constData(), size_t(bytes.size()), out);
    });
}

const EditorPluginInfo& descriptor() { return kDescriptor; }

}  // namespace fictionbook_codec
