// The font-family value of a style sheet from a comma-separated list of
// families (ThemeTokens::mono): the families trimmed and joined by ", ",
// each name that holds a blank quoted, so that "JetBrains Mono, monospace"
// reads back as two families and not as broken declarations.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app {

// The families of a comma-separated list: trimmed, double quotes and
// enclosing single quotes removed, empty parts dropped, for
// QFont::setFamilies.
QStringList font_families(const QString& families);

QString css_font_families(const QString& families);

}  // namespace zun_app
