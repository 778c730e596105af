// Feeds arbitrary bytes to the reader of theme documents (users' own files,
// and plug-ins'): it must answer a document or a message, never crash, and
// whatever it accepts must hold what the reader promises.
#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "app/settings_themes/themes/theme_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<zun_app::ThemeDocument> document = zun_app::parse_theme_document(bytes, &error);
    if (!document) {
        if (error.isEmpty()) std::abort();
        return 0;
    }
    if (document->schemes.empty()) std::abort();
    QSet<QString> ids;
    for (const zun_app::ThemeScheme& scheme : document->schemes) {
        if (scheme.id.isEmpty() || ids.contains(scheme.id)) std::abort();
        ids.insert(scheme.id);
    }
    return 0;
}
