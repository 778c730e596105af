// The host with the language-server fixture, whose server is a child process
// spoken to over pipes: diagnostics come back through the plug-in's reader
// thread, stopping reaps the child (killing one that will not exit), and
// nothing it reports while stopping reaches the host.
#include "app/editor_tab/lsp/lsp_manager.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "scratch_dir.h"
#include "text_view_test_support.h"

namespace {

using zun_app::LspManager;

class LspServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_ = plugins_.load_one(stage_plugin(dir_.path(), ZUN_FIXTURE_LSP_PLUGIN));
        ASSERT_NE(plugin_, nullptr);
    }
    template <class Fn>
    Fn call(const char* name) {
        return reinterpret_cast<Fn>(::dlsym(plugin_->handle, name));
    }
    static bool process_gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    ScratchDir dir_;
    editor::PluginManager plugins_;
    const editor::LoadedPlugin* plugin_ = nullptr;
};

TEST_F(LspServerProcessTest, DiagnosticsComeBackOverThePipes) {
    LspManager lsp;
    QSignalSpy spy(&lsp, &LspManager::diagnosticsReady);
    lsp.start_with(plugin_, "server-name", "/build dir", dir_.path().c_str());
    ASSERT_TRUE(lsp.running());
    EXPECT_STREQ(call<const char* (*)()>("fixture_lsp_last_command")(), "server-name");
    const int pid = call<int (*)()>("fixture_lsp_last_pid")();
    EXPECT_FALSE(process_gone(pid));

    // A path and a text that need escaping on their way: spaces, quotes,
    // backslashes, tabs, CR LF, and characters beyond ASCII.
    const QString path = QString::fromStdString((dir_.path() / "dir with \"q\" 漢字/Main.CPP").string());
    const std::string long_line(200000, 'x');
    const QString text = QString::fromUtf8("int a;\r\n\t\"ERROR\" \\ ünï 😀\nשלום\n" + long_line + " ERROR\n");
    lsp.document_opened(path, text);
    ASSERT_TRUE(zun_test::wait_until([&] { return spy.count() == 1; }, 10000));
    EXPECT_EQ(spy.at(0).at(0).toString(), path);
    const auto diags = spy.at(0).at(1).value<std::vector<EditorDiagnostic>>();
    ASSERT_EQ(diags.size(), 2u);
    EXPECT_EQ(diags[0].line, 1u);
    EXPECT_EQ(diags[0].column, 0u);
    EXPECT_EQ(diags[0].length, std::string("\t\"ERROR\" \\ ünï 😀").size());
    EXPECT_EQ(diags[0].severity, EDITOR_DIAGNOSTIC_ERROR);
    EXPECT_EQ(diags[1].line, 3u);
    EXPECT_EQ(diags[1].length, long_line.size() + 6);

    lsp.document_changed(path, QStringLiteral("fine\n"));
    ASSERT_TRUE(zun_test::wait_until([&] { return spy.count() == 2; }, 10000));
    EXPECT_TRUE(spy.at(1).at(1).value<std::vector<EditorDiagnostic>>().empty());
    EXPECT_EQ(call<int (*)()>("fixture_lsp_opens")(), 1);
    EXPECT_EQ(call<int (*)()>("fixture_lsp_changes")(), 1);

    lsp.stop();
    EXPECT_TRUE(process_gone(pid)) << "the server is reaped by the time stop returns";
    EXPECT_FALSE(call<int (*)()>("fixture_lsp_last_stop_killed")()) << "it left when asked";
}

TEST_F(LspServerProcessTest, AServerThatWillNotExitIsKilledAfterASecond) {
    call<void (*)(int)>("fixture_lsp_deaf_server")(1);
    LspManager lsp;
    lsp.start_with(plugin_, "deaf", "", "");
    ASSERT_TRUE(lsp.running());
    const int pid = call<int (*)()>("fixture_lsp_last_pid")();
    lsp.stop();
    EXPECT_TRUE(process_gone(pid));
    EXPECT_TRUE(call<int (*)()>("fixture_lsp_last_stop_killed")());
    EXPECT_GE(call<long (*)()>("fixture_lsp_last_stop_ms")(), 1000);
    call<void (*)(int)>("fixture_lsp_deaf_server")(0);
}

TEST_F(LspServerProcessTest, AnswersInFlightAtStopReachNoOne) {
    LspManager lsp;
    QSignalSpy spy(&lsp, &LspManager::diagnosticsReady);
    lsp.start_with(plugin_, "server", "", "");
    const QString path = QString::fromStdString((dir_.path() / "a.cpp").string());
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "ERROR " + std::to_string(i) + "\n";
    for (int i = 0; i < 20; ++i) lsp.document_changed(path, QString::fromStdString(text));
    lsp.stop();
    lsp.start_with(plugin_, "server", "", "");  // a new session: still none of the old answers
    QCoreApplication::processEvents();
    zun_test::wait_until([] { return false; }, 200);
    EXPECT_EQ(spy.count(), 0);
    lsp.stop();
}

}  // namespace
