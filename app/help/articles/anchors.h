// Anchored headings: a heading line may end in the marker "{#id}", which
// links and help targets use to reach that heading.
//
//   ## Disabled features {#disabled-features}
#pragma once

#include <QHash>
#include <QString>

namespace zun_app::help {

// `markdown` with the anchor markers of its heading lines removed, together
// with the whitespace around them. With `anchors`, each marker's id is also
// entered with the zero-based number of its heading among all heading lines
// ("#" to "######" and a space, outside ``` fences); a later heading with the
// same id wins. Only the last marker of a heading counts; markers elsewhere,
// and an empty "{#}", stay as text.
QString strip_anchors(const QString& markdown, QHash<QString, int>* anchors);

}  // namespace zun_app::help
