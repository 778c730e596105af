// Open projects and project files: the owner lookup that the session code
// runs for every tab on every change of the tab strip, with 20 open projects
// of 10 folders each; and adding a folder to a project of 1,000 folders
// (read, edit, durable atomic write), with the write's share of it.
// Links: zun_app_projects
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/projects/project/open_projects.h"
#include "app/projects/project/project_file.h"
#include "app/projects/project/project_object.h"
#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

QString text(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

void owner_lookup(const fs::path& root) {
    zun_app::OpenProjects projects;
    const QString base = text(root);
    for (int p = 0; p < 20; ++p) {
        const QString project = base + QStringLiteral("/work/project %1").arg(p, 2, 10, QLatin1Char('0'));
        QStringList folders{project};
        for (int f = 1; f < 10; ++f) {
            folders << (f % 3 == 0 ? base + QStringLiteral("/shared/assets %1-%2").arg(p).arg(f)
                                   : project + QStringLiteral("/modules/module-%1").arg(f));
        }
        projects.add(project + QStringLiteral("/.zun/.zunproject"), folders, QStringLiteral("project %1").arg(p));
    }
    // Tab paths: files deep in project folders and modules, shared assets,
    // and files outside every project.
    QStringList paths;
    for (int i = 0; i < 1000; ++i) {
        const int p = i % 20;
        const QString project = base + QStringLiteral("/work/project %1").arg(p, 2, 10, QLatin1Char('0'));
        switch (i % 4) {
        case 0: paths << project + QStringLiteral("/src/engine/render/файл-%1.cpp").arg(i); break;
        case 1: paths << project + QStringLiteral("/modules/module-%1/include/x-%2.h").arg(1 + i % 9).arg(i); break;
        case 2: paths << base + QStringLiteral("/shared/assets %1-%2/textures/%3.png").arg(p).arg(3 * (1 + i % 3)).arg(i); break;
        default: paths << base + QStringLiteral("/elsewhere/notes/день-%1.md").arg(i); break;
        }
    }
    qsizetype owned = 0;
    for (const QString& path : paths) owned += projects.owner_of(path).isEmpty() ? 0 : 1;
    std::vector<double> runs;
    constexpr int kRounds = 200;
    for (int run = 0; run < 7; ++run) {
        bench::Stopwatch watch;
        for (int round = 0; round < kRounds; ++round) {
            for (const QString& path : paths) owned += projects.owner_of(path).size() > 0 ? 1 : 0;
        }
        runs.push_back(watch.us() / (kRounds * paths.size()));
    }
    if (owned == 0) std::fprintf(stderr, "no path had an owner\n");
    bench::figure("open_projects_owner_of_20x10", bench::median(runs), "us");
}

QJsonObject project_of(int folders) {
    QJsonArray list{QJsonObject{{QStringLiteral("path"), QStringLiteral(".")}}};
    for (int i = 1; i < folders; ++i) {
        list.append(QJsonObject{{QStringLiteral("path"), QStringLiteral("../library/часть %1/модуль").arg(i, 4, 10, QLatin1Char('0'))}});
    }
    return {{QStringLiteral("version"), 1}, {QStringLiteral("name"), QStringLiteral("Большой проект")},
            {QStringLiteral("folders"), list}};
}

// Each run times add_folder on a fresh copy of the file and, right after it,
// the write of the same edited object alone, so that both see the same
// disk; the share is the median of the runs' own shares. The durable commit
// (fsync and rename) swings with the load of the disk, so the time up to
// the commit is printed as well (the write made to fail there).
void add_folder(const fs::path& root) {
    const fs::path file_path = root / "big" / ".zun" / ".zunproject";
    fs::create_directories(file_path.parent_path());
    const QString file = text(file_path);
    const QJsonObject base = project_of(1000);
    const QString added = text(root / "extra folder");
    QJsonObject edited = base;
    QJsonArray folders = edited.value(QStringLiteral("folders")).toArray();
    folders.append(zun_app::project::entry_for(file, added));
    edited.insert(QStringLiteral("folders"), folders);

    std::vector<double> whole;
    std::vector<double> writes;
    std::vector<double> shares;
    std::vector<double> uncommitted;
    for (int run = 0; run < 21; ++run) {
        zun_app::project::write_object(file, base);
        bench::Stopwatch watch;
        const zun_app::project::Result result = zun_app::project::add_folder(file, added);
        whole.push_back(watch.ms());
        if (result.error != zun_app::project::Error::None || result.folders.size() != 1001) {
            std::fprintf(stderr, "add_folder failed\n");
            return;
        }
        watch.restart();
        zun_app::project::write_object(file, edited);
        writes.push_back(watch.ms());
        shares.push_back(100 * writes.back() / whole.back());

        zun_app::project::write_object(file, base);
        zun_app::project::detail::set_write_fault([](const QString&) { return true; });
        watch.restart();
        zun_app::project::add_folder(file, added);
        uncommitted.push_back(watch.ms());
        zun_app::project::detail::set_write_fault(nullptr);
    }
    bench::figure("project_add_folder_1000", bench::median(whole), "ms");
    bench::figure("project_add_folder_1000_write", bench::median(writes), "ms");
    bench::figure("project_add_folder_1000_write_share", bench::median(shares), "%");
    bench::figure("project_add_folder_1000_until_commit", bench::median(uncommitted), "ms");
}

}  // namespace

int main() {
    const fs::path root = bench::data_dir() / "projects";
    fs::create_directories(root);
    owner_lookup(root);
    add_folder(root);
    return 0;
}
