#include "app/shell/restart/app_restart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/entry/startup.h"
#include "app/shell/instance/single_instance.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "app/text_view/editing/edit_controller.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::MainWindow;
using zun_app::WindowPrompts;

TEST(AppBundlePath, FindsTheBundleOnlyInItsExactLayout) {
    struct Case {
        const char* executable;
        const char* bundle;
    };
    const Case cases[] = {
        {"/Applications/Zun.app/Contents/MacOS/Zun", "/Applications/Zun.app"},
        {"/home/ана/Приложения/Зун.app/Contents/MacOS/zun", "/home/ана/Приложения/Зун.app"},
        {"Zun.app/Contents/MacOS/Zun", "Zun.app"},
        {".app/Contents/MacOS/x", ".app"},
        {"/opt/Zun.APP/Contents/MacOS/Zun", ""},
        {"/opt/Zun.app/contents/MacOS/Zun", ""},
        {"/opt/Zun.app/Contents/macos/Zun", ""},
        {"/opt/Zun.app/Contents/MacOS/", "/opt/Zun.app"},
        {"/opt/Zun.app/Contents/MacOS", ""},
        {"Contents/MacOS/Zun", ""},
        {"/usr/local/zun/bin/zun", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zun_app::app_restart::app_bundle_path(QString::fromUtf8(c.executable)), QString::fromUtf8(c.bundle))
            << c.executable;
    }
}

TEST(AppRestart, RelaunchStartsTheExecutableItselfWithNoArguments) {
    QString program;
    QStringList arguments{QStringLiteral("sentinel")};
    const bool started = zun_app::app_restart::relaunch([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    EXPECT_TRUE(started);
    EXPECT_EQ(program, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(arguments.isEmpty());
    EXPECT_FALSE(zun_app::app_restart::relaunch([](const QString&, const QStringList&) { return false; }));
}

TEST(PluginDirectories, LieBesideTheExecutableFolderLexically) {
    EXPECT_EQ(zun_app::entry::abi_plugin_directory(QStringLiteral("/opt/zun/bin")), QStringLiteral("/opt/zun/PlugIns"));
    EXPECT_EQ(zun_app::entry::web_plugin_directory(QStringLiteral("/opt/zun/bin")),
              QStringLiteral("/opt/zun/PlugIns/webplugins"));
    // Lexical: a folder that does not exist still resolves.
    EXPECT_EQ(zun_app::entry::abi_plugin_directory(QStringLiteral("/nowhere/Зун/./bin")),
              QStringLiteral("/nowhere/Зун/PlugIns"));
}

class RestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = WindowPrompts::current();
        WindowPrompts::current().ask_save_before_closing = [this](QWidget*, int) {
            ++asked;
            return answer;
        };
        // Unsaved edits are not kept across the restart, so they are asked about.
        zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/session/keepUnsaved"), false);
        zun_app::app_restart::disarm();
    }
    void TearDown() override {
        WindowPrompts::current() = saved_;
        zun_app::app_restart::disarm();
    }

    MainWindow* make_dirty_window() {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QFile::decodeName(scratch.path().c_str()));
        auto* window = new MainWindow(nullptr, MainWindow::Folders::Empty);
        QDir::setCurrent(previous);
        window->open_ways().open_path(QFile::decodeName(scratch.write("черновик.txt", "old\r\n").c_str()));
        auto* editor = qobject_cast<zun_app::EditorWidget*>(window->tabs()->widget(0));
        editor->edit_controller()->type_text(QString::fromUtf8("نص 😀 "));
        return window;
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    int asked = 0;
    WindowPrompts::Unsaved answer = WindowPrompts::Unsaved::Cancel;

private:
    WindowPrompts saved_;
};

TEST_F(RestartTest, ACancelledQuestionArmsNothing) {
    std::unique_ptr<MainWindow> window(make_dirty_window());
    answer = WindowPrompts::Unsaved::Cancel;
    window->restart_application();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(zun_app::app_restart::armed());
}

TEST_F(RestartTest, AnAcceptedRestartStopsTheServerDeletesTheWindowAndRelaunches) {
    MainWindow* window = make_dirty_window();
    window->show();
    answer = WindowPrompts::Unsaved::Discard;
    window->restart_application();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(zun_app::app_restart::armed());

    zun_app::SingleInstance instance(QStringLiteral("zun-restart-test-%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(instance.startPrimary());
    QPointer<MainWindow> watch(window);
    std::vector<std::string> launched;
    zun_app::entry::finish_after_exec(window, instance, [&](const QString& program, const QStringList& arguments) {
        // By the time the new copy starts, the name is free and the window gone.
        EXPECT_TRUE(watch.isNull());
        zun_app::SingleInstance probe(QStringLiteral("zun-restart-test-%1").arg(QCoreApplication::applicationPid()));
        EXPECT_TRUE(probe.startPrimary()) << "the name is free for the relaunched copy";
        launched.push_back(program.toStdString());
        EXPECT_TRUE(arguments.isEmpty());
        return true;
    });
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], QCoreApplication::applicationFilePath().toStdString());
}

// A window that refuses to close until told otherwise.
class StubbornWindow : public QWidget {
public:
    bool allow = false;

protected:
    void closeEvent(QCloseEvent* event) override { allow ? event->accept() : event->ignore(); }
};

TEST_F(RestartTest, AQuitThatAWindowRefusesClearsTheRestartAgain) {
    MainWindow window(nullptr, MainWindow::Folders::Empty);
    window.show();
    StubbornWindow stubborn;
    stubborn.show();
    bool armed_after_refusal = true;
    QTimer::singleShot(0, &window, [&] { window.restart_application(); });
    QTimer::singleShot(200, &stubborn, [&] {
        armed_after_refusal = zun_app::app_restart::armed();
        stubborn.allow = true;
        QCoreApplication::quit();
    });
    QTimer::singleShot(60000, &stubborn, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(armed_after_refusal);
    EXPECT_FALSE(zun_app::app_restart::armed());
}

TEST_F(RestartTest, WithoutARestartNothingIsRelaunched) {
    auto* window = new MainWindow(nullptr, MainWindow::Folders::Empty);
    zun_app::SingleInstance instance(QStringLiteral("zun-norestart-test-%1").arg(QCoreApplication::applicationPid()));
    bool launched = false;
    zun_app::entry::finish_after_exec(window, instance, [&](const QString&, const QStringList&) {
        launched = true;
        return true;
    });
    EXPECT_FALSE(launched);
    EXPECT_NE(window, nullptr);
    delete window;
}

}  // namespace
