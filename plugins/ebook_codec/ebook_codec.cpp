#include "ebook_codec.h"

#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin_alloc.h"
#include "plugin_descriptor.h"
#include "plugin_guard.h"
#include "plugin_output.h"
#include "rich_result_fill.h"
#include "richtext/epub_reader.h"
#include "richtext/epub_writer.h"
#include "richtext/reconstruct_document.h"

namespace ebook_codec {
namespace {

constexpr const char* kRichExtensions[] = {"epub", nullptr};
constexpr char kFormatKey[] = "epub";

constexpr EditorPluginInfo kDescriptor = zun_plugin::rich_format_descriptor(
    {"com.editor.format.epub", "EPUB", "1.0.0", nullptr, "EPUB reader/writer"}, kRichExtensions, epub_rich_read,
    epub_rich_write, 0, EDITOR_PARAGRAPH_STYLE_QUOTE | EDITOR_PARAGRAPH_STYLE_CODE, kFormatKey);

}  // namespace

int epub_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (!out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    if (!data || len == 0 || len > size_t(INT32_MAX)) return EDITOR_ERR_INVALID;
    return zun_plugin::guarded([&] {
        const QByteArray archive = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(len));
        richtext::EpubParsed book = richtext::epub_to_html(archive);
        if (book.chapter_paths.isEmpty()) return EDITOR_ERR_INVALID;

        // The result's text is allocated once, at its full size, and each
        // body and image is let go of as soon as it is in the result, so the
        // book never exists twice while the result is filled.
        size_t text_size = 0;
        for (const QByteArray& body : book.chapter_bodies) text_size += size_t(body.size());
        if (text_size > zun_plugin::kMaxRichText) return EDITOR_ERR_INVALID;
        std::unique_ptr<char, void (*)(void*)> text(
            static_cast<char*>(zun_plugin::allocate(std::max<size_t>(text_size, 1))), std::free);
        if (!text) return EDITOR_ERR_NO_MEMORY;
        zun_plugin::RichResultParts parts;
        size_t at = 0;
        for (qsizetype i = 0; i < book.chapter_bodies.size(); ++i) {
            parts.chapters.push_back({uint32_t(at), book.chapter_paths[i].toStdString()});
            std::memcpy(text.get() + at, book.chapter_bodies[i].constData(), size_t(book.chapter_bodies[i].size()));
            at += size_t(book.chapter_bodies[i].size());
            book.chapter_bodies[i] = QByteArray();
        }
        for (richtext::Fb2Image& image : book.images) {
            parts.images.push_back({image.name.toStdString(), image.mime.toStdString(),
                                    std::string_view(image.data.constData(), size_t(image.data.size())),
                                    [&image] { image.data = QByteArray(); }});
        }
        parts.kind = EDITOR_RICH_KIND_HTML;
        parts.text = std::string_view(text.release(), text_size);
        parts.text_allocated = true;
        parts.format_key = kFormatKey;
        parts.metadata = std::string_view(book.metadata.constData(), size_t(book.metadata.size()));
        parts.source = std::string_view(reinterpret_cast<const char*>(data), len);
        parts.package_path = std::string_view(book.package_path.constData(), size_t(book.package_path.size()));
        return zun_plugin::fill_rich_result(parts, out);
    });
}

int epub_rich_write(const EditorRichDocument* doc, EditorBuffer* out) {
    if (!doc || !out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    return zun_plugin::guarded([&] {
        QTextDocument document;
        richtext::reconstruct_document(*doc, document);
        const QByteArray bytes = richtext::qdoc_to_epub(document);
        if (bytes.isEmpty()) return EDITOR_ERR_INVALID;
        return zun_plugin::copy_to_buffer(bytes.constData(), size_t(bytes.size()), out);
    });
}

const EditorPluginInfo& descriptor() { return kDescriptor; }

}  // namespace ebook_codec
