// Fonts named by a family list in a small CSS-like grammar: comma-separated
// family names, optionally quoted, and the generic names "serif",
// "sans-serif", "monospace", "system-ui" and "ui-*".
#pragma once

#include <QFont>
#include <QString>

namespace zun_app {

// The family of the built-in symbol font, the last fallback of every list.
inline constexpr char kSymbolFallbackFamily[] = "Zun Symbols";

// Builds a font from a family spec and a point size (0 or below keeps the
// default size). Named families come first, in order, then "Zun Symbols".
// When none of the named families is installed, an installed family for the
// spec's generic name (for a monospaced font: an installed fixed-pitch
// family) goes before "Zun Symbols", so the symbol font never becomes the
// font that text is drawn in. A spec of generic names only keeps the
// application's default family.
QFont font_from_spec(const QString& spec, int point_size, bool monospace);

}  // namespace zun_app
