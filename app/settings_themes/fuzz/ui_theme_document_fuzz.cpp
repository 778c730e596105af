// Feeds arbitrary bytes to the reader of interface theme documents, for both
// modes: it must answer complete tokens or a message, never crash.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "app/settings_themes/themes/ui_theme_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const zun_app::ThemeMode mode : {zun_app::ThemeMode::Dark, zun_app::ThemeMode::Light}) {
        QString error;
        const std::optional<zun_app::ThemeTokens> tokens = zun_app::parse_theme_tokens(bytes, mode, &error);
        if (!tokens && error.isEmpty()) std::abort();
    }
    return 0;
}
