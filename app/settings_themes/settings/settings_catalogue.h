// The catalogue of the user's preferences: every key under "settings/" with
// its type (the QVariant type of the default) and its default value.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace zun_app::settings {

// Key to default; a default's type is the key's type (QString, bool, int or
// double). Built anew on each call; the settings store keeps one copy.
QHash<QString, QVariant> default_settings();

}  // namespace zun_app::settings
