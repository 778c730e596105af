// Interim stand-in (replaced by the recovery work's path helpers): only the project's folder and default name; no portable paths, no path comparison.
#pragma once

#include <QString>

namespace zun_app::project {

// The absolute path of the folder that holds the project file's ".zun" folder.
QString folder_of(const QString& project_file);
// That folder's name, or its absolute path when the name is empty.
QString default_name(const QString& project_file);

}  // namespace zun_app::project
