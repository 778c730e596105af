#include "app/shell/entry/quit_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QtDebug>

#include <csignal>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zun_app::entry {

namespace {

int g_pipe[2] = {-1, -1};
bool g_quit_requested = false;

// Async-signal-safe: one byte into the socket, errno kept.
void on_signal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

void quit_normally(int number) {
    qInfo("Signal %d received; quitting", number);
    // Closing every window runs each window's own close road; a window that
    // refuses (a question cancelled) keeps the program running.
    QApplication::closeAllWindows();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->isVisible()) return;
    }
    // Ends the program's event loop, or keeps it from starting when the
    // signal came while a dialog of the start-up ran its own loop.
    g_quit_requested = true;
    QCoreApplication::quit();
}

}  // namespace

bool quit_requested() { return g_quit_requested; }

void install_quit_signals() {
    if (g_pipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qWarning("quit signals: no socket pair (%s); SIGTERM ends the program at once", std::strerror(errno));
        return;
    }
    ::fcntl(g_pipe[0], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        if (::read(g_pipe[1], &byte, 1) == 1) quit_normally(static_cast<unsigned char>(byte));
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
}

}  // namespace zun_app::entry
