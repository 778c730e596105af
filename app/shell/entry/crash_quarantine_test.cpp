// The program dies while it opens a file: the next start quarantines that
// file and says so. And a program ended by a signal quits through its
// normal road, leaving no strike behind.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include "app/sessions/banner/quarantine_banner.h"
#include "app/sessions/journal/open_journal.h"
#include "app/shell/entry/startup.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "program_environment.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

namespace journal = zun_app::journal;
using zun_app::MainWindow;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class CrashQuarantineTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = zun_app::WindowPrompts::current(); }
    void TearDown() override { zun_app::WindowPrompts::current() = saved_; }

    // The program with its settings in this test's profile.
    void start(QProcess& process, const QStringList& arguments, const QString& crash_on = QString()) {
        QProcessEnvironment env = zun_test::program_environment(qpath(home.path()));
        env.insert("XDG_CONFIG_HOME", profile.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!crash_on.isEmpty()) env.insert("ZUN_TEST_CRASH_ON_OPEN", crash_on);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(qpath(work.path()));
        process.start(QStringLiteral(ZUN_PROGRAM), arguments);
    }
    QString store() const {
        QFile file(profile.file());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir home;
    ScratchDir work;

private:
    zun_app::WindowPrompts saved_;
};

TEST_F(CrashQuarantineTest, AFileTheProgramDiedOnIsStruckAtTheNextStart) {
    const QString boom = qpath(work.write("взрыв boom.txt", "this file kills the reader\n"));
    QProcess child;
    start(child, {boom}, QStringLiteral("boom.txt"));
    ASSERT_TRUE(child.waitForFinished(120000)) << "the crash hook did not fire";
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(store().contains(QStringLiteral("pendingOpen"))) << "the journal was on disk before the load: "
                                                                 << store().toStdString();

    // The next start.
    MainWindow window(nullptr, MainWindow::Folders::Empty);
    zun_app::entry::strike_crashed_files(window);
    EXPECT_TRUE(journal::is_quarantined(boom));
    EXPECT_FALSE(QSettings().contains(journal::kPendingKey));
    ASSERT_NE(window.notices().quarantine_banner(), nullptr);
    EXPECT_TRUE(window.notices().quarantine_banner()->showing());
    EXPECT_EQ(window.notices().quarantine_banner()->text(), QStringLiteral("взрыв boom.txt not opened: the app crashed on it"));

    // Opening it again asks; Open forgets the strike and opens it.
    QStringList asked;
    zun_app::WindowPrompts::current().ask_open = [&](QWidget*, const QString&, const QString& text) {
        asked.append(text);
        return true;
    };
    EXPECT_TRUE(window.open_road().open_file_in_tab(boom));
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "On взрыв boom.txt the application previously terminated abnormally.\n\nOpen it anyway?")});
    EXPECT_FALSE(journal::is_quarantined(boom));
    EXPECT_FALSE(window.notices().quarantine_banner()->showing()) << "the file is open now";
}

TEST_F(CrashQuarantineTest, ASignalQuitsThroughTheNormalRoadAndLeavesNoStrike) {
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        const QString calm = qpath(work.write("calm-" + std::to_string(number) + ".txt", "nothing wrong here\n"));
        QProcess child;
        start(child, {calm});
        ASSERT_TRUE(child.waitForStarted(60000));
        // Sent while the journal still holds the file it just opened.
        const bool held = QTest::qWaitFor([&] { return store().contains(QStringLiteral("pendingOpen")); }, 60000);
        ::kill(static_cast<pid_t>(child.processId()), number);
        ASSERT_TRUE(child.waitForFinished(60000)) << "signal " << number;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "signal " << number;
        EXPECT_EQ(child.exitCode(), 0) << "signal " << number;
        if (!held) ADD_FAILURE() << "the journal never named " << calm.toStdString();
        const QString after = store();
        EXPECT_FALSE(after.contains(QStringLiteral("pendingOpen"))) << after.toStdString();
        EXPECT_TRUE(after.contains(QStringLiteral("cleanShutdown=true"))) << after.toStdString();
        EXPECT_TRUE(journal::promote_pending().isEmpty());
        EXPECT_FALSE(journal::is_quarantined(calm));
    }
}

}  // namespace
