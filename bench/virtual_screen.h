// A virtual X server (1280 × 800) of a benchmark's own, so that windows are
// painted and composed by a real X server; the display is set for Qt.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <string>

namespace bench {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

class VirtualScreen {
public:
    bool start() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null_fd = ::open("/dev/null", O_RDWR);
            ::dup2(null_fd, 0);
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
            ::fcntl(fds[1], F_SETFD, 0);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        for (int waited = 0; pid_ > 0 && waited < 100 && number.find('\n') == std::string::npos; ++waited) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[16];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<size_t>(got));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    ~VirtualScreen() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

    // Paints on this server unless a platform was chosen or no Xvfb runs;
    // then offscreen, said on stderr under `program`.
    void use_for_qt(const char* program) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && start()) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("DISPLAY", QByteArray::fromStdString(display_));
        } else {
            std::fprintf(stderr, "%s: no Xvfb, painting offscreen\n", program);
        }
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace bench
