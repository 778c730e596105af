#include "asset_content_type.h"

namespace pagepaint {

QByteArray asset_content_type(const QString& file_name) {
    if (file_name.endsWith(QLatin1String(".js")) || file_name.endsWith(QLatin1String(".mjs"))) {
        return "text/javascript; charset=utf-8";
    }
    if (file_name.endsWith(QLatin1String(".css"))) return "text/css; charset=utf-8";
    if (file_name.endsWith(QLatin1String(".html"))) return "text/html; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace pagepaint
