// A rich document printed as a PDF file: A4 pages laid out by Qt's document
// printing (which numbers them at the foot), the title in the file's
// information when the document has one.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace richtext {

// Replaces `out` with the PDF of `document`; true when it holds a PDF file
// (it starts with "%PDF"). Needs a QGuiApplication for the fonts.
bool qdoc_to_pdf(const QTextDocument& document, QByteArray& out);

}  // namespace richtext
