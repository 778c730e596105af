// The Release program as a user starts it, on the offscreen platform in a
// private home: process start to the first painted frame on a small file, a
// 2 GiB file of lines and a 1 GiB file without a line break (targets: under
// 300 ms, under 500 ms and within 100 ms of the small file, under 500 ms);
// the anonymous memory of the idle program with a 1 GiB file of 80-byte
// lines open and indexed (target: under 256 MiB); and a second launch that
// hands one path to the running copy, start to exit (target: under 300 ms);
// and the early registration of the page schemes before the application
// object, opening the renderer's file (target: at most 40 ms warm, the median
// of the small file's runs; its processor time beside it, which leaves out
// the waits of a loaded machine). The program writes its first-frame and
// registration lines when ZUN_TRACE_STARTUP is set.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

constexpr int kRuns = 5;
constexpr int kStartTimeoutMs = 120000;

using bench::median;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// A fresh private home, configuration, data and runtime folder for one run.
QProcessEnvironment private_environment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"config", "data", "cache", "state", "runtime"}) QDir().mkpath(home + "/" + sub);
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_STATE_HOME", home + "/state");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZUN_TRACE_STARTUP", "1");
    return env;
}

// The program started on `file`; the time to its first-frame line, or -1.
class Run {
public:
    Run(const QString& home, const QString& file) {
        process_.setProcessEnvironment(private_environment(home));
        process_.setWorkingDirectory(home);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        clock_.start();
        process_.start(QStringLiteral(ZUN_PROGRAM), {file});
    }
    ~Run() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    double first_frame_ms() {
        QByteArray seen;
        while (clock_.elapsed() < kStartTimeoutMs) {
            if (!process_.waitForReadyRead(1000) && process_.state() == QProcess::NotRunning) return -1;
            seen += process_.readAll();
            if (seen.contains("[TRACE][startup] first frame")) {
                schemes_ms_ = traced_ms(seen, "[TRACE][startup] web schemes ");
                schemes_cpu_ms_ = traced_ms(seen, "ms (cpu ");
                return double(clock_.nsecsElapsed()) / 1e6;
            }
        }
        return -1;
    }

    qint64 pid() const { return process_.processId(); }
    // The registration time the program traced, or -1.
    double schemes_ms() const { return schemes_ms_; }
    double schemes_cpu_ms() const { return schemes_cpu_ms_; }

private:
    static double traced_ms(const QByteArray& output, const QByteArray& prefix) {
        const qsizetype at = output.indexOf(prefix);
        if (at < 0) return -1;
        const qsizetype end = output.indexOf(' ', at + prefix.size());
        bool ok = false;
        const double ms = output.mid(at + prefix.size(), end - at - prefix.size()).toDouble(&ok);
        return ok ? ms : -1;
    }

    double schemes_ms_ = -1;
    double schemes_cpu_ms_ = -1;
    QProcess process_;
    QElapsedTimer clock_;
};

// "Anonymous" of /proc/PID/smaps_rollup in MiB.
double anonymous_mib(qint64 pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double kib = 0;
    while (rollup >> key) {
        if (key == "Anonymous:" && rollup >> kib) return kib / 1024;
    }
    return -1;
}

double first_frame(const QString& file, const char* what, std::vector<double>* schemes = nullptr,
                   std::vector<double>* schemes_cpu = nullptr) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QTemporaryDir home;
        Run run(home.path(), file);
        const double ms = run.first_frame_ms();
        if (ms < 0) {
            std::fprintf(stderr, "startup_bench: no first frame on %s\n", what);
            return -1;
        }
        runs.push_back(ms);
        if (schemes != nullptr && run.schemes_ms() >= 0) schemes->push_back(run.schemes_ms());
        if (schemes_cpu != nullptr && run.schemes_cpu_ms() >= 0) schemes_cpu->push_back(run.schemes_cpu_ms());
    }
    return median(runs);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    const std::filesystem::path small = bench::data_dir() / "startup_small.txt";
    {
        std::ofstream out(small, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 200; ++i) out << "Line " << i << ": Привет, мир — שלום — the quick brown fox\n";
    }
    const std::filesystem::path huge = bench::generated_lines("startup_2g.txt", 2ull << 30, 80);
    const std::filesystem::path one_line = bench::generated_one_line("startup_1g_line.txt", 1ull << 30);
    const std::filesystem::path lines_1g = bench::generated_lines("startup_1g_lines.txt", 1ull << 30, 80);
    if (huge.empty() || one_line.empty() || lines_1g.empty()) {
        std::fprintf(stderr, "startup_bench: could not write the inputs\n");
        return 1;
    }
    for (const auto& path : {huge, one_line, lines_1g}) bench::warm_page_cache_prefix(path, 64u << 20);

    std::vector<double> schemes;
    std::vector<double> schemes_cpu;
    const double small_ms = first_frame(qpath(small), "the small file", &schemes, &schemes_cpu);
    bench::figure("startup_first_frame_small", small_ms, "ms");
    if (schemes.empty()) {
        std::fprintf(stderr, "startup_bench: the program registered no page schemes\n");
    } else {
        bench::figure("startup_web_scheme_registration", median(schemes), "ms");
        bench::figure("startup_web_scheme_registration_cpu", median(schemes_cpu), "ms");
    }
    const double huge_ms = first_frame(qpath(huge), "the 2 GiB file");
    bench::figure("startup_first_frame_2gib", huge_ms, "ms");
    bench::figure("startup_first_frame_2gib_over_small", huge_ms - small_ms, "ms");
    bench::figure("startup_first_frame_1gib_one_line", first_frame(qpath(one_line), "the one-line file"), "ms");

    // Idle with the 1 GiB file indexed: the figure once it holds still for
    // two seconds.
    {
        QTemporaryDir home;
        Run run(home.path(), qpath(lines_1g));
        if (run.first_frame_ms() >= 0) {
            double last = -1;
            int still = 0;
            QElapsedTimer waited;
            waited.start();
            while (still < 8 && waited.elapsed() < kStartTimeoutMs) {
                QThread::msleep(250);
                const double now = anonymous_mib(run.pid());
                still = (last >= 0 && std::abs(now - last) < 1.0) ? still + 1 : 0;
                last = now;
            }
            bench::figure("startup_idle_anonymous_1gib_indexed", last, "MiB");
        }
    }

    // A second launch hands its path to the running copy and ends.
    {
        QTemporaryDir home;
        Run primary(home.path(), qpath(small));
        if (primary.first_frame_ms() >= 0) {
            std::vector<double> runs;
            for (int i = 0; i < kRuns; ++i) {
                QProcess second;
                second.setProcessEnvironment(private_environment(home.path()));
                second.setWorkingDirectory(home.path());
                QElapsedTimer clock;
                clock.start();
                second.start(QStringLiteral(ZUN_PROGRAM), {qpath(small)});
                if (!second.waitForFinished(30000) || second.exitCode() != 0) {
                    std::fprintf(stderr, "startup_bench: the second launch did not hand over\n");
                    break;
                }
                runs.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            if (runs.size() == size_t(kRuns)) bench::figure("startup_second_launch_handover", median(runs), "ms");
        }
    }
    return 0;
}
