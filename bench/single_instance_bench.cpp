// The second launch's hand-over: ten paths to a running copy in another
// process, acknowledged (target: under 20 ms), and the answer when no copy
// runs, with no socket and with a dead one left behind (target: under
// 350 ms). The program runs itself as the primary with "--serve <name>".
// Links: zun_app_shell
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/shell/instance/single_instance.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

using bench::median;

int serve(const QString& name) {
    zun_app::SingleInstance primary(name);
    if (!primary.startPrimary()) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// A socket file whose listener has gone, as a crashed copy leaves it.
void leave_dead_socket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) ::listen(fd, 1);
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;  // mode 0700, as a session's runtime folder
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) {
        bench::QtBenchApp qt(argc, argv);
        return serve(QString::fromLocal8Bit(argv[2]));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    bench::QtBenchApp qt(argc, argv);
    const QString name = QStringLiteral("Zun-instance-62656e6368");

    QProcess primary;
    primary.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), name});
    if (!primary.waitForReadyRead(30000) || !primary.readAll().startsWith("ready")) {
        std::fprintf(stderr, "the primary did not start\n");
        return 1;
    }
    QStringList paths;
    for (int i = 0; i < 10; ++i) paths.append(QStringLiteral("/home/user/проект/src/module_%1.cpp").arg(i));

    zun_app::SingleInstance launch(name);
    std::vector<double> handover;
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!launch.sendToRunning(paths)) ++refused;
        if (i >= 10) handover.push_back(clock.nsecsElapsed() / 1e6);
    }
    primary.kill();
    primary.waitForFinished(10000);
    if (refused > 0) std::fprintf(stderr, "%d hand-overs were not acknowledged\n", refused);
    bench::figure("handover_ten_paths_ms", median(handover), "ms");

    const auto no_copy_ms = [&] {
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (launch.sendToRunning(paths)) return -1.0;
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
        return *std::max_element(times.begin(), times.end());
    };
    QFile::remove(launch.socketPath());
    bench::figure("handover_no_server_max_ms", no_copy_ms(), "ms");
    leave_dead_socket(launch.socketPath());
    bench::figure("handover_dead_socket_max_ms", no_copy_ms(), "ms");
    return refused == 0 ? 0 : 1;
}
