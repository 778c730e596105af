#include "app/updates/install/update_installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include "app/updates/feed/release_manifest.h"
#include "app/updates/feed/versions.h"
#include "app/updates/install/running_tree.h"
#include "app/updates/install/staged_tree.h"
#include "app/updates/install/swap_script.h"
#include "app/updates/install/update_settings.h"
#include "editor/io/atomic_file_writer.h"

namespace zun_app::updates {

namespace {

constexpr int kExtractTimeoutMs = 300'000;

bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

QString invalid_tree_message() {
    return QCoreApplication::translate("zun_app::updates::Installer",
                                       "The downloaded update does not contain a valid application folder.");
}

// Shows the wait cursor while the install blocks the event loop.
class BusyCursor {
public:
    BusyCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool shown_;
};

// The staging folder next to the tree, owner-only, removed on every
// failure unless released.
class StagingFolder {
public:
    explicit StagingFolder(const QString& root) {
        const QFileInfo info(root);
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        path_ = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("-update-") + token;
        made_ = ::mkdir(QFile::encodeName(path_).constData(), 0700) == 0;
    }
    ~StagingFolder() {
        if (made_ && !kept_) QDir(path_).removeRecursively();
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool made() const { return made_; }
    const QString& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool made_ = false;
    bool kept_ = false;
};

bool extract(const QString& archive, const QString& staging, QString* error) {
    QString tar =
        QStandardPaths::findExecutable(QStringLiteral("tar"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (tar.isEmpty()) tar = QStringLiteral("tar");
    QProcess process;
    process.setProgram(tar);
    process.setArguments({QStringLiteral("-x"), QStringLiteral("--xz"), QStringLiteral("-p"),
                          QStringLiteral("--no-same-owner"), QStringLiteral("-f"),
                          QFileInfo(archive).absoluteFilePath(), QStringLiteral("-C"), staging});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    const bool finished = process.waitForStarted() && process.waitForFinished(kExtractTimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    const QByteArray complaints = process.readAllStandardError();
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
    const bool out_of_space = !finished || complaints.contains("No space left on device") ||
                              complaints.contains("Disk quota exceeded") || complaints.contains("File too large");
    return fail(error, out_of_space ? QCoreApplication::translate(
                                          "zun_app::updates::Installer",
                                          "Could not copy the update next to the application — there may not be "
                                          "enough disk space.")
                                    : invalid_tree_message());
}

bool write_script(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // An earlier script with other permission bits is replaced by a fresh
    // file, since the writer keeps an existing file's mode.
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0700) {
        ::unlink(native.constData());
    }
    editor::AtomicFileWriter writer;
    editor::AtomicFileWriter::Options options;
    options.replace_link = true;
    options.new_file_mode = 0700;
    return writer.open(native.toStdString(), options) && writer.write(swap_script_text().toStdString()) &&
           writer.commit();
}

}  // namespace

bool is_writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

InstallEnvironment running_environment() {
    InstallEnvironment environment;
    environment.executable = QCoreApplication::applicationFilePath();
    environment.pid = QCoreApplication::applicationPid();
    environment.public_key = public_key();
    environment.cache_dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    environment.writable = is_writable;
    return environment;
}

bool launch_installer(const QString& archive, const SignedRelease& release, QString* error) {
    return launch_installer(archive, release, running_environment(), error);
}

bool bundle_may_replace_this_app(const QString& staging, const SignedRelease& release, const QString& public_key,
                                 QString* tree, QString* error) {
    QString reason;
    if (!signature_is_valid(release_statement(release), release.asset.signature, public_key, &reason)) {
        return fail(error, signature_refusal(reason));
    }
    const std::optional<QString> staged = validated_staged_tree(staging, release.version, &reason);
    if (!staged) {
        qWarning("[updates] refused the unpacked update: %s", qUtf8Printable(reason));
        return fail(error, invalid_tree_message());
    }
    if (tree) *tree = *staged;
    return true;
}

bool launch_installer(const QString& archive, const SignedRelease& release, const InstallEnvironment& environment,
                      QString* error) {
    if (error) error->clear();
    const BusyCursor busy;

    const std::optional<RunningTree> running = running_tree(environment.executable);
    if (!running) {
        return fail(error, QCoreApplication::translate(
                               "zun_app::updates::Installer",
                               "The application is not running from its own folder, so it cannot update itself. "
                               "Install the update manually."));
    }
    const QString parent = QFileInfo(running->root).absolutePath();
    const auto writable = environment.writable ? environment.writable : is_writable;
    if (!writable(parent) || !writable(running->root)) {
        return fail(error, QCoreApplication::translate(
                               "zun_app::updates::Installer",
                               "No write permission for \"%1\", so the update cannot be installed. The downloaded "
                               "image has been kept — install it manually or contact the computer's administrator.")
                               .arg(QDir::toNativeSeparators(parent)));
    }

    QString reason;
    if (release.asset.platform != current_platform_id()) {
        return fail(error, signature_refusal(QCoreApplication::translate("zun_app::updates::Installer",
                                                                         "the release is for another platform")));
    }
    if (!signature_is_valid(release_statement(release), release.asset.signature, environment.public_key, &reason) ||
        !archive_matches_asset(archive, release.asset, &reason)) {
        return fail(error, signature_refusal(reason));
    }
    if (compare_versions(release.version.toStdU16String(), running->marker.version.toStdU16String()) <= 0) {
        return fail(error, signature_refusal(QCoreApplication::translate(
                               "zun_app::updates::Installer", "the release is not newer than the installed version")));
    }

    StagingFolder staging(running->root);
    if (!staging.made())
        return fail(error,
                    QCoreApplication::translate("zun_app::updates::Installer",
                                                "Could not create a temporary directory next to the application."));
    if (!extract(archive, staging.path(), error)) return false;
    QString tree;
    if (!bundle_may_replace_this_app(staging.path(), release, environment.public_key, &tree, error)) return false;

    const QDir cache(environment.cache_dir);
    if (!cache.mkpath(QStringLiteral(".")) || !write_script(cache.filePath(QLatin1String(kScriptName)))) {
        return fail(error, QCoreApplication::translate("zun_app::updates::Installer",
                                                       "Could not prepare the installation script."));
    }
    const QString swap_program = QFileInfo(environment.executable).absolutePath() + QStringLiteral("/zun-swap");
    const QStringList arguments = {cache.filePath(QLatin1String(kScriptName)),
                                   QString::number(environment.pid),
                                   tree,
                                   running->root,
                                   cache.filePath(QLatin1String(kLogName)),
                                   cache.filePath(QLatin1String(kResultName)),
                                   swap_program,
                                   QString::number(environment.wait_turns)};
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments, QStringLiteral("/"))) {
        return fail(error, QCoreApplication::translate("zun_app::updates::Installer",
                                                       "Could not start installing the update."));
    }
    staging.keep();
    return true;
}

}  // namespace zun_app::updates
