// Menu texts from outside (file names, theme names) shown as they are.
#pragma once

#include <QLatin1Char>
#include <QLatin1String>
#include <QString>

namespace zun_app {

// A menu text that shows `text` as it is ("&" is not a mnemonic).
inline QString literal_menu_text(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

}  // namespace zun_app
