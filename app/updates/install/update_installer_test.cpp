#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/updates/feed/release_manifest.h"
#include "app/updates/install/install_notice.h"
#include "app/updates/install/platform_switches.h"
#include "app/updates/install/update_installer.h"

namespace {

using namespace zun_app::updates;

constexpr int kLongWaitMs = 120000;

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(kLongWaitMs)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

void write_file(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (permissions) file.setPermissions(permissions);
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray marker(const QString& id, const QString& version) {
    return QJsonDocument(QJsonObject{{"id", id}, {"version", version}}).toJson(QJsonDocument::Compact);
}

constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A stub program that leaves a note saying which tree it was started from.
QByteArray stub_program(const QString& note) { return "#!/bin/sh\necho started >'" + QFile::encodeName(note) + "'\n"; }

// One member of a crafted archive, as Python's tarfile writes it.
struct Member {
    QString name;
    QString type = "file";  // file, dir, symlink, fifo
    QByteArray data;
    int mode = 0644;
    QString link;
};

// Builds a .tar.xz from `members` in that order with Python's tarfile, so
// that the archive may hold what GNU tar would not write itself.
void write_archive(const QString& path, const QList<Member>& members) {
    QJsonArray list;
    for (const Member& m : members) {
        list.append(QJsonObject{{"name", m.name},
                                {"type", m.type},
                                {"data", QString::fromLatin1(m.data.toBase64())},
                                {"mode", m.mode},
                                {"link", m.link}});
    }
    const QString spec = path + ".members.json";
    write_file(spec, QJsonDocument(list).toJson());
    const char* script = R"PY(
import base64, io, json, sys, tarfile
types = {"file": tarfile.REGTYPE, "dir": tarfile.DIRTYPE, "symlink": tarfile.SYMTYPE, "fifo": tarfile.FIFOTYPE}
with open(sys.argv[1], encoding="utf-8") as f:
    members = json.load(f)
with tarfile.open(sys.argv[2], "w:xz", format=tarfile.PAX_FORMAT) as tar:
    for m in members:
        info = tarfile.TarInfo(m["name"])
        info.type = types[m["type"]]
        info.mode = m["mode"]
        data = base64.b64decode(m["data"])
        if m["type"] == "file":
            info.size = len(data)
        if m["type"] == "symlink":
            info.linkname = m["link"]
        tar.addfile(info, io.BytesIO(data) if m["type"] == "file" else None)
)PY";
    run("python3", {"-c", script, spec, path});
    QFile::remove(spec);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        base_ = temp_.filePath("Zün Apps ✓");
        root_ = base_ + "/Zun Editor";
        cache_ = temp_.filePath("cache ü");
        downloads_ = temp_.filePath("downloads");
        sentinel_ = temp_.filePath("sentinel");
        ASSERT_TRUE(QDir().mkpath(sentinel_));
        ASSERT_TRUE(QDir().mkpath(cache_));
        make_running_tree(true);
        key_pem_ = temp_.filePath("publisher.pem");
        run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", key_pem_});
        public_key_ = QString::fromLatin1(run(ZUN_RELEASE_TOOL, {"public-key", key_pem_}).trimmed());
    }

    void TearDown() override {
        if (dummy_.state() != QProcess::NotRunning) {
            dummy_.kill();
            dummy_.waitForFinished();
        }
    }

    void make_running_tree(bool with_swap_program) {
        write_file(root_ + "/bin/zun", stub_program(temp_.filePath("ran-old")), kExecutable);
        write_file(root_ + "/Resources/zun-tree.json", marker(ZUN_TREE_ID, "1.4.3"));
        write_file(root_ + "/PlugIns/old.so", "old plug-in");
        QFile::remove(root_ + "/bin/zun-swap");
        if (with_swap_program) {
            ASSERT_TRUE(QFile::copy(ZUN_SWAP_PROGRAM, root_ + "/bin/zun-swap"));
        }
    }

    // The members of a good tree of version 2.0.0 under "zun-2.0.0".
    QList<Member> good_members(const QString& version = "2.0.0", const QString& id = ZUN_TREE_ID) const {
        return {
            {"zun-2.0.0", "dir", {}, 0755, {}},
            {"zun-2.0.0/bin", "dir", {}, 0755, {}},
            {"zun-2.0.0/bin/zun", "file", stub_program(temp_.filePath("ran-new")), 0755, {}},
            {"zun-2.0.0/Resources", "dir", {}, 0755, {}},
            {"zun-2.0.0/Resources/zun-tree.json", "file", marker(id, version), 0644, {}},
            {"zun-2.0.0/Resources/Привет мир.txt", "file", "مرحبا 👋 你好\r\n", 0644, {}},
            {"zun-2.0.0/PlugIns", "dir", {}, 0755, {}},
            {"zun-2.0.0/PlugIns/libzun.so.2", "file", "new plug-in", 0644, {}},
            {"zun-2.0.0/PlugIns/libzun.so", "symlink", {}, 0777, "libzun.so.2"},
            {"zun-2.0.0/PlugIns/webplugins", "symlink", {}, 0777, "../PlugIns"},
        };
    }

    // Archives and signs `members`; the release as the feed would give it.
    SignedRelease release_of(const QList<Member>& members, const QString& version = "2.0.0") {
        const QString staged = temp_.filePath("zun-" + version + "-" + current_platform_id() + ".tar.xz");
        write_archive(staged, members);
        const QByteArray entry = run(ZUN_RELEASE_TOOL, {"sign", "--key", key_pem_, "--version", version, "--out",
                                                        downloads_, "--archive", staged});
        QFile::remove(staged);
        const QJsonObject object = QJsonDocument::fromJson(entry).object();
        const QByteArray feed =
            QJsonDocument(QJsonObject{{"version", version}, {"assets", QJsonArray{object}}}).toJson();
        const std::optional<Manifest> manifest = parse_manifest(feed);
        EXPECT_TRUE(manifest && manifest->asset_for(current_platform_id().toStdU16String()));
        archive_ = downloads_ + "/" + object.value("file").toString();
        return SignedRelease{version, manifest ? manifest->assets.value(0) : Asset{}};
    }

    InstallEnvironment environment() {
        if (dummy_.state() == QProcess::NotRunning) {
            dummy_.start("sleep", {"1000"});
            EXPECT_TRUE(dummy_.waitForStarted());
        }
        InstallEnvironment environment;
        environment.executable = root_ + "/bin/zun";
        environment.pid = dummy_.processId();
        environment.public_key = public_key_;
        environment.cache_dir = cache_;
        environment.writable = [](const QString&) { return true; };
        return environment;
    }

    void end_dummy() {
        dummy_.kill();
        dummy_.waitForFinished();
    }

    QString log() const { return QString::fromUtf8(read_file(cache_ + "/update-install.log")); }
    QString result() const { return QString::fromUtf8(read_file(cache_ + "/update-result")); }

    QTemporaryDir temp_;
    QString base_, root_, cache_, downloads_, sentinel_, key_pem_, public_key_, archive_;
    QProcess dummy_;
};

TEST_F(InstallerTest, RefusalsLeaveNothingBehindAndKeepTheArchive) {
    const SignedRelease release = release_of(good_members());
    const qint64 archive_size = QFileInfo(archive_).size();
    const QString own_folder =
        "The application is not running from its own folder, so it cannot update itself. "
        "Install the update manually.";
    const QString signature_start = "The update's signature does not match the publisher's key (";
    struct Case {
        const char* what;
        std::function<void(InstallEnvironment&, SignedRelease&)> arrange;
        QString message_start;
    };
    const Case cases[] = {
        {"the executable outside bin", [&](InstallEnvironment& e, SignedRelease&) { e.executable = root_ + "/zun"; },
         own_folder},
        {"a root of /usr", [](InstallEnvironment& e, SignedRelease&) { e.executable = "/usr/bin/zun"; }, own_folder},
        {"a root without the marker",
         [&](InstallEnvironment&, SignedRelease&) { QFile::remove(root_ + "/Resources/zun-tree.json"); }, own_folder},
        {"a marker of another tree",
         [&](InstallEnvironment&, SignedRelease&) {
             write_file(root_ + "/Resources/zun-tree.json", marker("another-tree", "1.4.3"));
         },
         own_folder},
        {"no write permission",
         [](InstallEnvironment& e, SignedRelease&) {
             e.writable = [](const QString& p) { return !p.endsWith("Zun Editor"); };
         },
         "No write permission for \"" + QDir::toNativeSeparators(base_) + "\""},
        {"no signature", [](InstallEnvironment&, SignedRelease& r) { r.asset.signature.clear(); },
         signature_start + "the release is not signed"},
        {"another key",
         [&](InstallEnvironment& e, SignedRelease&) {
             run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", temp_.filePath("other.pem")});
             e.public_key =
                 QString::fromLatin1(run(ZUN_RELEASE_TOOL, {"public-key", temp_.filePath("other.pem")}).trimmed());
         },
         signature_start + "the signature does not verify"},
        {"another platform", [](InstallEnvironment&, SignedRelease& r) { r.asset.platform = "linux-riscv64"; },
         signature_start + "the release is for another platform"},
        {"an archive changed after signing",
         [&](InstallEnvironment&, SignedRelease&) {
             QFile file(archive_);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(archive_size / 2);
             const char byte = file.peek(1).at(0);
             file.write(QByteArray(1, static_cast<char>(byte ^ 0x20)));
         },
         signature_start + "the downloaded file's SHA-256 differs from the signed one"},
        {"a release not newer than the tree",
         [&](InstallEnvironment&, SignedRelease&) {
             write_file(root_ + "/Resources/zun-tree.json", marker(ZUN_TREE_ID, "2.0.0"));
         },
         signature_start + "the release is not newer than the installed version"},
    };
    const QByteArray original = read_file(archive_);
    for (const Case& c : cases) {
        make_running_tree(true);
        write_file(archive_, original);
        InstallEnvironment env = environment();
        SignedRelease changed = release;
        c.arrange(env, changed);
        QString error = "stale";
        EXPECT_FALSE(launch_installer(archive_, changed, env, &error)) << c.what;
        EXPECT_TRUE(error.startsWith(c.message_start)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(entries(base_), QStringList{"Zun Editor"}) << c.what;
        EXPECT_EQ(QFileInfo(archive_).size(), archive_size) << c.what;
        EXPECT_FALSE(QFileInfo::exists(cache_ + "/install-update.sh")) << c.what;
    }
}

TEST_F(InstallerTest, RefusesArchivesThatAreNotAWholeTreeOfThisBuild) {
    const QString invalid = "The downloaded update does not contain a valid application folder.";
    const auto with = [&](QList<Member> members, const QList<Member>& extra) { return members + extra; };
    const auto without = [&](QList<Member> members, const QString& name) {
        members.removeIf([&](const Member& m) { return m.name == name; });
        return members;
    };
    struct Case {
        const char* what;
        QList<Member> members;
    };
    const QList<Member> good = good_members();
    const Case cases[] = {
        {"a link to /etc/passwd", with(good, {{"zun-2.0.0/PlugIns/passwd", "symlink", {}, 0777, "/etc/passwd"}})},
        {"a relative link out of the tree", with(good, {{"zun-2.0.0/PlugIns/up", "symlink", {}, 0777, "../../.."}})},
        {"a member written through an earlier link",
         with(good, {{"zun-2.0.0/out", "symlink", {}, 0777, sentinel_},
                     {"zun-2.0.0/out/planted", "file", "planted", 0644, {}}})},
        {"a member named ../x", with(good, {{"../x", "file", "escaped", 0644, {}}})},
        {"no bin/zun", without(good, "zun-2.0.0/bin/zun")},
        {"bin/zun a folder", with(without(good, "zun-2.0.0/bin/zun"), {{"zun-2.0.0/bin/zun", "dir", {}, 0755, {}}})},
        {"another tree id", good_members("2.0.0", "another-tree")},
        {"a marker version unlike the signed one", good_members("2.0.1")},
        {"a setuid file", with(good, {{"zun-2.0.0/bin/helper", "file", "#!/bin/sh\n", 04755, {}}})},
        {"a FIFO", with(good, {{"zun-2.0.0/Resources/pipe", "fifo", {}, 0644, {}}})},
        {"two top folders", with(good, {{"zun-2.0.1/readme", "file", "x", 0644, {}}})},
    };
    for (const Case& c : cases) {
        const SignedRelease release = release_of(c.members);
        QString error;
        EXPECT_FALSE(launch_installer(archive_, release, environment(), &error)) << c.what;
        EXPECT_EQ(error, invalid) << c.what << ": " << error.toStdString();
        EXPECT_EQ(entries(base_), QStringList{"Zun Editor"}) << c.what;
        EXPECT_TRUE(entries(sentinel_).isEmpty()) << c.what;
        EXPECT_TRUE(QFileInfo::exists(archive_)) << c.what;
        EXPECT_EQ(read_file(root_ + "/PlugIns/old.so"), "old plug-in") << c.what;
    }
}

TEST_F(InstallerTest, InstallsAndRelaunchesTheNewTree) {
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchange" : "two renames");
        make_running_tree(exchange);
        QDir(root_ + "/PlugIns").removeRecursively();
        write_file(root_ + "/PlugIns/old.so", "old plug-in");
        QFile::remove(cache_ + "/update-install.log");
        QFile::remove(temp_.filePath("ran-new"));
        // A link planted where the script goes is replaced, not written through.
        const QString victim = temp_.filePath("victim");
        write_file(victim, "untouched");
        QFile::remove(cache_ + "/install-update.sh");
        ASSERT_TRUE(QFile::link(victim, cache_ + "/install-update.sh"));

        const SignedRelease release = release_of(good_members());
        QString error;
        ASSERT_TRUE(launch_installer(archive_, release, environment(), &error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(read_file(victim), "untouched");
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(cache_ + "/install-update.sh").constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // Nothing is swapped while the program runs.
        EXPECT_EQ(read_file(root_ + "/PlugIns/old.so"), "old plug-in");

        end_dummy();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(temp_.filePath("ran-new")), kLongWaitMs);
        EXPECT_EQ(result(), "ok\n");
        EXPECT_EQ(read_file(root_ + "/Resources/zun-tree.json"), marker(ZUN_TREE_ID, "2.0.0"));
        EXPECT_EQ(QFileInfo(root_ + "/PlugIns/libzun.so").symLinkTarget(), root_ + "/PlugIns/libzun.so.2");
        EXPECT_EQ(read_file(root_ + "/Resources/Привет мир.txt"), "مرحبا 👋 你好\r\n");
        EXPECT_FALSE(QFileInfo::exists(root_ + "/PlugIns/old.so"));
        QTRY_COMPARE_WITH_TIMEOUT(entries(base_), QStringList{"Zun Editor"}, kLongWaitMs);
        const QString text = log();
        EXPECT_TRUE(text.contains("=== ")) << text.toStdString();
        EXPECT_TRUE(text.contains("-> " + root_ + " (waiting for pid ")) << text.toStdString();
        EXPECT_TRUE(text.contains("OK: " + root_ + " replaced")) << text.toStdString();
        EXPECT_TRUE(text.contains(exchange ? "swap: exchanged in one step" : "swap: two renames"))
            << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(archive_));
        EXPECT_TRUE(take_install_notice(cache_).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(cache_ + "/update-result"));
    }
}

TEST_F(InstallerTest, AFailedSwapKeepsTheOldTreeAndTellsTheNextStart) {
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchange" : "two renames");
        make_running_tree(exchange);
        QFile::remove(temp_.filePath("ran-old"));
        QFile::remove(cache_ + "/update-result");
        const SignedRelease release = release_of(good_members());
        QString error;
        ASSERT_TRUE(launch_installer(archive_, release, environment(), &error)) << error.toStdString();
        const QStringList staging = QDir(base_).entryList({".Zun Editor-update-*"}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(staging.size(), 1);
        ASSERT_TRUE(QDir(base_ + "/" + staging[0] + "/zun-2.0.0").removeRecursively());

        end_dummy();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(temp_.filePath("ran-old")), kLongWaitMs);
        EXPECT_TRUE(result().startsWith("failed\n")) << result().toStdString();
        EXPECT_EQ(read_file(root_ + "/Resources/zun-tree.json"), marker(ZUN_TREE_ID, "1.4.3"));
        EXPECT_EQ(read_file(root_ + "/PlugIns/old.so"), "old plug-in");
        QTRY_COMPARE_WITH_TIMEOUT(entries(base_), QStringList{"Zun Editor"}, kLongWaitMs);
        EXPECT_TRUE(log().contains("ERROR: ")) << log().toStdString();
        if (!exchange) {
            EXPECT_TRUE(log().contains("rolled back")) << log().toStdString();
        }

        const QString notice = take_install_notice(cache_);
        EXPECT_TRUE(notice.startsWith("Update not installed — ")) << notice.toStdString();
        EXPECT_TRUE(take_install_notice(cache_).isEmpty());
    }
}

TEST_F(InstallerTest, AProgramThatNeverQuitsIsNotSwapped) {
    const SignedRelease release = release_of(good_members());
    InstallEnvironment env = environment();
    env.wait_turns = 3;
    QString error;
    ASSERT_TRUE(launch_installer(archive_, release, env, &error)) << error.toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("still alive"), kLongWaitMs);
    EXPECT_TRUE(log().contains(QString("ERROR: pid %1 still alive").arg(env.pid))) << log().toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(entries(base_), QStringList{"Zun Editor"}, kLongWaitMs);
    EXPECT_EQ(read_file(root_ + "/Resources/zun-tree.json"), marker(ZUN_TREE_ID, "1.4.3"));
    EXPECT_FALSE(QFileInfo::exists(cache_ + "/update-result"));
    EXPECT_FALSE(QFileInfo::exists(temp_.filePath("ran-old")));
    EXPECT_FALSE(QFileInfo::exists(temp_.filePath("ran-new")));
}

TEST(InstallNotice, AFailedInstallIsShownOnceAtTheNextStart) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    ASSERT_TRUE(QDir().mkpath(cache));
    const auto notices = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "updateResultNotice" && widget->isVisible()) ++count;
        }
        return count;
    };
    write_file(cache + "/update-result", "ok\n");
    show_install_notice(nullptr);
    EXPECT_EQ(notices(), 0);
    EXPECT_FALSE(QFileInfo::exists(cache + "/update-result"));

    write_file(cache + "/update-result", "failed\ncannot move /opt/Zün/zun-2.0.0 into place - rolled back\n");
    show_install_notice(nullptr);
    show_install_notice(nullptr);
    EXPECT_EQ(notices(), 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->objectName() == "updateResultNotice") {
            EXPECT_TRUE(box->text().startsWith("Update not installed — ")) << box->text().toStdString();
            box->close();
        }
    }
}

TEST(PlatformSwitches, HaveTheLinuxValues) {
    EXPECT_TRUE(installer_restarts_app());
    EXPECT_FALSE(wait_for_installer());
    register_for_restart();
    // The build sets no feed, key or download page, so nothing calls out.
    EXPECT_FALSE(updates_supported());
    EXPECT_FALSE(can_install());
    EXPECT_TRUE(download_page_url().isEmpty());
}

}  // namespace
