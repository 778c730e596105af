// A virtual X server of a test's own, with xdotool and a root-window
// screenshot on it. `available()` is false where Xvfb, xdotool or
// ImageMagick's import is not installed; tests then skip.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zun_test {

class XvfbDisplay {
public:
    XvfbDisplay() {
        xvfb_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        import_ = QStandardPaths::findExecutable(QStringLiteral("import"));
    }
    ~XvfbDisplay() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool available() const { return !xvfb_.isEmpty() && !xdotool_.isEmpty() && !import_.isEmpty(); }

    // Starts the server on a free display; false when it gives none. The
    // server does not reset when its last client leaves (a program killed
    // between two runs, one xdotool call after another), so that the next
    // client never meets a server in the middle of its reset.
    bool start() {
        server_.start(xvfb_, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server_.waitForStarted(10000)) return false;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000)) number += server_.readAllStandardOutput();
        if (!number.contains('\n')) return false;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }

    const QString& display() const { return display_; }

    // xdotool's output, empty on failure.
    QString xdotool(const QStringList& arguments) const { return run(xdotool_, arguments); }

    // The whole screen, or the X window `window`; null when the shot failed.
    QImage screenshot(const QString& png_path, const QString& window = QStringLiteral("root")) const {
        if (run(import_, {QStringLiteral("-window"), window, png_path}).isEmpty()) return {};
        return QImage(png_path).convertToFormat(QImage::Format_RGB32);
    }

private:
    QString run(const QString& program, const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        tool.setProcessEnvironment(env);
        tool.start(program, arguments);
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
        const QString out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? QStringLiteral("ok") : out;
    }

    QString xvfb_;
    QString xdotool_;
    QString import_;
    QString display_;
    QProcess server_;
};

}  // namespace zun_test
