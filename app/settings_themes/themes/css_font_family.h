// The font-family value of a style sheet from a comma-separated list of
// families (ThemeTokens::mono): the families trimmed and joined by ", ",
// each name that holds a blank quoted, so that "JetBrains Mono, monospace"
// reads back as two families and not as broken declarations.
#pragma once

#include <QString>

namespace zun_app {

QString css_font_families(const QString& families);

}  // namespace zun_app
