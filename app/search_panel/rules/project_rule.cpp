#include "app/search_panel/rules/project_rule.h"

#include <QCoreApplication>

#include "app/projects/project/project_file.h"
#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/project_search.h"
#include "app/search_panel/rules/search_root_rules.h"

namespace zun_app {
namespace {

QString error_text(const RuleFileError& error) {
    if (error.line > 0) {
        return QCoreApplication::translate("ProjectSearch", "%1:%2 could not be read").arg(error.file).arg(error.line);
    }
    return QCoreApplication::translate("ProjectSearch", "%1 could not be read: %2").arg(error.file, error.message);
}

}  // namespace

QList<ProjectRule> project_rules_for(const QStringList& project_files) {
    const QStringList projects = distinct_project_files(project_files);
    QList<ProjectRule> records;
    records.reserve(projects.size());
    QList<file_sets::BuiltIn> built_ins;
    for (const QString& project_file : projects) {
        const project_search::InForce in_force = project_search::project_rules(project_file);
        const project_search::Rules& rules = in_force.rules;
        ProjectRule record;
        record.project_file = project_file;
        const project::Result project = project::load(project_file);
        // An unreadable project file still needs a name on its chip.
        record.project_name = project.ok() ? project.name : project::default_name(project_file);
        if (in_force.error) record.error = error_text(*in_force.error);
        record.restricted = rules.restricted;
        if (rules.restricted) {
            record.unknown_sets = file_sets::unknown(rules.only_sets, rules.file_sets);
            for (const QString& id : rules.only_sets) {
                if (record.unknown_sets.contains(id)) continue;
                const int builtin = file_sets::builtin_index(id);
                if (builtin >= 0 && built_ins.isEmpty()) built_ins = file_sets::built_ins();
                record.sets.append(builtin >= 0 ? file_sets::display_name(built_ins[builtin]) : id);
            }
            record.patterns = rules.only_patterns;
            record.no_extension = rules.no_extension;
        }
        records.append(std::move(record));
    }
    return records;
}

}  // namespace zun_app
