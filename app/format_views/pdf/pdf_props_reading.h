// The document properties of a loaded PDF as the properties popover shows
// them, and the rules behind each text.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <cstdint>

#include "app/format_views/pdf/pdf_doc_props.h"
#include "app/format_views/pdf/pdf_document_source.h"

class QPdfDocument;

namespace zun_app {

// The three characters after the first "%PDF-" of `head`, trimmed; empty
// without a marker or when the marker leaves fewer than three bytes after it.
QString pdf_version_text(const QByteArray& head);
// "0.5 KB", "10 KB", "1.0 MB"; empty for 0.
QString pdf_file_size_text(uint64_t bytes);
// "210 × 297 mm" for a page of `points` (1/72 inch).
QString pdf_page_size_text(QSizeF points);
// A date in the default locale's short format; empty when not valid.
QString pdf_date_text(const QDateTime& when);
// The creation date joined with the creating program: either alone when the
// other is empty, else "date · creator".
QString pdf_created_text(const QString& date, const QString& creator);

// Every property of `document` (loaded and ready) with `facts` of its file.
PdfDocProps read_pdf_props(const QPdfDocument& document, const PdfFileFacts& facts, bool text_layer);

}  // namespace zun_app
