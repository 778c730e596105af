// Installing an update of a 100 MB application tree: the time launch_installer
// holds the GUI thread (checks, signature, digest, unpacking, validation and
// the script start; target: at most 1.2 x a plain "tar -xJf" of the same
// archive, measured in the same run and printed beside it), and the swap of
// the two trees by the exchange program (target: at most 10 ms).
// Links: zun_app_updates
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <vector>

#include "app/updates/feed/release_manifest.h"
#include "app/updates/install/update_installer.h"
#include "app/updates/install/update_settings.h"
#include "bench_support.h"

namespace {

using namespace zun_app::updates;

constexpr int kFiles = 200;
constexpr qsizetype kFileBytes = 512 * 1024;  // 200 x 512 KiB = 100 MiB
constexpr int kRuns = 3;

QByteArray run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
    QProcess process;
    if (!env.isEmpty()) process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        std::exit(1);
    }
    return process.readAllStandardOutput();
}

void write_file(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::exit(1);
    file.write(bytes);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QByteArray marker(const QString& version) {
    return QJsonDocument(QJsonObject{{"id", this_tree_id()}, {"version", version}}).toJson(QJsonDocument::Compact);
}

// Plug-ins are about half compressible: half random bytes, half text.
void make_new_tree(const QString& tree) {
    QRandomGenerator random(96);
    for (int i = 0; i < kFiles; ++i) {
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), kFileBytes / 8);
        for (qsizetype at = kFileBytes / 2; at < kFileBytes; ++at) bytes[at] = "zun plug-in text \n"[at % 18];
        write_file(QString("%1/PlugIns/lib%2.so").arg(tree).arg(i), bytes);
    }
    write_file(tree + "/bin/zun", "#!/bin/sh\n", true);
    write_file(tree + "/Resources/zun-tree.json", marker("2.0.0"));
}

bool wait_for(const QString& path) {
    for (int i = 0; i < 6000 && !QFileInfo::exists(path); ++i) QThread::msleep(10);
    return QFileInfo::exists(path);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString key = temp.filePath("publisher.pem");
    run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", key});
    const QString public_key = QString::fromLatin1(run(ZUN_RELEASE_TOOL, {"public-key", key}).trimmed());
    make_new_tree(temp.filePath("release/zun-2.0.0"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XZ_OPT", "-1 -T4");
    const QJsonObject entry =
        QJsonDocument::fromJson(run(ZUN_RELEASE_TOOL,
                                    {"sign", "--key", key, "--version", "2.0.0", "--out", temp.filePath("downloads"),
                                     "--tree", temp.filePath("release/zun-2.0.0")},
                                    env))
            .object();
    const QString archive = temp.filePath("downloads/") + entry.value("file").toString();
    const std::optional<Manifest> manifest =
        parse_manifest(QJsonDocument(QJsonObject{{"version", "2.0.0"}, {"assets", QJsonArray{entry}}}).toJson());
    if (!manifest || manifest->assets.isEmpty()) return 1;
    const SignedRelease release{"2.0.0", manifest->assets[0]};
    bench::figure("update_archive_size", double(QFileInfo(archive).size()) / (1024.0 * 1024.0), "MiB");

    std::vector<double> tar_ms, install_ms, swap_ms;
    for (int r = 0; r < kRuns; ++r) {
        const QString plain = temp.filePath(QString("plain-%1").arg(r));
        QDir().mkpath(plain);
        bench::Stopwatch tar_watch;
        run("tar", {"-xJf", archive, "-C", plain});
        tar_ms.push_back(tar_watch.ms());
        QDir(plain).removeRecursively();

        const QString root = temp.filePath(QString("apps-%1/Zun").arg(r));
        write_file(root + "/bin/zun", "#!/bin/sh\n", true);
        QFile::copy(ZUN_SWAP_PROGRAM, root + "/bin/zun-swap");
        write_file(root + "/Resources/zun-tree.json", marker("1.4.3"));
        QProcess dummy;
        dummy.start("sleep", {"1000"});
        dummy.waitForStarted();
        InstallEnvironment environment;
        environment.executable = root + "/bin/zun";
        environment.pid = dummy.processId();
        environment.public_key = public_key;
        environment.cache_dir = temp.filePath(QString("cache-%1").arg(r));
        environment.writable = is_writable;
        QString error;
        bench::Stopwatch install_watch;
        const bool started = launch_installer(archive, release, environment, &error);
        install_ms.push_back(install_watch.ms());
        if (!started) {
            std::fprintf(stderr, "launch_installer: %s\n", qPrintable(error));
            return 1;
        }
        dummy.kill();
        dummy.waitForFinished();
        if (!wait_for(environment.cache_dir + "/update-result")) return 1;

        // The exchange the script makes, timed alone on two 100 MiB trees.
        const QByteArray a = QFile::encodeName(root);
        const QByteArray b = QFile::encodeName(temp.filePath("release/zun-2.0.0"));
        bench::Stopwatch swap_watch;
        const long swapped =
            ::syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
        swap_ms.push_back(swap_watch.ms());
        if (swapped != 0) return 1;
        ::syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
        QDir(temp.filePath(QString("apps-%1").arg(r))).removeRecursively();
    }
    const double tar = bench::median(tar_ms);
    const double install = bench::median(install_ms);
    bench::figure("update_tar_extract_100mb", tar, "ms");
    bench::figure("update_launch_installer_100mb", install, "ms");
    bench::figure("update_launch_installer_vs_tar", install / tar, "x");
    bench::figure("update_swap_exchange", bench::median(swap_ms), "ms");
    return 0;
}
