// The program's self-test on a virtual X server of its own: the build's
// program passes every check and leaves the home folder as it found it; a
// tree without the CSV plug-in and the web plug-ins fails the checks that
// need them; the watchdog ends a check that never returns; samples that
// cannot be unpacked skip the open and render checks; a report that cannot be
// written is said on standard error.
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_session.h"

namespace zun_test {
namespace {

namespace fs = std::filesystem;

// Generous: a run shows a web page and prints it on a loaded machine; the
// program's own watchdog ends it after 120 s.
constexpr int kRunTimeoutMs = 280000;

struct Expected {
    const char* name;
    const char* status;
    const char* detail;  // the detail's start; null: any
};

struct Outcome {
    int status = -1;
    std::string output;
    QByteArray report_text;
    QJsonObject report;
};

// Every entry below `root` with its kind, size and modification time.
std::map<std::string, std::string> listing(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) continue;
        entries[entry.path().lexically_relative(root).string()] =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
            "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return entries;
}

class ProgramSelfTest : public ProgramSession {
protected:
    // Runs `program` with `arguments` in the work folder and reads the report
    // at `report` (relative to the work folder).
    Outcome run_self_test(const QString& program, const QStringList& arguments, const QString& report,
                      const QString& mode = {}) {
        QProcessEnvironment env = environment();
        const QString runtime = qpath(work.path("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime);
        // The web engine frees some of its objects through a base of another
        // size; that is not ours to mend.
        env.insert("ASAN_OPTIONS", "detect_leaks=0:new_delete_type_mismatch=0");
        if (geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (!mode.isEmpty()) env.insert("ZUN_TEST_SELF_TEST", mode);
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(qpath(work.path()));
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(program, arguments);
        Outcome run;
        if (!program_.waitForStarted(10000) || !program_.waitForFinished(kRunTimeoutMs)) return run;
        run.status = program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
        run.output = program_.readAll().toStdString();
        QFile file(qpath(work.path()) + u'/' + report);
        if (file.open(QIODevice::ReadOnly)) run.report_text = file.readAll();
        run.report = QJsonDocument::fromJson(run.report_text).object();
        return run;
    }

    static QString log_of(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static void expect_checks(const Outcome& run, const std::vector<Expected>& expected) {
        const QJsonArray checks = run.report.value("checks").toArray();
        ASSERT_EQ(checks.size(), static_cast<qsizetype>(expected.size())) << run.report_text.toStdString();
        for (size_t i = 0; i < expected.size(); ++i) {
            const QJsonObject check = checks[static_cast<qsizetype>(i)].toObject();
            EXPECT_EQ(check.value("name").toString().toStdString(), expected[i].name);
            EXPECT_EQ(check.value("status").toString().toStdString(), expected[i].status)
                << expected[i].name << ": " << check.value("detail").toString().toStdString();
            if (expected[i].detail != nullptr) {
                EXPECT_TRUE(check.value("detail").toString().startsWith(QString::fromUtf8(expected[i].detail)))
                    << expected[i].name << ": " << check.value("detail").toString().toStdString();
            }
        }
    }
};

TEST_F(ProgramSelfTest, TheBuildsProgramPassesEveryCheckAndLeavesTheHomeAlone) {
    // The user's own files: settings, data and a document in the home.
    home.write("notes.txt", "Заметки\n");
    fs::create_directories(home.path() / "config" / "Pellor");
    home.write("config/Pellor/Zun.conf", "[settings]\nappearance\\language=es\n");
    fs::create_directories(home.path() / "data" / "Pellor" / "Zun");
    home.write("data/Pellor/Zun/marker", "x");
    const auto before = listing(home.path());

    int native = 0;
    for (const auto& entry : fs::directory_iterator(ZUN_PLUGIN_DIR)) native += entry.path().extension() == ".so";
    const std::string loaded = std::to_string(native) + " loaded";

    const Outcome run = run_self_test(QStringLiteral(ZUN_PROGRAM), {"--self-test=out/r.json"}, "out/r.json");
    EXPECT_EQ(run.status, 0) << run.output << log_of(qpath(work.path("out/r.log"))).toStdString();
    EXPECT_TRUE(run.report.value("ok").toBool()) << run.report_text.toStdString();
    expect_checks(run, {{"native-plugins", "ok", loaded.c_str()},
                        {"web-plugins", "ok", ""},
                        {"open-md", "ok", ""},
                        {"open-csv", "ok", ""},
                        {"open-cp1251", "ok", "windows-1251"},
                        {"open-pdf", "ok", ""},
                        {"webview-render", "ok", nullptr}});
    EXPECT_TRUE(run.report.value("checks").toArray().last().toObject().value("detail").toString().endsWith(" bytes"));

    EXPECT_EQ(listing(home.path()), before) << "the run wrote into the user's home";
}

TEST_F(ProgramSelfTest, ATreeWithoutTheCsvAndWebPluginsFailsTheChecksThatNeedThem) {
    const fs::path root = work.path("tree");
    const QString program = make_bundle(root, {});
    for (const auto& entry : fs::directory_iterator(ZUN_PLUGIN_DIR)) {
        if (!entry.is_regular_file() || entry.path().stem() == "csv_codec") continue;
        stage_plugin(root / "PlugIns", entry.path());
    }
    fs::create_directory_symlink(fs::path(ZUN_PLUGIN_DIR).parent_path() / "Resources", root / "Resources");

    // The two-argument form, into a folder that does not exist yet.
    const Outcome run = run_self_test(program, {"--self-test", "out/deeper/r.json"}, "out/deeper/r.json");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(run.report.value("ok").toBool());
    EXPECT_EQ(run.report.value("version").toString(), "1.4.3");
    expect_checks(run, {{"native-plugins", "fail", "not loaded: csv_codec"},
                        {"web-plugins", "fail",
                         "not loaded: org.zun.pagepaint, org.zun.diagram_preview, org.zun.html_viewer"},
                        {"open-md", "ok", ""},
                        {"open-csv", "fail", "opened as "},
                        {"open-cp1251", "ok", "windows-1251"},
                        {"open-pdf", "ok", ""},
                        {"webview-render", "fail", "no Markdown preview provider"}});
    const QString csv = run.report.value("checks").toArray()[3].toObject().value("detail").toString();
    EXPECT_TRUE(csv.endsWith(", expected zun_app::CsvTableWidget")) << csv.toStdString();
    EXPECT_FALSE(csv.startsWith("opened as zun_app::CsvTableWidget")) << csv.toStdString();

    // Indented, with the keys in sorted order.
    const QByteArray& text = run.report_text;
    EXPECT_LT(text.indexOf("\"checks\""), text.indexOf("\"ok\""));
    EXPECT_LT(text.indexOf("\"ok\""), text.indexOf("\"version\""));
    EXPECT_TRUE(text.contains("\n    \"checks\": [\n")) << text.toStdString();
    // The log beside the report holds the program's standard error.
    const QString log = log_of(qpath(work.path("out/deeper/r.log")));
    EXPECT_TRUE(log.contains("[INFO][self-test] open-csv: fail in ")) << log.toStdString();
}

TEST_F(ProgramSelfTest, TheWatchdogEndsACheckThatNeverReturnsAndStillWritesTheReport) {
    const Outcome run = run_self_test(QStringLiteral(ZUN_PROBE_PROGRAM), {"--self-test=out/r.json"}, "out/r.json", "slow");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(run.report.value("ok").toBool());
    expect_checks(run, {{"native-plugins", "ok", nullptr},
                        {"web-plugins", "ok", nullptr},
                        {"timeout", "fail", "self-test did not finish in 3 s, after web-plugins"}});
}

TEST_F(ProgramSelfTest, SamplesThatCannotBeUnpackedSkipTheOpenAndRenderChecks) {
    // An older report, also reachable through a second name: the new one
    // replaces the file instead of writing into it.
    fs::create_directories(work.path("out"));
    work.write("out/r.json", "{\"old\": true}\n");
    fs::create_hard_link(work.path("out/r.json"), work.path("older.json"));

    const Outcome run =
        run_self_test(QStringLiteral(ZUN_PROBE_PROGRAM), {"--self-test=out/r.json"}, "out/r.json", "no-samples");
    EXPECT_EQ(run.status, 1) << run.output;
    expect_checks(run, {{"native-plugins", "ok", nullptr},
                        {"web-plugins", "ok", nullptr},
                        {"fixtures", "fail", "could not unpack :/selftest"}});
    EXPECT_EQ(ScratchDir::read(work.path("older.json")), "{\"old\": true}\n");
}

TEST_F(ProgramSelfTest, AReportThatCannotBeWrittenIsSaidOnStandardError) {
    // A regular file where the report's folder goes: neither the report nor
    // its log can be written, so the message reaches the real standard error.
    work.write("blocker", "not a folder");
    const QString report = qpath(work.path("blocker/out/r.json"));
    const Outcome run = run_self_test(QStringLiteral(ZUN_PROBE_PROGRAM), {"--self-test=" + report}, "blocker/out/r.json",
                                  "no-samples");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("[ERROR][self-test] cannot write " + report.toStdString() + "\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(run.report_text.isEmpty());
}

}  // namespace
}  // namespace zun_test
