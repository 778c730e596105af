#include "app/editor_tab/helpers/encoding_display_name.h"

#include <QCoreApplication>

namespace zun_app {

using editor::encoding::TextEncoding;

QString encoding_display_name(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Utf8Bom:
            return QCoreApplication::translate("EncodingNames", "UTF-8 with BOM");
        case TextEncoding::Utf16Le:
            return QStringLiteral("UTF-16 LE");
        case TextEncoding::Utf16Be:
            return QStringLiteral("UTF-16 BE");
        case TextEncoding::Windows1251:
            return QStringLiteral("Windows-1251");
        case TextEncoding::Cp866:
            return QStringLiteral("CP866");
        case TextEncoding::Windows1252:
            return QStringLiteral("Windows-1252");
    }
    return QStringLiteral("UTF-8");
}

}  // namespace zun_app
