// The owner of the global search rule files: the excludes
// ("search-excludes.gitignore") and the file sets ("file-sets.json").
//
// Stand-in: the files are not read yet, so no error is ever recorded and the
// signals are not emitted by the owner itself.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace zun_app {

enum class RuleFile { Excludes = 0, FileSets = 1 };

// A failed read of a rule file; `line` is 0 when the error has no line.
struct RuleFileError {
    QString file;
    int line = 0;
    QString message;
};

class SearchRuleFiles : public QObject {
    Q_OBJECT

public:
    static SearchRuleFiles& instance();

    // The last read error of `file`, if its last read failed.
    std::optional<RuleFileError> error(RuleFile file) const;

signals:
    // `file` was read again.
    void changed(zun_app::RuleFile file);
    void readFailed(const zun_app::RuleFileError& error);

private:
    std::optional<RuleFileError> errors_[2];
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::RuleFileError)
