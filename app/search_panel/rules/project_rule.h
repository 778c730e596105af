// What each project containing a search root does to it, for the search
// panel's lock chips: its name, its "only" restriction and the error of its
// rules file. GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zun_app {

// `sets`, `patterns`, `no_extension` and `unknown_sets` are filled only for
// a restricted project.
struct ProjectRule {
    QString project_name;      // as the project file names it
    QString project_file;
    QStringList sets;          // labels of the known "only" sets (a built-in set's translated name)
    QStringList patterns;      // the "only" patterns
    bool no_extension = false;
    QStringList unknown_sets;  // "only" set ids no set knows
    QString error;             // empty, or why "search.json" could not be read
    bool restricted = false;

    friend bool operator==(const ProjectRule&, const ProjectRule&) = default;
};

// One record per distinct project file, in sorted order; every project gets
// one, restricted or not, read or not. A project with a broken rules file
// shows its last good rules with the error.
QList<ProjectRule> project_rules_for(const QStringList& project_files);

}  // namespace zun_app
