#include "app/settings_themes/themes/css_font_family.h"

#include <QStringList>

namespace zun_app {

QString css_font_families(const QString& families) {
    QStringList parts;
    for (const QString& part : families.split(u',', Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        const bool quoted = name.size() >= 2 && ((name.startsWith(u'"') && name.endsWith(u'"')) ||
                                                 (name.startsWith(u'\'') && name.endsWith(u'\'')));
        if (quoted) name = name.mid(1, name.size() - 2);
        // Characters that would end the value or the rule never reach it.
        name.remove(u'"');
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
