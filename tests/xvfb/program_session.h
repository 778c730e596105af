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

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <system_error>

#include "plugin_staging.h"
#include "program_environment.h"
#include "scratch_dir.h"
#include "xvfb_display.h"

namespace zun_test {

inline QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class ProgramSession : public ::testing::Test {
protected:
    static constexpr int kStartTimeoutMs = 90000;

    void SetUp() override {
        if (!x_.available()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        ASSERT_TRUE(x_.start()) << "Xvfb gave no display";
    }

    void TearDown() override {
        if (program_.state() == QProcess::NotRunning) return;
        program_.terminate();
        if (!program_.waitForFinished(10000)) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = program_environment(qpath(home.path()));
        env.insert("DISPLAY", x_.display());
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

    // Runs xdotool with `arguments`; its output ("ok" when it printed
    // nothing), empty on failure.
    QString xdotool(const QStringList& arguments) const { return x_.xdotool(arguments); }

    // Waits up to `timeout_ms` for `ready`, letting the program (or
    // `process`) run; false when the time ran out or it ended.
    bool wait_for(const std::function<bool()>& ready, int timeout_ms = kStartTimeoutMs, QProcess* process = nullptr) {
        QProcess& running = process != nullptr ? *process : program_;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout_ms) {
            if (ready()) return true;
            if (running.state() != QProcess::Running) return ready();
            running.waitForFinished(200);
        }
        return ready();
    }

    // The visible window whose whole title matches the regular expression,
    // waited for while the program (or `process`) runs; empty when none
    // appeared.
    QString window_titled(const QString& pattern, int timeout_ms = kStartTimeoutMs, QProcess* process = nullptr) {
        QString window;
        wait_for(
            [&] {
                window = xdotool({"search", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
                return !window.isEmpty();
            },
            timeout_ms, process);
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
        QImage image = x_.screenshot(png, window);
        QFile::remove(png);
        return image;
    }

    // Waits until no visible window's whole title matches the regular
    // expression; false when one still does after `timeout_ms`.
    bool window_gone(const QString& pattern, int timeout_ms = 30000) {
        return wait_for([&] { return xdotool({"search", "--onlyvisible", "--name", pattern}).isEmpty(); },
                        timeout_ms);
    }

    // The number of pixels in which two shots of one size differ; the whole
    // area when the sizes differ.
    static int differing_pixels(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
        }
        return differing;
    }

    // Fewer differing pixels than this are the caret's blink, not a change
    // of what the window shows.
    static constexpr int kBlinkPixels = 64;

    // A screenshot of the window once its painting has settled (two shots
    // in a row alike but for the caret) and `ready` holds for it; a null
    // image when that did not happen within `timeout_ms`.
    QImage settled_screenshot(const QString& window, const std::function<bool(const QImage&)>& ready = {},
                              int timeout_ms = 60000) {
        return settled_screenshot([&] { return window; }, ready, timeout_ms);
    }
    // The same of the window `window` names at each shot, for a window whose
    // X window is replaced while it shows (a web page makes its surface an
    // OpenGL one).
    QImage settled_screenshot(const std::function<QString()>& window, const std::function<bool(const QImage&)>& ready,
                              int timeout_ms) {
        QImage previous;
        QImage settled;
        wait_for(
            [&] {
                const QString now = window();
                const QImage shot = now.isEmpty() ? QImage() : screenshot(now);
                const bool still = !shot.isNull() && !previous.isNull() &&
                                   differing_pixels(previous, shot) < kBlinkPixels;
                previous = shot;
                if (!still || (ready && !ready(shot))) return false;
                settled = shot;
                return true;
            },
            timeout_ms);
        return settled;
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

    // A bundle tree under `root`: bin/zun (a hard link to the program where
    // it can be) beside PlugIns/ holding copies of `plugins`; the program's
    // path.
    static QString make_bundle(const std::filesystem::path& root, std::initializer_list<const char*> plugins) {
        namespace fs = std::filesystem;
        fs::create_directories(root / "bin");
        fs::create_directories(root / "PlugIns");
        fs::permissions(root / "PlugIns", fs::perms(0755));
        const fs::path program = root / "bin" / "zun";
        std::error_code ec;
        fs::create_hard_link(ZUN_PROGRAM, program, ec);
        if (ec) fs::copy_file(ZUN_PROGRAM, program);
        for (const char* plugin : plugins) stage_plugin(root / "PlugIns", plugin);
        return qpath(program);
    }

    // Starts the program at `program` (a bundle's) in the work folder.
    void start_program(const QString& program, const QStringList& arguments) {
        program_.setProcessEnvironment(environment());
        program_.setWorkingDirectory(qpath(work.path()));
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(program, arguments);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    ScratchDir home;
    ScratchDir work;
    QProcess program_;
    QString desktop;  // XDG_CURRENT_DESKTOP for the program; unset when empty

private:
    XvfbDisplay x_;
    int shots_ = 0;
};

}  // namespace zun_test
