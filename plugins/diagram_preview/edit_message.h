// The messages of the Markdown preview page's block editor, as the renderer
// hands them over (JSON text), turned into edit events.
#pragma once

#include <QString>

#include <optional>

#include "web_preview_api.h"

namespace diagram_preview {

// "\"zun:edit-begin\"" and "\"zun:edit-end\"" (the JSON strings, quotes
// included) give EditBegin and EditEnd with lines 0 and a null text. An
// object {"t":"edit","ls":…,"le":…,"text":…} with whole, non-negative
// numbers and a text free of NUL gives Edit. Anything else gives nothing;
// the order of the two lines is not checked.
std::optional<PreviewEditEvent> parse_edit_message(const QString& message);

}  // namespace diagram_preview
