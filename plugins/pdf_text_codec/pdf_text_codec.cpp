#include "pdf_text_codec.h"

#include <QByteArray>
#include <QTextDocument>

#include <limits>
#include <string>

#include "plugin_descriptor.h"
#include "plugin_guard.h"
#include "plugin_output.h"
#include "rich_result_fill.h"
#include "richtext/pdf_export.h"
#include "richtext/pdf_extract.h"
#include "richtext/reconstruct_document.h"

namespace pdf_text_codec {
namespace {

constexpr const char* kRichExtensions[] = {"pdf", nullptr};

constexpr EditorPluginInfo kDescriptor = zun_plugin::rich_format_descriptor(
    {"com.editor.format.pdftext", "PDF Text", "1.0.0", nullptr, "PDF text-extract reader / PDF export writer"},
    kRichExtensions, pdftext_rich_read, pdftext_rich_write, 0, 0, nullptr);

}  // namespace

int pdftext_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (!out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    if (!data || len == 0 || len > size_t(std::numeric_limits<qsizetype>::max())) return EDITOR_ERR_INVALID;
    return zun_plugin::guarded([&] {
        const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(len));
        const QString text = richtext::pdf_extract(file);
        // No text layer, no PDF, a password or a broken file.
        if (text.trimmed().isEmpty()) return EDITOR_ERR_INVALID;
        const QByteArray utf8 = text.toUtf8();
        zun_plugin::RichResultParts parts;
        parts.kind = EDITOR_RICH_KIND_PLAIN;
        parts.text = std::string_view(utf8.constData(), size_t(utf8.size()));
        return zun_plugin::fill_rich_result(parts, out);
    });
}

int pdftext_rich_write(const EditorRichDocument* doc, EditorBuffer* out) {
    if (!doc || !out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    return zun_plugin::guarded([&] {
        QTextDocument document;
        richtext::reconstruct_document(*doc, document);
        QByteArray pdf;
        if (!richtext::qdoc_to_pdf(document, pdf) || pdf.isEmpty()) return EDITOR_ERR_INVALID;
        return zun_plugin::copy_to_buffer(pdf.constData(), size_t(pdf.size()), out);
    });
}

const EditorPluginInfo& descriptor() { return kDescriptor; }

}  // namespace pdf_text_codec
