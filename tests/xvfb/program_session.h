// The program on a virtual X server of its own, in a private home and XDG
// folders, driven as a user would: xdotool finds its windows by title,
// clicks into them and types, ImageMagick's import takes screenshots. The
// fixture skips its tests where Xvfb, xdotool or import are missing and ends
// every process it started.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "program_environment.h"
#include "scratch_dir.h"

namespace zun_test {

inline QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class ProgramSession : public ::testing::Test {
protected:
    static constexpr int kStartTimeoutMs = 90000;

    void SetUp() override {
        xvfb_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        import_ = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (xvfb_.isEmpty() || xdotool_.isEmpty() || import_.isEmpty()) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        }
        server_.start(xvfb_, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        ASSERT_TRUE(server_.waitForStarted(10000));
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000)) number += server_.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display";
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }

    void TearDown() override {
        for (QProcess* process : {&program_, &server_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = program_environment(qpath(home.path()));
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        env.remove("XDG_CURRENT_DESKTOP");
        if (!desktop.isEmpty()) env.insert("XDG_CURRENT_DESKTOP", desktop);
        return env;
    }

    // Starts bin/zun in the work folder with `arguments` into `process`.
    void start(QProcess& process, const QStringList& arguments) {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(qpath(work.path()));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ZUN_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    void start(const QStringList& arguments) { start(program_, arguments); }

    // Runs xdotool with `arguments`; its output, empty on failure.
    QString xdotool(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        tool.setProcessEnvironment(env);
        tool.start(xdotool_, arguments);
        if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return {};
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Waits up to `timeout_ms` for `ready`, letting the program run; false
    // when the time ran out or the program ended.
    bool wait_for(const std::function<bool()>& ready, int timeout_ms = kStartTimeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout_ms) {
            if (ready()) return true;
            if (program_.state() != QProcess::Running) return ready();
            program_.waitForFinished(200);
        }
        return ready();
    }

    // The visible window whose whole title matches the regular expression,
    // waited for; empty when none appeared.
    QString window_titled(const QString& pattern, int timeout_ms = kStartTimeoutMs) {
        QString window;
        wait_for(
            [&] {
                window = xdotool({"search", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
                return !window.isEmpty();
            },
            timeout_ms);
        return window;
    }

    // Clicks into the window's editor area (right of the side panel, below
    // the tab strip), so that keys reach the text.
    void click_into(const QString& window, int x = 900, int y = 400) {
        xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y)});
        xdotool({"click", "1"});
    }

    void keys(const QString& window, const QStringList& names) {
        QStringList arguments{"key", "--clearmodifiers", "--delay", "60"};
        xdotool({"windowfocus", "--sync", window});
        arguments << names;
        xdotool(arguments);
    }

    void type(const QString& window, const QString& text) {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"type", "--clearmodifiers", "--delay", "60", text});
    }

    // A screenshot of the window, or a null image.
    QImage screenshot(const QString& window) {
        const QString png = qpath(work.path("shot-" + std::to_string(++shots_) + ".png"));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        tool.setProcessEnvironment(env);
        tool.start(import_, {"-window", window, png});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
        QImage image(png);
        QFile::remove(png);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The most common colour of `area` and the share of its pixels that
    // have it.
    static std::pair<QRgb, double> ground_of(const QImage& image, const QRect& area) {
        QHash<QRgb, int> counts;
        const QRect box = area.intersected(image.rect());
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) ++counts[image.pixel(x, y)];
        }
        QRgb ground = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                ground = it.key();
            }
        }
        const double total = double(box.width()) * box.height();
        return {ground, total > 0 ? most / total : 0.0};
    }

    // The number of pixels inside `area` that differ clearly from its most
    // common colour: text, icons and lines on a plain ground.
    static int marked_pixels(const QImage& image, const QRect& area) {
        const QRgb ground = ground_of(image, area).first;
        const QRect box = area.intersected(image.rect());
        int marked = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                const int distance = std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                                     std::abs(qBlue(p) - qBlue(ground));
                if (distance > 60) ++marked;
            }
        }
        return marked;
    }

    std::string output() { return program_.readAll().toStdString(); }

    ScratchDir home;
    ScratchDir work;
    QProcess program_;
    QString desktop;  // XDG_CURRENT_DESKTOP for the program; unset when empty

private:
    QString xvfb_;
    QString xdotool_;
    QString import_;
    QString display_;
    QProcess server_;
    int shots_ = 0;
};

}  // namespace zun_test
