#include "app/help/articles/anchors.h"

#include <QRegularExpression>
#include <QStringList>

namespace zun_app::help {

namespace {

// One to six "#" and a space at the start.
bool is_heading(QStringView line) {
    qsizetype hashes = 0;
    while (hashes < line.size() && hashes < 7 && line[hashes] == u'#') ++hashes;
    return hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == u' ';
}

const QRegularExpression& marker_re() {
    static const QRegularExpression marker(QStringLiteral("\\s*\\{#([^}]+)\\}\\s*$"));
    return marker;
}

}  // namespace

QString strip_anchors(const QString& markdown, QHash<QString, int>* anchors) {
    QStringList lines = markdown.split(u'\n');
    bool fenced = false;
    int heading = 0;
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (fenced || !is_heading(line)) continue;
        const QRegularExpressionMatch match = marker_re().match(line);
        if (match.hasMatch()) {
            if (anchors != nullptr) anchors->insert(match.captured(1), heading);
            line.truncate(match.capturedStart());
        }
        ++heading;
    }
    return lines.join(u'\n');
}

}  // namespace zun_app::help
