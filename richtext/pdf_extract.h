// The text layer of a PDF file, page after page, through Qt's PDF module.
#pragma once

#include <QByteArray>
#include <QString>

namespace richtext {

// The text of every page of the PDF in `bytes` that has any, the pages
// joined by a blank line ("\n\n"); empty when the bytes are no PDF, the
// file is broken or locked by a password, or no page holds text. Safe to
// call from several threads at once (Qt's PDF module serialises its
// calls). Qt 6.4 keeps a few kilobytes of every page without text it is
// asked for, and of a file it could not load; no call of its avoids that.
QString pdf_extract(const QByteArray& bytes);

}  // namespace richtext
