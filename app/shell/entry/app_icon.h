// The application's window icon, drawn for the interface's light or dark
// mode and following later changes of the mode.
#pragma once

#include <QString>

namespace zun_app::entry {

// ":/icons/app-graphite.svg" for a dark interface, ":/icons/app-cloud.svg"
// otherwise.
QString app_icon_resource(bool dark);

// Sets the icon of the current theme mode; an icon without images is
// reported on standard error and leaves the icon as it was. Returns whether
// it was set.
bool apply_app_icon();

// apply_app_icon now and whenever the theme changes.
void follow_app_icon();

}  // namespace zun_app::entry
