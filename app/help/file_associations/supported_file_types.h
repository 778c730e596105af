// The file types the program offers to open from the desktop's file
// manager, with the MIME type each is registered under.
#pragma once

#include <QList>
#include <QString>

namespace zun_app {

struct SupportedFileType {
    QString extension;    // without the dot
    QString description;  // shown to the user
};

// The eight types in the order the dialog lists them.
QList<SupportedFileType> supported_file_types();

// The MIME type registered for `extension`; empty for one not offered.
QString mime_type_of_extension(const QString& extension);

}  // namespace zun_app
