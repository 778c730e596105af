// The program itself, started as a user would: its exit statuses, the
// hand-over of a second launch to the running copy, the page schemes it
// registers before its application object, and no test hook in
// the program and libraries users run.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_environment.h"
#include "scratch_dir.h"

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

class ProgramEntryTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = zun_test::program_environment(QFile::decodeName(home.path().c_str()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    void start(QProcess& process, const QStringList& arguments) const {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(QFile::decodeName(work.path().c_str()));
        process.start(QStringLiteral(ZUN_PROGRAM), arguments);
    }

    Outcome run(const QStringList& arguments, int timeout_ms = 60000) const {
        QProcess process;
        start(process, arguments);
        Outcome result;
        if (!process.waitForFinished(timeout_ms)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    ScratchDir home;
    ScratchDir work;
};

// Whether the file's bytes hold `needle`.
bool file_holds(const std::filesystem::path& path, const std::string& needle) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size()) != nullptr;
}

TEST(ShippedProgram, HoldsNoTestHook) {
    std::vector<std::filesystem::path> shipped{ZUN_PROGRAM};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZUN_BUILD_ROOT)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.starts_with("libzun") && name.ends_with(".so")) shipped.push_back(entry.path());
    }
    const struct {
        std::string hook;
        const char* test_program;
    } hooks[] = {{"ZUN_TEST_CRASH_ON_OPEN", ZUN_CRASH_PROGRAM}, {"ZUN_TEST_SELF_TEST", ZUN_SELF_TEST_PROBE_PROGRAM}};
    for (const auto& [hook, test_program] : hooks) {
        // The test program does, which shows the search finds it.
        EXPECT_TRUE(file_holds(test_program, hook)) << hook;
        for (const auto& path : shipped) EXPECT_FALSE(file_holds(path, hook)) << hook << " in " << path;
    }
}

TEST_F(ProgramEntryTest, EndsWithTheStatusOfItsCommandLine) {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "Zun 1.4.3", ""},
        {{"--bogus"}, 1, "", "Unknown option 'bogus'"},
        {{"--self-test"}, 2, "", "[ERROR][app] --self-test needs a report path\n"},
        {{"a.txt", "--self-test"}, 2, "", "[ERROR][app] --self-test needs a report path\n"},
        {{"--self-test="}, 2, "", "[ERROR][app] --self-test needs a report path\n"},
        {{"--help"}, 0, "Files or directories to open.", ""},
    };
    for (const Case& c : cases) {
        const Outcome result = run(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(QString::fromUtf8(c.out))) << what << ": " << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.err))) << what << ": " << result.err.toStdString();
        EXPECT_FALSE(result.out.contains("self-test")) << "the option stays hidden";
    }
}

TEST_F(ProgramEntryTest, RegistersThePageSchemesFromTheRendererBeforeItsApplicationObject) {
    QProcess process;
    QProcessEnvironment env = environment();
    env.insert("ZUN_TRACE_STARTUP", "1");
    env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZUN_PROGRAM), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    // Built beside the program, the renderer registers both schemes.
    EXPECT_TRUE(err.contains("[TRACE][startup] web schemes ")) << err.toStdString();
    EXPECT_FALSE(err.contains("web schemes:")) << err.toStdString();
    EXPECT_EQ(err.contains("[INFO][app] running as root: the web engine's sandbox is off\n"), ::geteuid() == 0)
        << err.toStdString();
}

TEST_F(ProgramEntryTest, ASecondLaunchHandsItsPathsToTheRunningCopyAndEndsWithZero) {
    work.write("первый.txt", "one\n");
    work.write("second file.txt", "two\r\n");
    QProcess first;
    start(first, {QStringLiteral("первый.txt")});
    ASSERT_TRUE(first.waitForStarted(60000));

    // The first copy owns the name once its socket appears.
    const QString runtime = QFile::decodeName(home.path().c_str());
    bool listening = false;
    for (int i = 0; i < 600 && !listening; ++i) {
        for (const QString& entry : QDir(runtime).entryList(QDir::System | QDir::Files | QDir::Hidden)) {
            if (entry.startsWith("Zun")) listening = true;
        }
        if (!listening) first.waitForFinished(100);
        ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(listening) << QDir(runtime).entryList(QDir::AllEntries | QDir::System).join(' ').toStdString();

    const Outcome second = run({QStringLiteral("second file.txt")});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(30000)) {
        first.kill();
        first.waitForFinished();
    }
}

}  // namespace
