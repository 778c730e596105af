// A project's own search rules: ".zun/search.json" beside the project file.
// It says whether the folders' .gitignore files count, which further paths
// to exclude, whether only files of some sets or patterns are searched, and
// which file sets the project defines for itself. GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/search_panel/rules/rule_file.h"
#include "app/search_panel/rules/user_set.h"

namespace zun_app::project_search {

// The parsed file. A value of a type other than the one named counts as
// absent, never as an error.
struct Rules {
    std::optional<bool> use_gitignore;  // "useGitignore" when it is a JSON boolean; null leaves the setting in charge
    QStringList exclude;                // "exclude": strings as written, blank ones dropped
    bool restricted = false;            // any "only" sets or patterns, or "noExtension" true
    QStringList only_sets;              // "only"/"sets": as "exclude"
    QStringList only_patterns;          // "only"/"patterns": trimmed, empty ones dropped
    bool no_extension = false;          // "only"/"noExtension" is true
    QList<file_sets::UserSet> file_sets;  // "fileSets" in the order the file writes them

    friend bool operator==(const Rules&, const Rules&) = default;
};

struct Loaded {
    Rules rules;                         // empty on an error
    std::optional<RuleFileError> error;  // its `file` is "search.json"
    bool exists = false;                 // true also when the read failed
};

// What ensure_template writes: the keys with empty values, 126 bytes.
inline constexpr char kTemplate[] =
    "{\n"
    "  \"useGitignore\": null,\n"
    "  \"exclude\": [],\n"
    "  \"only\": { \"sets\": [], \"patterns\": [], \"noExtension\": false },\n"
    "  \"fileSets\": {}\n"
    "}\n";

// "search.json" in the absolute folder of the project file.
QString path_for(const QString& project_file);

// Reads the file: at most 1 MiB, a leading byte order mark skipped, one
// JSON object. A missing or empty file gives empty rules without an error.
Loaded load(const QString& project_file);

// The rules file's path, writing the template first when nothing is there
// (never over an existing entry, not even a link). Empty with `error` set
// when the project's folder cannot be made ("Could not create the folder
// %1") or the write fails (the writer's reason).
QString ensure_template(const QString& project_file, QString* error = nullptr);

// The rules in force for a project, as the rules of its search roots use
// them: what `load` gives, remembered for the project file (exact text)
// when it had no error. On an error, the rules last remembered in this
// process (empty when there are none) with that error, so a rules file
// edited into a broken state keeps its last good rules searching.
struct InForce {
    Rules rules;
    std::optional<RuleFileError> error;
};
InForce project_rules(const QString& project_file);

}  // namespace zun_app::project_search
