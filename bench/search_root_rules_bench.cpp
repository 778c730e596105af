// The rules of one search root shared by 8 projects, each with a
// search.json of 1,000 exclude patterns: root_rules_for plus
// project_rules_for, as every sync of the search roots runs both per root
// on the GUI thread (target: 16 ms). Beside it the same with every project
// restricted by 1,000 "only" patterns more.
// Links: zun_app_search_panel
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "app/projects/project/project_file.h"
#include "app/search_panel/rules/project_rule.h"
#include "app/search_panel/rules/project_search.h"
#include "app/search_panel/rules/search_root_rules.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

QByteArray search_json(int project, bool restricted) {
    QByteArray text = "{\n  \"useGitignore\": true,\n  \"exclude\": [\n";
    for (int i = 0; i < 1000; ++i) {
        const QByteArray n = QByteArray::number(project * 1000 + i);
        const QByteArray pattern = i % 4 == 0   ? "generated/dir-" + n + "/"
                                   : i % 4 == 1 ? "*.tmp" + n
                                   : i % 4 == 2 ? "**/cache-" + n + "/**"
                                                : "папка-" + n + "/*.日志";
        text += "    \"" + pattern + (i + 1 < 1000 ? "\",\n" : "\"\n");
    }
    text += "  ]";
    if (restricted) {
        text += ",\n  \"only\": {\"sets\": [\"cpp\", \"mine\"], \"noExtension\": true, \"patterns\": [\n";
        for (int i = 0; i < 1000; ++i) {
            text += "    \"*.ext" + QByteArray::number(project * 1000 + i) + (i + 1 < 1000 ? "\",\n" : "\"\n");
        }
        text += "  ]},\n  \"fileSets\": {\"mine\": [\"*.mine\", \"Makefile\"]}";
    }
    return text + "\n}\n";
}

double figure_for(const QTemporaryDir& dir, bool restricted, size_t* globs) {
    const QString root = dir.filePath(restricted ? QStringLiteral("restricted/root") : QStringLiteral("open/root"));
    QDir().mkpath(root);
    QStringList projects;
    for (int p = 0; p < 8; ++p) {
        const QString folder = root + QStringLiteral("/../project %1").arg(p);
        QDir().mkpath(folder);
        const QString file = zun_app::project::project_file_in(QDir::cleanPath(folder));
        zun_app::project::create(file, folder);
        zun_app::project::add_folder(file, root);
        QFile rules(zun_app::project_search::path_for(file));
        if (!rules.open(QIODevice::WriteOnly)) return -1;
        rules.write(search_json(p, restricted));
        projects.append(file);
    }
    std::vector<double> runs;
    for (int i = 0; i < 31; ++i) {
        bench::Stopwatch watch;
        const auto rules = zun_app::root_rules_for(projects);
        const QList<zun_app::ProjectRule> locks = zun_app::project_rules_for(projects);
        runs.push_back(watch.ms());
        *globs = rules->name_globs.size() + size_t(locks.size());
    }
    return bench::median(runs);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    size_t sink = 0;
    bench::figure("root_rules_8_projects_1000_excludes_ms", figure_for(dir, false, &sink), "ms");
    bench::figure("root_rules_8_projects_1000_excludes_1000_only_ms", figure_for(dir, true, &sink), "ms");
    return sink == 0 ? 1 : 0;
}
