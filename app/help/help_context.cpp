#include "app/help/help_context.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace zun_app::help {

void set_context(QObject* object, const HelpTarget& target) {
    if (target.slug.isEmpty()) {
        object->setProperty(kContextProperty, QVariant());
        return;
    }
    object->setProperty(kContextProperty, QStringList{target.slug, target.anchor});
}

}  // namespace zun_app::help
