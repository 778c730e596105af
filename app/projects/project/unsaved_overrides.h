// A project's own say over unsaved changes: keep them in recovery records,
// save them on the autosave timer. Each is set only by a JSON boolean of the
// project file's top object; unset, the global setting applies.
#pragma once

#include <QJsonObject>

#include <optional>

namespace zun_app {

struct UnsavedOverrides {
    std::optional<bool> keep_unsaved;  // "keepUnsaved"
    std::optional<bool> autosave;      // "autosave"

    bool operator==(const UnsavedOverrides&) const = default;
};

UnsavedOverrides unsaved_overrides_of(const QJsonObject& project);

}  // namespace zun_app
