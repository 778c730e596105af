#include "app/projects/project/unsaved_overrides.h"

#include <QJsonValue>

namespace zun_app {

namespace {

std::optional<bool> boolean_member(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

}  // namespace

UnsavedOverrides unsaved_overrides_of(const QJsonObject& project) {
    return {boolean_member(project, "keepUnsaved"), boolean_member(project, "autosave")};
}

}  // namespace zun_app
