// The content type the asset scheme gives a file, by its suffix.
#pragma once

#include <QByteArray>
#include <QString>

namespace pagepaint {

// Case-sensitive: ".js" and ".mjs" are scripts, ".css" style sheets and
// ".html" pages (all UTF-8); anything else "application/octet-stream".
QByteArray asset_content_type(const QString& file_name);

}  // namespace pagepaint
