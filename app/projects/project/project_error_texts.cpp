#include "app/projects/project/project_error_texts.h"

#include <QCoreApplication>

namespace zun_app::project {

ErrorTexts error_texts(Error error, const QString& project_file) {
    if (error == Error::None) return {};
    if (error == Error::NotFound) {
        return {QCoreApplication::translate("zun_app::project", "Project not found"),
                QCoreApplication::translate("zun_app::project", "%1 is no longer at its saved path.")
                    .arg(default_name(project_file))};
    }
    ErrorTexts texts{QCoreApplication::translate("zun_app::project", "Cannot Open Project"), {}};
    switch (error) {
    case Error::Unreadable:
        texts.text = QCoreApplication::translate("zun_app::project", "Zun project file could not be read.");
        break;
    case Error::Damaged:
        texts.text =
            QCoreApplication::translate("zun_app::project", "Zun project file is damaged: it is not a valid project.");
        break;
    case Error::Newer:
        texts.text = QCoreApplication::translate(
            "zun_app::project", "Zun project was saved by a newer version of Zun and cannot be opened by this one.");
        break;
    default:
        texts.text = QCoreApplication::translate("zun_app::project", "Zun project file could not be written.");
        break;
    }
    return texts;
}

}  // namespace zun_app::project
