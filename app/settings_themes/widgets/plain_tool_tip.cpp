#include "app/settings_themes/widgets/plain_tool_tip.h"

#include <QTextDocument>

namespace zun_app {

QString plain_tool_tip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

}  // namespace zun_app
