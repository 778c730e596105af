#include "app/help/articles/help_resource.h"

#include <QFile>
#include <QRegularExpression>

namespace zun_app::help {

bool is_help_language(const QString& language) {
    return language == u"en" || language == u"ru" || language == u"es";
}

QString read_resource(const QString& language, const QString& file) {
    QFile resource(QStringLiteral(":/help/%1/%2").arg(language, file));
    if (!resource.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(resource.readAll());
}

const QRegularExpression& slug_re() {
    // Anchored at both ends: a bare "$" would also accept a final line feed.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{2}-[a-z0-9-]+/[a-z0-9-]+")));
    return rule;
}

}  // namespace zun_app::help
