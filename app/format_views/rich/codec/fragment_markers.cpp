#include "app/format_views/rich/codec/fragment_markers.h"

#include <QRegularExpression>

namespace zun_app {

QString strip_fragment_markers(QString html) {
    // Most documents hold none: one plain scan saves the expression's.
    if (!html.contains(QLatin1String("Fragment"))) return html;
    static const QRegularExpression kMarker(QStringLiteral("<!--\\s*(Start|End)Fragment\\s*-->"));
    html.remove(kMarker);
    return html;
}

}  // namespace zun_app
