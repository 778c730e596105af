// The one user-visible name of each text encoding, shown by the encoding
// menu, the status bar, the save road's questions and the settings page.
#pragma once

#include <QString>

#include "editor/encoding/text_encoding.h"

namespace zun_app {

// "UTF-8", "UTF-8 with BOM" (the only translated name, in the context
// "EncodingNames"), "UTF-16 LE", "UTF-16 BE", "Windows-1251", "CP866",
// "Windows-1252"; "UTF-8" for a value outside the seven.
QString encoding_display_name(editor::encoding::TextEncoding encoding);

}  // namespace zun_app
