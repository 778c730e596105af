// Plug-in loading figure: scanning a plug-in folder of 50 fixture plug-ins
// (distinct ids, one Qt-version manifest each) and loading them all into a
// fresh plug-in manager, as the program does once at start-up.
// Links: zun_app_shell
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/plugins/plugin_scan.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder(QString::fromStdString((bench::data_dir() / "plugins-XXXXXX").string()));
    if (!folder.isValid()) return 1;
    const fs::path dir = QFile::encodeName(folder.path()).toStdString();
    fs::permissions(dir, fs::perms(0755));
    const fs::path source = ZUN_BENCH_PLUGIN_DIR;
    const std::string manifest =
        R"({"qt":{"version":")" + QLibraryInfo::version().toString().toStdString() + R"("}})";
    int staged = 0;
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().extension() != ".so") continue;
        const fs::path target = dir / entry.path().filename();
        fs::copy_file(entry.path(), target);
        fs::permissions(target, fs::perms(0644));
        fs::path json = target;
        std::ofstream(json.replace_extension(".json"), std::ios::binary) << manifest;
        ++staged;
    }
    if (staged != 50) {
        std::fprintf(stderr, "expected 50 bench plug-ins in %s, found %d\n", source.c_str(), staged);
        return 1;
    }

    editor::PluginManager manager;
    bench::Stopwatch watch;
    zun_app::load_plugin_folder(manager, dir, QLibraryInfo::version());
    const double seconds = watch.seconds();
    if (manager.plugins().size() != 50) {
        std::fprintf(stderr, "loaded %zu of 50\n", manager.plugins().size());
        return 1;
    }
    bench::figure("plugins_scan_and_load_50", seconds, "s");
    return 0;
}
