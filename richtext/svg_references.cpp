#include "richtext/svg_references.h"

#include <QRegularExpression>

namespace richtext {

bool looks_like_svg(const QByteArray& bytes) {
    return bytes.left(4096).toLower().contains("<svg");
}

QByteArray svg_without_outside_references(const QByteArray& svg) {
    static const QRegularExpression reference(
        QStringLiteral(R"((\s)(?:[A-Za-z_][\w.-]*:)?href\s*=\s*("[^"]*"|'[^']*'))"));
    const QString text = QString::fromUtf8(svg);
    QString result;
    qsizetype done = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString quoted = match.captured(2);
        const QStringView value = QStringView(quoted).mid(1, quoted.size() - 2).trimmed();
        if (value.startsWith(QLatin1Char('#')) || value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            continue;
        result += QStringView(text).mid(done, match.capturedStart(0) - done);
        result += match.captured(1);
        done = match.capturedEnd(0);
    }
    if (done == 0) return svg;
    result += QStringView(text).mid(done);
    return result.toUtf8();
}

}  // namespace richtext
