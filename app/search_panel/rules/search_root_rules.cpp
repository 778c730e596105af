#include "app/search_panel/rules/search_root_rules.h"

#include <algorithm>

#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/project_search.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/settings_themes/settings/settings_store.h"

namespace zun_app {

QStringList distinct_project_files(QStringList project_files) {
    project_files.sort(Qt::CaseSensitive);
    project_files.erase(std::unique(project_files.begin(), project_files.end()), project_files.end());
    return project_files;
}

QStringList merge_project_files(const QStringList& a, const QStringList& b) { return distinct_project_files(a + b); }

std::vector<std::string> gitignore_lines(const QStringList& lines) {
    std::vector<std::string> kept;
    kept.reserve(size_t(lines.size()));
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) kept.push_back(line.toStdString());
    }
    return kept;
}

std::shared_ptr<const editor::RootRules> root_rules_for(const QStringList& project_files) {
    return std::make_shared<const editor::RootRules>(rules_config_for(project_files));
}

editor::RulesConfig rules_config_for(const QStringList& project_files) {
    const QStringList projects = distinct_project_files(project_files);
    const bool setting = SettingsStore::instance().value(QStringLiteral("settings/search/useGitignore")).toBool();

    editor::RulesConfig config;
    config.excludes = gitignore_lines(SearchRuleFiles::instance().excludes());
    config.use_ignore_files = projects.isEmpty() ? setting : false;
    QStringList only_patterns;
    bool no_extension = false;
    bool all_restricted = !projects.isEmpty();
    for (const QString& project_file : projects) {
        const project_search::Rules rules = project_search::project_rules(project_file).rules;
        config.use_ignore_files = config.use_ignore_files || rules.use_gitignore.value_or(setting);
        config.extra_excludes.push_back(gitignore_lines(rules.exclude));
        if (rules.restricted) {
            only_patterns += file_sets::expand(rules.only_sets, rules.only_patterns, rules.file_sets);
            no_extension = no_extension || rules.no_extension;
        } else {
            all_restricted = false;
        }
    }
    if (all_restricted) {
        config.name_filter = true;
        config.name_globs.reserve(size_t(only_patterns.size()));
        for (const QString& pattern : only_patterns) config.name_globs.push_back(pattern.toStdString());
        config.no_extension = no_extension;
    }
    return config;
}

}  // namespace zun_app
