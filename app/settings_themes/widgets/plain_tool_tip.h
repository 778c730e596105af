// Texts from outside (file names, paths) as tool tips: Qt takes any tool tip
// that looks like rich text for HTML.
#pragma once

#include <QString>

namespace zun_app {

// `text` as a tool tip that shows it as written.
QString plain_tool_tip(const QString& text);

}  // namespace zun_app
