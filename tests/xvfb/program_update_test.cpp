// An update as a user installs it: the program copied into a tree of its
// own, its release feed and a signed newer tree on the loopback server,
// Help > Check for Updates… on a virtual X server, Download, then Install
// and Restart. The program quits, the install script swaps the trees, and
// the new tree's program (a stub that leaves a note) starts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

#include "loopback_http_server.h"
#include "program_session.h"

namespace {

constexpr int kLongMs = 180000;

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(kLongMs)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

void write_file(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QByteArray marker(const QString& version) {
    return QJsonDocument(QJsonObject{{"id", ZUN_TREE_ID}, {"version", version}}).toJson(QJsonDocument::Compact);
}

class ProgramUpdateTest : public zun_test::ProgramSession {};

TEST_F(ProgramUpdateTest, CheckDownloadInstallAndRestartSwapsInTheNewTree) {
    const QString base = zun_test::qpath(work.path("Zün Apps"));
    const QString root = base + "/Zun";
    // The program under test in a tree of its own, never the build's.
    const QString program = make_bundle(work.path("Zün Apps") / "Zun", {});
    ASSERT_TRUE(QFile::copy(ZUN_SWAP_PROGRAM, root + "/bin/zun-swap"));
    write_file(root + "/Resources/zun-tree.json", marker("1.4.3"));

    // The newer tree: a stub program that leaves a note where it started.
    const QString note = zun_test::qpath(work.path("started-new"));
    const QString fresh = zun_test::qpath(work.path("zun-2.0.0"));
    write_file(fresh + "/bin/zun", "#!/bin/sh\necho \"$0\" >'" + QFile::encodeName(note) + "'\n", true);
    write_file(fresh + "/Resources/zun-tree.json", marker("2.0.0"));
    write_file(fresh + "/Resources/Привет 👋.txt", "مرحبا 你好\r\n");
    QDir().mkpath(fresh + "/PlugIns");

    zun_test::LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    const QString key = zun_test::qpath(work.path("publisher.pem"));
    run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", key});
    const QString releases = zun_test::qpath(work.path("releases"));
    const QByteArray entry = run(ZUN_RELEASE_TOOL, {"sign", "--key", key, "--version", "2.0.0", "--out", releases,
                                                    "--tree", fresh, "--url-base", server.url("/dl").toString()});
    const QJsonObject asset = QJsonDocument::fromJson(entry).object();
    ASSERT_FALSE(asset.isEmpty()) << entry.constData();
    zun_test::LoopbackHttpServer::Response download;
    download.file = releases + "/" + asset.value("file").toString();
    server.route("/dl/" + asset.value("file").toString(), download);
    zun_test::LoopbackHttpServer::Response feed;
    feed.body = QJsonDocument(QJsonObject{{"version", "2.0.0"}, {"assets", QJsonArray{asset}}}).toJson();
    server.route("/releases.json", feed);

    {
        const QString conf = zun_test::qpath(home.path()) + "/config/Pellor/Zun.conf";
        QDir().mkpath(QFileInfo(conf).absolutePath());
        QSettings settings(conf, QSettings::IniFormat);
        settings.setValue("updates/feedUrl", server.url("/releases.json").toString());
        settings.setValue("updates/publicKey", QString::fromLatin1(run(ZUN_RELEASE_TOOL, {"public-key", key}).trimmed()));
        settings.setValue("settings/updates/auto", false);
    }

    start_program(program, {});
    const QString window = window_titled("Zun$");
    ASSERT_FALSE(window.isEmpty()) << output();

    keys(window, {"alt+h", "u"});
    const QString dialog = window_titled("^Update$");
    ASSERT_FALSE(dialog.isEmpty()) << output();
    ASSERT_TRUE(wait_for([&] { return server.requests("/releases.json") > 0; }, kLongMs));
    // Download once the offer is shown, then install once it is ready: Enter
    // takes the dialog's step forward.
    ASSERT_TRUE(wait_for(
        [&] {
            keys(dialog, {"Return"});
            return server.requests("/dl/" + asset.value("file").toString()) > 0;
        },
        kLongMs))
        << output();
    // The program quits once the installer runs; wait_for then stops.
    wait_for(
        [&] {
            keys(dialog, {"Return"});
            return false;
        },
        kLongMs);
    EXPECT_EQ(program_.state(), QProcess::NotRunning) << output();
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);

    ASSERT_TRUE(wait_for([&] { return QFile::exists(note); }, kLongMs)) << "the new tree's program started";
    QFile started(note);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(started.readAll().trimmed()), root + "/bin/zun");
    EXPECT_TRUE(QFile::exists(root + "/Resources/Привет 👋.txt"));
    QFile swapped(root + "/Resources/zun-tree.json");
    ASSERT_TRUE(swapped.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(swapped.readAll()).object().value("version").toString(), "2.0.0");
    const QStringList left = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{"Zun"}) << "no staging or old tree is left: " << left.join(", ").toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
