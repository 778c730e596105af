// The rules of one search root: the engine's immutable rule object built
// from the global exclude file, the setting "settings/search/useGitignore"
// and the search rules of every project that contains the root. GUI thread
// only; the object it returns is shared read-only with the workers.
#pragma once

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "editor/workspace/rules/root_rules.h"

namespace zun_app {

// `project_files` are the projects containing the root, in any order and
// with repeats; none for a free folder. Each project gives its exclude list
// and its .gitignore choice (any project asking for .gitignore files turns
// them on). Only when every project restricts the root to some files do
// "only" rules apply: their patterns project after project, and files
// without an extension admitted when any project admits them. A project
// whose rules file is broken counts with its last good rules.
std::shared_ptr<const editor::RootRules> root_rules_for(const QStringList& project_files);
// The record root_rules_for builds its rules from, in the order it fills it.
editor::RulesConfig rules_config_for(const QStringList& project_files);

// Both lists in one, sorted by exact text, exact repeats removed.
QStringList merge_project_files(const QStringList& a, const QStringList& b);

// The lines that are not blank, each as written, in UTF-8.
std::vector<std::string> gitignore_lines(const QStringList& lines);

// The project files sorted by exact text, exact repeats removed.
QStringList distinct_project_files(QStringList project_files);

}  // namespace zun_app
