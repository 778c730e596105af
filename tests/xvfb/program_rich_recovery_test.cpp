// Crash recovery of a rich document as a user meets it, on a virtual X
// server: bin/zun in a bundle tree whose PlugIns folder holds the
// line-document fixture (a rich-format reader and writer with a recovery
// channel of line patches) or the RTF plug-in, text typed into the paper
// with xdotool, the run killed with SIGKILL once the record holds the text,
// and a restart.
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "plugin_staging.h"
#include "program_session.h"

namespace {

namespace fs = std::filesystem;
using zun_test::qpath;

const std::string kLines = "Первая строка\nשלום עולם\n漢字かな 😀\nfourth\nfifth\nsixth and last\n";

class ProgramRichRecoveryTest : public zun_test::ProgramSession {
protected:
    // bin/zun beside PlugIns/ holding the fixture; the program's path.
    QString make_bundle(const char* plugin = ZUN_FIXTURE_RICH_LINES_PLUGIN) {
        return ProgramSession::make_bundle(QFile::encodeName(bundle_.path()).toStdString(), {plugin});
    }
    void start_bundle(const QStringList& arguments) { start_program(program_path_, arguments); }

    QString records_folder() const { return qpath(home.path()) + QStringLiteral("/data/Pellor/Zun/recovery"); }
    QString store_file() const { return qpath(home.path()) + QStringLiteral("/config/Pellor/Zun.conf"); }

    bool record_holds(const char* text) {
        return wait_for([&] {
            const QDir folder(records_folder());
            for (const QString& name : folder.entryList({QStringLiteral("*.zunrec")}, QDir::Files)) {
                QFile record(folder.filePath(name));
                if (record.open(QIODevice::ReadOnly) && record.readAll().contains(text)) return true;
            }
            return false;
        });
    }

    // Opens `name` (notes.lines), types at its start, and kills the run once
    // the recovery record holds the typed text.
    void edit_and_kill(const QString& name = QStringLiteral("notes.lines")) {
        ASSERT_NO_FATAL_FAILURE(start_bundle({name}));
        const QString title = QRegularExpression::escape(name);
        const QString window = window_titled("^" + title + " — Zun$");
        ASSERT_FALSE(window.isEmpty()) << output();
        click_into(window);
        keys(window, {"ctrl+Home"});
        type(window, "typed by xdotool ");
        ASSERT_FALSE(window_titled("^" + title + "\\* — Zun$").isEmpty()) << output();
        ASSERT_TRUE(record_holds("typed by xdotool ")) << output();
        ASSERT_TRUE(wait_for([&] {
            return QSettings(store_file(), QSettings::IniFormat).value("session/pendingOpen").toStringList().isEmpty();
        })) << "the journal still names a file being opened";
        ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
        program_.waitForFinished(10000);
    }

    QTemporaryDir bundle_{QStringLiteral(ZUN_BUNDLE_SCRATCH) + "/rich-recovery-XXXXXX"};
    QString program_path_;
    fs::path file_;
};

TEST_F(ProgramRichRecoveryTest, AKilledRunBringsTheEditsBackAndCtrlSWritesThem) {
    ASSERT_TRUE(bundle_.isValid());
    program_path_ = make_bundle();
    file_ = work.write("notes.lines", kLines);
    ASSERT_NO_FATAL_FAILURE(edit_and_kill());
    EXPECT_EQ(ScratchDir::read(file_), kLines);

    ASSERT_NO_FATAL_FAILURE(start_bundle({}));
    const QString window = window_titled("^notes\\.lines\\* — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "the tab is back, modified\n" << output();
    keys(window, {"ctrl+s"});
    EXPECT_TRUE(wait_for([&] { return ScratchDir::read(file_) == "typed by xdotool " + kLines; })) << output();
    EXPECT_FALSE(window_titled("^notes\\.lines — Zun$").isEmpty()) << "saved, the tab is clean";
}

TEST_F(ProgramRichRecoveryTest, AChangeOutsideTheEditsWaitsForTheBannerThenApplyAndCtrlSWriteThem) {
    ASSERT_TRUE(bundle_.isValid());
    program_path_ = make_bundle();
    file_ = work.write("notes.lines", kLines);
    ASSERT_NO_FATAL_FAILURE(edit_and_kill());
    // Another program changes the last line meanwhile.
    std::string changed = kLines;
    changed.replace(changed.find("sixth and last"), 14, "sixth, changed meanwhile");
    ScratchDir::write_to(file_, changed);
    fs::last_write_time(file_, fs::last_write_time(file_) + std::chrono::seconds(5));

    ASSERT_NO_FATAL_FAILURE(start_bundle({}));
    const QString window = window_titled("^notes\\.lines\\* — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "the tab waits on the banner, counted as modified\n" << output();
    keys(window, {"ctrl+s"});
    EXPECT_TRUE(record_holds("typed by xdotool ")) << "the record is kept";
    EXPECT_FALSE(window_titled("^notes\\.lines\\* — Zun$").isEmpty()) << "still waiting";
    EXPECT_EQ(ScratchDir::read(file_), changed) << "nothing is written before the banner is answered";

    // Apply is the next stop of the focus after the paper.
    click_into(window);
    keys(window, {"Tab", "space"});
    keys(window, {"ctrl+s"});
    EXPECT_TRUE(wait_for([&] { return ScratchDir::read(file_) == "typed by xdotool " + changed; }))
        << ScratchDir::read(file_) << output();
}

// The same road through the RTF plug-in: its records hold a patch of the
// RTF text, and the restart reads the file with the patch applied.
TEST_F(ProgramRichRecoveryTest, TheRtfPluginBringsTheEditsOfAKilledRunBack) {
    ASSERT_TRUE(bundle_.isValid());
    program_path_ = make_bundle(ZUN_RTF_CODEC_PLUGIN);
    const std::string header = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}\n";
    const std::string rtf = header +
                            "\\pard\\ql\\plain \\u1055?\\u1077?\\u1088?\\u1074?\\u1072?\\u1103? "
                            "\\u28450?\\u23383? \\u-10179?\\u-8704?\\par\n"
                            "\\pard\\ql\\plain \\fi-360\\li720 \\u8226?\\tab \\u1513?\\u1500?\\u1493?\\u1501?\\par\n}\n";
    file_ = work.write("notes.rtf", rtf);
    ASSERT_NO_FATAL_FAILURE(edit_and_kill(QStringLiteral("notes.rtf")));
    EXPECT_EQ(ScratchDir::read(file_), rtf);

    ASSERT_NO_FATAL_FAILURE(start_bundle({}));
    const QString window = window_titled("^notes\\.rtf\\* — Zun$");
    ASSERT_FALSE(window.isEmpty()) << "the tab is back, modified\n" << output();
    keys(window, {"ctrl+s"});
    const std::string typed = header + "\\pard\\ql\\plain typed by xdotool \\u1055?\\u1077?";
    EXPECT_TRUE(wait_for([&] { return ScratchDir::read(file_).rfind(typed, 0) == 0; }))
        << ScratchDir::read(file_) << output();
    EXPECT_NE(ScratchDir::read(file_).find("\\u8226?\\tab \\u1513?"), std::string::npos) << "the list item stays";
    EXPECT_FALSE(window_titled("^notes\\.rtf — Zun$").isEmpty()) << "saved, the tab is clean";
}

}  // namespace
