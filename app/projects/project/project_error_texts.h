// What the user is told when a project operation fails: the title and text
// of the warning box, by code. The box itself belongs to the window.
#pragma once

#include <QString>

#include "app/projects/project/project_file.h"

namespace zun_app::project {

struct ErrorTexts {
    QString title;
    QString text;
};

// Empty texts for Error::None. NotFound names the project by the default
// name of `project_file`.
ErrorTexts error_texts(Error error, const QString& project_file);

}  // namespace zun_app::project
