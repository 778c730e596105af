#include "app/settings_themes/themes/css_color.h"

#include <QRegularExpression>

#include <algorithm>

namespace zun_app {

namespace {

const QRegularExpression& rgb_function() {
    static const QRegularExpression re(QStringLiteral(
        "^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*([0-9]*\\.?[0-9]+)\\s*)?\\)$"));
    return re;
}

}  // namespace

QColor parse_css_color(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'#')) return QColor::fromString(trimmed);

    const QRegularExpressionMatch match = rgb_function().match(trimmed);
    if (!match.hasMatch()) return {};

    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // \d also matches digits of other scripts; toInt refuses them, and
        // numbers too long for an int.
        channels[i] = match.captured(i + 1).toInt(&ok);
        if (!ok || channels[i] > 255) return {};
    }
    QColor color;
    color.setRgb(channels[0], channels[1], channels[2]);
    const QString alpha_text = match.captured(4);
    const double alpha = alpha_text.isEmpty() ? 1.0 : alpha_text.toDouble();
    // Clamped here so that an alpha above 1 gives an opaque colour without
    // Qt's warning: a parser reports through its result, never the log.
    color.setAlphaF(static_cast<float>(std::min(alpha, 1.0)));
    return color;
}

QString css_rgba(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(QString::number(color.red()), QString::number(color.green()), QString::number(color.blue()),
             QString::number(color.alphaF(), 'f', 3));
}

}  // namespace zun_app
