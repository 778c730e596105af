// The program as a user starts it: bin/zun on a file, on a virtual X server,
// in a private home and XDG folders. The window shows the file, Ctrl+Q ends
// the program with status 0 and the clean-shutdown mark is written. Skips
// where Xvfb or xdotool are not installed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "program_environment.h"
#include "scratch_dir.h"

namespace {

constexpr int kStartTimeoutMs = 60000;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb_.isEmpty() || xdotool_.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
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
        QProcessEnvironment env = zun_test::program_environment(qpath(home.path()));
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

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

    // Starts the program in `work` on `file`.
    void start_on(const QString& file) {
        program_.setProcessEnvironment(environment());
        program_.setWorkingDirectory(qpath(work.path()));
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(QStringLiteral(ZUN_PROGRAM), {file});
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // The first visible window whose title matches `title`, once one shows;
    // empty when none did or the program ended (a failure is recorded then).
    QString wait_for_window(const QString& title) {
        QString window;
        for (int waited = 0; window.isEmpty() && waited < kStartTimeoutMs; waited += 200) {
            window = xdotool({"search", "--onlyvisible", "--name", title}).section('\n', 0, 0);
            if (window.isEmpty()) program_.waitForFinished(200);
            if (program_.state() != QProcess::Running) {
                ADD_FAILURE() << "the program ended: " << program_.readAll().toStdString();
                return {};
            }
        }
        return window;
    }

    ScratchDir home;
    ScratchDir work;
    QProcess program_;

private:
    QString xvfb_;
    QString xdotool_;
    QString display_;
    QProcess server_;
};

TEST_F(ProgramWindowTest, StartsOnAFileShowsItsWindowAndQuitsCleanly) {
    work.write("notes.txt", "Привет, мир\r\nשלום 😀 漢字\r\n");
    ASSERT_NO_FATAL_FAILURE(start_on(QStringLiteral("notes.txt")));
    const QString window = wait_for_window(QStringLiteral("^notes\\.txt — Zun$"));
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file";

    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "--clearmodifiers", "ctrl+q"});
    ASSERT_TRUE(program_.waitForFinished(30000)) << "Ctrl+Q did not end the program";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0) << program_.readAll().toStdString();

    QSettings store(qpath(home.path()) + "/config/Pellor/Zun.conf", QSettings::IniFormat);
    EXPECT_TRUE(store.value("session/cleanShutdown").toBool()) << "the quit steps ran";
}

TEST_F(ProgramWindowTest, QuittingWithUnsavedTypingAsksNothingAndKeepsTheEditsInARecord) {
    const std::string original = "Привет, мир\r\n";
    work.write("notes.txt", original);
    ASSERT_NO_FATAL_FAILURE(start_on(QStringLiteral("notes.txt")));
    const QString window = wait_for_window(QStringLiteral("^notes\\.txt — Zun$"));
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file";

    xdotool({"windowfocus", "--sync", window});
    xdotool({"type", "--delay", "30", "typed words "});
    // The title marks the document dirty once the keys arrived.
    ASSERT_FALSE(wait_for_window(QStringLiteral("^notes\\.txt\\* — Zun$")).isEmpty())
        << "the typing did not reach the document";
    xdotool({"key", "--clearmodifiers", "ctrl+q"});
    ASSERT_TRUE(program_.waitForFinished(30000)) << "Ctrl+Q did not end the program: a question is open?";
    EXPECT_EQ(program_.exitCode(), 0) << program_.readAll().toStdString();

    EXPECT_EQ(ScratchDir::read(work.path("notes.txt")), original) << "the file is not saved";
    const QDir records(qpath(home.path()) + "/data/Pellor/Zun/recovery");
    const QStringList found = records.entryList({QStringLiteral("*.zunrec")}, QDir::Files);
    ASSERT_EQ(found.size(), 1) << "one record holds the edits";
    QFile record(records.filePath(found[0]));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QByteArray bytes = record.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("ZUNREC\0\0", 8)));
    EXPECT_TRUE(bytes.contains(QFile::encodeName(qpath(work.path("notes.txt")))));
    EXPECT_TRUE(bytes.contains("typed words")) << "the record holds what was typed";
}

}  // namespace
