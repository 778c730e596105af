// The picture files the rich-document editor takes, whether dropped, pasted
// or chosen in the image dialog: known by their lower-case suffix, each with
// its MIME type.
#pragma once

#include <QString>

class QUrl;

namespace zun_app {

// "image/png" for png, "image/jpeg" for jpg and jpeg, "image/webp",
// "image/svg+xml" for svg, "image/gif"; empty for any other suffix.
QString picture_mime_for_suffix(const QString& suffix);
// The MIME type of the picture file at `path` by its suffix (any case);
// empty when the file is not a picture file.
QString picture_mime_for_path(const QString& path);
// A local file whose suffix names a picture.
bool is_picture_file(const QUrl& url);

}  // namespace zun_app
