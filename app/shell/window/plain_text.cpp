#include "app/shell/window/plain_text.h"

#include <QTextDocument>

namespace zun_app {

QString plain_tool_tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace zun_app
