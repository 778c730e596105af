// The two global search rule files and the record of a failed read, shared
// by the rule-file service, its readers and everything that shows errors.
#pragma once

#include <QMetaType>
#include <QString>

namespace zun_app {

// Excludes is "search-excludes.gitignore", FileSets is "file-sets.json".
enum class RuleFile { Excludes = 0, FileSets = 1 };

// A failed read of a rule file. `file` is the bare file name; `line` is
// 1-based, 0 when the error has no line.
struct RuleFileError {
    QString file;
    int line = 0;
    QString message;

    friend bool operator==(const RuleFileError&, const RuleFileError&) = default;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::RuleFile)
Q_DECLARE_METATYPE(zun_app::RuleFileError)
