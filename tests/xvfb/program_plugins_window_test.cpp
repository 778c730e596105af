// The program as a new user meets its plug-ins and its command palette, on a
// virtual X server: a copy of the program in a bundle tree whose PlugIns
// folder holds fixture plug-ins, a private home, keys and clicks through
// xdotool, and the screen read back from screenshots.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "plugin_staging.h"
#include "program_environment.h"
#include "scratch_dir.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartTimeoutMs = 60000;
constexpr int kActivityRail = 48;
constexpr int kSidePanelWidth = 270;

QString qpath(const fs::path& path) { return QFile::decodeName(path.c_str()); }

bool near(QRgb pixel, QRgb colour, int tolerance) {
    return std::abs(qRed(pixel) - qRed(colour)) <= tolerance && std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

// The centres of the switched-on switches (runs of at least 12
// accent pixels in a row) between x0 and x1.
std::vector<QPoint> accent_tracks(const QImage& shot, int x0, int x1) {
    const QRgb accents[] = {qRgb(0x4c, 0x8d, 0xff), qRgb(0x2f, 0x6f, 0xe0)};
    std::vector<QPoint> tracks;
    int blob_top = -1;
    int blob_x = 0;
    for (int y = 0; y <= shot.height(); ++y) {
        int best_run = 0;
        int best_x = 0;
        if (y < shot.height()) {
            int run = 0;
            for (int x = std::max(0, x0); x < std::min(x1, shot.width()); ++x) {
                const QRgb p = shot.pixel(x, y);
                run = (near(p, accents[0], 6) || near(p, accents[1], 6)) ? run + 1 : 0;
                if (run > best_run) {
                    best_run = run;
                    best_x = x - run / 2;
                }
            }
        }
        if (best_run >= 12) {
            if (blob_top < 0) blob_top = y;
            blob_x = best_x;
        } else if (blob_top >= 0) {
            if (y - blob_top >= 8) tracks.emplace_back(blob_x, (blob_top + y) / 2);
            blob_top = -1;
        }
    }
    return tracks;
}

// How many pixels two shots of one screen differ in (a caret's blink is a
// few hundred at most); every pixel when their sizes differ.
int pixels_apart(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
}

class ProgramPluginsWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!x_.available()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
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

    // Starts `program` on `arguments` and waits for a visible window named
    // like `title` (a regular expression); its id.
    QString start(const QString& program, const QStringList& arguments, const QString& title) {
        QProcessEnvironment env = zun_test::program_environment(qpath(home_.path()));
        env.insert("DISPLAY", x_.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(qpath(work_.path()));
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(program, arguments);
        if (!program_.waitForStarted(10000)) return {};
        return wait_for_window(title);
    }

    QString wait_for_window(const QString& title) {
        for (int waited = 0; waited < kStartTimeoutMs; waited += 200) {
            const QString found = x_.xdotool({"search", "--onlyvisible", "--name", title}).section('\n', 0, 0);
            if (!found.isEmpty() && found != "ok") return found;
            if (program_.state() != QProcess::Running) return {};
            program_.waitForFinished(200);
        }
        return {};
    }

    // Shots of the screen until one differs from `before` and the next agrees
    // with it: the program has painted its answer to the last input.
    QImage changed_from(const QImage& before) const {
        const QString path = qpath(work_.path() / "wait.png");
        QImage last;
        for (int waited = 0; waited < kStartTimeoutMs; waited += 100) {
            const QImage shot = x_.screenshot(path);
            if (!shot.isNull() && pixels_apart(shot, before) > 2000 && shot == last) return shot;
            last = shot;
            QThread::msleep(100);
        }
        return last;
    }
    // Shots until `tracks` switched-on switches show in the side panel.
    std::vector<QPoint> wait_for_tracks(size_t tracks) const {
        const QString path = qpath(work_.path() / "plugins.png");
        std::vector<QPoint> found;
        for (int waited = 0; waited < kStartTimeoutMs; waited += 100) {
            found = accent_tracks(x_.screenshot(path), kActivityRail, kActivityRail + kSidePanelWidth);
            if (found.size() == tracks) return found;
            QThread::msleep(100);
        }
        return found;
    }

    QStringList stored_disabled() const {
        QSettings store(qpath(home_.path()) + "/config/Pellor/Zun.conf", QSettings::IniFormat);
        return store.value("plugins/disabled").toStringList();
    }

    zun_test::XvfbDisplay x_;
    ScratchDir home_;
    ScratchDir work_;
    QProcess program_;
};

TEST_F(ProgramPluginsWindowTest, CtrlShiftPThenSaveAsAndEnterOpenTheSaveAsDialog) {
    work_.write("notes.txt", "Привет, мир\r\nשלום 😀 漢字\r\n");
    const QString window = start(QStringLiteral(ZUN_PROGRAM), {"notes.txt"}, "^notes\\.txt — Zun$");
    ASSERT_FALSE(window.isEmpty()) << program_.readAll().toStdString();

    x_.xdotool({"windowfocus", "--sync", window});
    const QString shot_path = qpath(work_.path() / "palette.png");
    const QImage before = x_.screenshot(shot_path);
    x_.xdotool({"key", "--clearmodifiers", "ctrl+shift+p"});
    const QImage palette = changed_from(before);  // the palette is up
    x_.xdotool({"type", "--delay", "40", "save as"});
    changed_from(palette);  // and has filtered its rows
    x_.xdotool({"key", "Return"});
    EXPECT_FALSE(wait_for_window("^Save As$").isEmpty()) << program_.readAll().toStdString();
}

TEST_F(ProgramPluginsWindowTest, ThePluginsPanelListsTheBundlesPluginsAndASwitchTakesEffectAtOnce) {
    // A bundle tree of its own: bin/zun beside PlugIns/ with three fixtures.
    QTemporaryDir bundle(QStringLiteral(ZUN_BUNDLE_SCRATCH) + "/bundle-XXXXXX");
    ASSERT_TRUE(bundle.isValid());
    const fs::path root = QFile::encodeName(bundle.path()).toStdString();
    fs::create_directories(root / "bin");
    fs::create_directories(root / "PlugIns");
    fs::permissions(root / "PlugIns", fs::perms(0755));
    const fs::path program = root / "bin" / "zun";
    std::error_code ec;
    fs::create_hard_link(ZUN_PROGRAM, program, ec);
    if (ec) fs::copy_file(ZUN_PROGRAM, program);
    for (const char* fixture : {ZUN_FIXTURE_READER_PLUGIN, ZUN_FIXTURE_THEME_PLUGIN, ZUN_FIXTURE_VALID_PLUGIN})
        stage_plugin(root / "PlugIns", fixture);

    const QString window = start(qpath(program), {}, "^Zun$");
    ASSERT_FALSE(window.isEmpty()) << program_.readAll().toStdString();
    x_.xdotool({"windowmove", "--sync", window, "0", "0"});
    x_.xdotool({"windowfocus", "--sync", window});

    // The plug-in item is the fourth cell of the activity bar, under the
    // menu bar (about 28 pixels; the cell is 48 high).
    const int menu_bar = 28;
    x_.xdotool({"mousemove", "--sync", QString::number(kActivityRail / 2),
                QString::number(menu_bar + 4 + 3 * kActivityRail + kActivityRail / 2)});
    x_.xdotool({"click", "1"});

    std::vector<QPoint> tracks = wait_for_tracks(3);
    ASSERT_EQ(tracks.size(), 3u) << "one switched-on switch per fixture plug-in";
    EXPECT_TRUE(stored_disabled().isEmpty());

    // The first row is the reader (file-name order); switching it off is
    // stored at once and its switch turns off without a restart.
    x_.xdotool({"mousemove", "--sync", QString::number(tracks.front().x()), QString::number(tracks.front().y())});
    x_.xdotool({"click", "1"});
    QStringList disabled;
    for (int waited = 0; disabled.isEmpty() && waited < 10000; waited += 200) {
        QThread::msleep(200);
        disabled = stored_disabled();
    }
    EXPECT_EQ(disabled, QStringList{"org.zun.test.reader"});
    tracks = wait_for_tracks(2);
    EXPECT_EQ(tracks.size(), 2u);
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
