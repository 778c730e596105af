// A virtual X server for one test and xdotool on it: started by start(),
// which tells why it could not run (empty when it did), and stopped when the
// object goes.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zun_test {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.kill();
        server_.waitForFinished(10000);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty on success, else the reason the display is not there.
    QString start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool_.isEmpty()) return QStringLiteral("Xvfb or xdotool is not installed");
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000)) return QStringLiteral("Xvfb did not start");
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000)) number += server_.readAllStandardOutput();
        if (!number.contains('\n')) return QStringLiteral("Xvfb gave no display");
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return {};
    }

    const QString& display() const { return display_; }

    // Runs xdotool with `arguments`; its output, empty on failure.
    QString xdotool(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        tool.setProcessEnvironment(env);
        tool.start(xdotool_, arguments);
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return {};
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

private:
    QString xdotool_;
    QString display_;
    QProcess server_;
};

}  // namespace zun_test
