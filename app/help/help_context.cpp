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

HelpTarget context_of(const QObject* object) {
    for (; object != nullptr; object = object->parent()) {
        const QStringList parts = object->property(kContextProperty).toStringList();
        if (parts.size() == 2) return HelpTarget{parts.at(0), parts.at(1)};
    }
    return {};
}

}  // namespace zun_app::help
