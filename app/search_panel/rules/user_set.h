// One named file set as a rule file holds it.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app::file_sets {

// `name` is trimmed and never empty; each pattern is trimmed and none is
// empty. Lists of sets compare position by position, names exactly.
struct UserSet {
    QString name;
    QStringList patterns;

    friend bool operator==(const UserSet&, const UserSet&) = default;
};

}  // namespace zun_app::file_sets
