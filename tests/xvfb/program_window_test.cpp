// The program as a user starts it: bin/zun on a file, on a virtual X server,
// in a private home and XDG folders. The window shows the file, Ctrl+Q ends
// the program with status 0 and the clean-shutdown mark is written.
#include <QSettings>

#include "program_session.h"

namespace {

using zun_test::qpath;

class ProgramWindowTest : public zun_test::ProgramSession {};

TEST_F(ProgramWindowTest, StartsOnAFileShowsItsWindowAndQuitsCleanly) {
    work.write("notes.txt", "Привет, мир\r\nשלום 😀 漢字\r\n");
    start({QStringLiteral("notes.txt")});
    const QString window = window_titled("^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "no window shows the file\n" << output();

    keys(window, {"ctrl+q"});
    ASSERT_TRUE(program_.waitForFinished(30000)) << "Ctrl+Q did not end the program";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0) << output();

    QSettings store(qpath(home.path()) + "/config/Pellor/Zun.conf", QSettings::IniFormat);
    EXPECT_TRUE(store.value("session/cleanShutdown").toBool()) << "the quit steps ran";
}

}  // namespace
