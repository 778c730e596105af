// Links: Qt6::Core Qt6::Widgets
// The installed program's self-test on a virtual X server: this build
// installed into a prefix of its own (`cmake --install`), then
// `<prefix>/bin/zun --self-test=<report>` run in a fresh home from an empty
// folder, start to exit (target: at most 30 s; the program's watchdog is
// 120 s), the median of three runs, with each check's median time from the
// lines the run writes to its log.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

constexpr int kRuns = 3;
constexpr int kRunTimeoutMs = 300000;

// An X server of the benchmark's own on a display it picks.
class VirtualDisplay {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        server_.start(xvfb, {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"});
        if (!server_.waitForStarted(10000)) return false;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000)) number += server_.readAllStandardOutput();
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return number.contains('\n');
    }
    ~VirtualDisplay() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) server_.kill();
        server_.waitForFinished();
    }
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

QProcessEnvironment fresh_environment(const QString& root, const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"home", "config", "data", "cache", "state", "run", "cwd"}) QDir().mkpath(root + "/" + sub);
    QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("HOME", root + "/home");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_STATE_HOME", root + "/state");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.insert("DISPLAY", display);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    if (::geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return env;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    bench::ScratchFolder scratch("zun-self-test-bench");
    const QString root = QString::fromStdString(scratch.path().string());
    const QString prefix = root + "/prefix";
    QProcess install;
    install.setStandardOutputFile(QProcess::nullDevice());
    install.start(QStringLiteral(ZUN_CMAKE), {"--install", ZUN_BUILD_DIR, "--prefix", prefix});
    if (!install.waitForFinished(kRunTimeoutMs) || install.exitCode() != 0) {
        std::fprintf(stderr, "cmake --install failed\n");
        return 1;
    }
    VirtualDisplay x;
    if (!x.start()) {
        std::fprintf(stderr, "Xvfb gave no display\n");
        return 1;
    }

    const QRegularExpression check_line(QStringLiteral(R"(\[INFO\]\[self-test\] ([a-z0-9-]+): (\w+) in (\d+) ms)"));
    std::vector<double> totals;
    std::map<std::string, std::vector<double>> per_check;
    std::vector<std::string> order;
    int failed_runs = 0;
    for (int run = 0; run < kRuns; ++run) {
        const QString folder = root + "/run-" + QString::number(run);
        QProcess program;
        program.setProcessEnvironment(fresh_environment(folder, x.display()));
        program.setWorkingDirectory(folder + "/cwd");
        program.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        program.start(prefix + "/bin/zun", {"--self-test=" + folder + "/out/report.json"});
        if (!program.waitForFinished(kRunTimeoutMs)) {
            program.kill();
            program.waitForFinished();
        }
        totals.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) ++failed_runs;

        QFile log(folder + "/out/report.log");
        if (!log.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(log.readAll());
        for (auto match = check_line.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            const std::string name = found.captured(1).toStdString();
            if (per_check.find(name) == per_check.end()) order.push_back(name);
            per_check[name].push_back(found.captured(3).toDouble());
        }
    }

    for (const std::string& name : order) {
        bench::figure(("self_test_check_" + name + "_ms").c_str(), bench::median(per_check[name]), "ms");
    }
    bench::figure("self_test_start_to_exit_ms", bench::median(totals), "ms");  // target: <= 30000 ms
    bench::figure("self_test_failed_runs", failed_runs, "runs");                // target: 0
    return 0;
}
