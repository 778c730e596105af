#include "app/settings_themes/themes/css_font_family.h"

namespace zun_app {

QStringList font_families(const QString& families) {
    QStringList names;
    for (const QString& part : families.split(u',', Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        name.remove(u'"');
        if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\'')) name = name.mid(1, name.size() - 2);
        name = name.trimmed();
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

QString css_font_families(const QString& families) {
    QStringList parts;
    for (QString name : font_families(families)) {
        // Characters that would end the value or the rule never reach it.
        name.remove(u';');
        name.remove(u'{');
        name.remove(u'}');
        name = name.trimmed();
        if (name.isEmpty()) continue;
        parts.append(name.contains(u' ') ? u'"' + name + u'"' : name);
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace zun_app
