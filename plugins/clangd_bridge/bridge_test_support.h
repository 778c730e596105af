// What the bridge's tests share: the plug-in file opened as the host opens
// it, a sink that keeps what it is given, waiting on the event loop, and the
// log of the scripted server.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor_plugin_api.h"

namespace bridge_test {

inline void* plugin_handle() {
    static void* handle = [] {
        void* opened = ::dlopen(ZUN_CLANGD_BRIDGE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (opened == nullptr) throw std::runtime_error(::dlerror());
        return opened;
    }();
    return handle;
}

inline const EditorPluginInfo* plugin() {
    using Register = const EditorPluginInfo* (*)();
    return reinterpret_cast<Register>(::dlsym(plugin_handle(), "editor_plugin_register"))();
}

struct Report {
    std::string path;
    std::vector<EditorDiagnostic> items;
};

// Keeps every report the plug-in delivers.
struct Sink {
    std::vector<Report> reports;
    static void receive(void* user, const char* path, const EditorDiagnostic* items, size_t count) {
        auto* sink = static_cast<Sink*>(user);
        sink->reports.push_back({path, items == nullptr ? std::vector<EditorDiagnostic>()
                                                        : std::vector<EditorDiagnostic>(items, items + count)});
    }
};

// Runs the event loop until `done` holds or `ms` pass; whether it held.
inline bool wait_until(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The bodies the scripted server received, one per line after "pid <n>".
inline QList<QByteArray> logged(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    while (!lines.isEmpty() && (lines.first().startsWith("pid ") || lines.first().startsWith("args"))) lines.removeFirst();
    return lines;
}

inline int logged_pid(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray first = file.readLine();
    return first.startsWith("pid ") ? first.mid(4).trimmed().toInt() : 0;
}

// The method of each logged body, in order.
inline QStringList logged_methods(const QString& log) {
    QStringList methods;
    for (const QByteArray& body : logged(log)) {
        const qsizetype at = body.indexOf("\"method\":\"");
        methods << (at < 0 ? QString() : QString::fromUtf8(body.mid(at + 10, body.indexOf('"', at + 10) - at - 10)));
    }
    return methods;
}

}  // namespace bridge_test

namespace bridge_test {

// The "args" line the scripted server logged.
inline QByteArray logged_args(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("args")) return line;
    return {};
}

// Standard error sent to a file while it lives, to read what was logged.
class StderrCapture {
public:
    StderrCapture() : path_(std::string("/tmp/zun-stderr-") + std::to_string(::getpid()) + "-" + std::to_string(counter()++)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() {
        restore();
        ::unlink(path_.c_str());
    }
    // Everything written so far.
    std::string text() const {
        std::fflush(stderr);
        QFile file(QString::fromStdString(path_));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string path_;
    int saved_ = -1;
};

inline size_t count_of(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace bridge_test
