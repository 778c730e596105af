// Texts from outside (file names, paths, versions) shown where Qt would read
// markup: tooltips take any text that looks like rich text as HTML.
#pragma once

#include <QString>

namespace zun_app {

// `text` as a tooltip that shows it literally.
QString plain_tool_tip(const QString& text);

}  // namespace zun_app
