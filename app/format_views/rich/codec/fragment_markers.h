// The clipboard's fragment markers in HTML a plug-in hands over: the
// comments <!--StartFragment--> and <!--EndFragment--> (with any white space
// inside) are not part of the document.
#pragma once

#include <QString>

namespace zun_app {

// `html` without any <!--\s*(Start|End)Fragment\s*--> comment.
QString strip_fragment_markers(QString html);

}  // namespace zun_app
