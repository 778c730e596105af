// The built-in interface themes (Slate and Graphite): reading an interface
// theme document (metrics plus a dark and a light scheme block) for one
// mode, and the Slate tokens compiled into the code as the fallback look.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "app/settings_themes/themes/theme_mode.h"
#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

inline constexpr char kSlateThemeResource[] = ":/themes/ui-slate.json";
inline constexpr char kGraphiteThemeResource[] = ":/themes/ui-graphite.json";

// The complete tokens of `document` for `mode`: the "dark" or "light" block
// read as a scheme block, then the top-level metrics. Empty on failure with
// one message through `error` (when not null).
std::optional<ThemeTokens> parse_theme_tokens(const QByteArray& document, ThemeMode mode, QString* error);

// The Slate tokens of `mode`, built without reading any document; equal to
// what parse_theme_tokens gives for the Slate resource.
ThemeTokens builtin_slate(ThemeMode mode);

}  // namespace zun_app
