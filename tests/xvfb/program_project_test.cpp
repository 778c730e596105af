// bin/zun making a project as a new user does: File > New Project… through
// the real folder dialog in a git checkout, the folders panel showing the
// project, then a quit and a second start that brings the project and its
// tab back. The checkout shows only the project file and its ignore file as
// new: everything else the program writes there is ignored.
#include <QDir>
#include <QProcess>

#include <string>

#include "program_session.h"

namespace {

using zun_test::qpath;

class ProgramProjectTest : public zun_test::ProgramSession {
protected:
    // git in the checkout; its standard output.
    QString git(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(qpath(work.path("checkout")));
        process.start(QStringLiteral("git"), arguments);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

TEST_F(ProgramProjectTest, NewProjectThroughTheDialogComesBackAfterARestart) {
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) GTEST_SKIP() << "git is not installed";
    QDir().mkpath(qpath(work.path("checkout")));
    work.write("checkout/notes.txt", "первая строка\nsecond line — שני\r\n");
    git({"init", "-q"});
    git({"-c", "user.name=Zun Test", "-c", "user.email=zun@example.invalid", "add", "."});
    git({"-c", "user.name=Zun Test", "-c", "user.email=zun@example.invalid", "commit", "-q", "-m", "first"});

    start({qpath(work.path("checkout/notes.txt"))});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << output();

    click_into(window);
    keys(window, {"ctrl+shift+p"});
    type(window, "New Project");
    keys(window, {"Return"});
    const QString dialog = window_titled("^New Project$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << "New Project… showed no folder dialog";
    xdotool({"windowfocus", "--sync", dialog});
    keys(dialog, {"ctrl+a"});
    type(dialog, qpath(work.path("checkout")));
    keys(dialog, {"Return"});
    ASSERT_TRUE(window_gone("^New Project$", 30000)) << "the folder dialog stayed";
    const QString project_window = window_titled("^notes\\.txt — checkout — Zun$", 30000);
    ASSERT_FALSE(project_window.isEmpty()) << "the window did not take the project";

    const std::string project_file = ScratchDir::read(work.path("checkout/.zun/.zunproject"));
    EXPECT_EQ(project_file,
              "{\n    \"folders\": [\n        {\n            \"path\": \".\"\n        }\n    ],\n"
              "    \"name\": \"checkout\",\n    \"version\": 1\n}\n");
    const QImage shot = settled_screenshot(project_window);
    ASSERT_FALSE(shot.isNull());
    // Kept for a look: the folders panel with the project's head.
    shot.save(QStringLiteral(ZUN_SHOT_DIR "/program_project.png"));

    keys(project_window, {"ctrl+q"});
    ASSERT_TRUE(wait_for([&] { return program_.state() == QProcess::NotRunning; }, 60000)) << "Ctrl+Q did not quit";

    start({});
    const QString again = window_titled("^notes\\.txt — checkout — Zun$");
    ASSERT_FALSE(again.isEmpty()) << "the project and its tab did not come back\n" << output();
    EXPECT_EQ(ScratchDir::read(work.path("checkout/.zun/.zunproject")), project_file);

    QStringList fresh = git({"status", "--porcelain", "-uall"}).split('\n', Qt::SkipEmptyParts);
    fresh.sort();
    EXPECT_EQ(fresh, (QStringList{"?? .zun/.gitignore", "?? .zun/.zunproject"}));
}

}  // namespace
