// The frame of a panel's screenshot test: a virtual X server, a scratch
// folder and the panel's window program started on that server as a new
// user would run it, stopped at the end.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "program_environment.h"
#include "scratch_dir.h"
#include "xvfb_display.h"

namespace zun_test {

class PanelWindowTest : public ::testing::Test {
protected:
    static constexpr int kTimeoutMs = 90000;

    void SetUp() override {
        if (!x_.available()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        ASSERT_TRUE(x_.start());
    }
    void TearDown() override {
        if (window_.state() == QProcess::NotRunning) return;
        window_.terminate();
        if (!window_.waitForFinished(10000)) {
            window_.kill();
            window_.waitForFinished();
        }
    }

    static QString qpath(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

    // Starts `program` with `args` on the server (the xcb platform).
    bool start_window(const QString& program, const QStringList& args) {
        QProcessEnvironment env = program_environment(qpath(scratch_.path()));
        env.insert("DISPLAY", x_.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        window_.setProcessEnvironment(env);
        window_.setProcessChannelMode(QProcess::MergedChannels);
        window_.start(program, args);
        return window_.waitForStarted(10000);
    }

    // Waits until `path` exists, or the window ended, or the time ran out.
    bool wait_for_file(const QString& path) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kTimeoutMs) {
            if (QFile::exists(path)) return true;
            if (window_.state() != QProcess::Running) return QFile::exists(path);
            window_.waitForFinished(50);
        }
        return false;
    }

    XvfbDisplay x_;
    ScratchDir scratch_;
    QProcess window_;
};

}  // namespace zun_test
