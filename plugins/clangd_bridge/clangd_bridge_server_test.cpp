// The plug-in's entries against a scripted language server.
#include <signal.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "bridge_test_support.h"
#include "lsp_server.h"

namespace {

using bridge_test::logged;
using bridge_test::logged_methods;
using bridge_test::plugin;
using bridge_test::Sink;
using bridge_test::wait_until;

// A scripted server's environment for one test.
class ScriptedServer {
public:
    explicit ScriptedServer(const char* options = "", const std::string& report_path = {}) {
        log_ = dir_.filePath(QStringLiteral("log"));
        qputenv("SCRIPTED_LSP_LOG", log_.toUtf8());
        qputenv("SCRIPTED_LSP_OPTIONS", options);
        qputenv("SCRIPTED_LSP_REPORT_PATH", QByteArray::fromStdString(report_path));
        qunsetenv("SCRIPTED_LSP_STDERR_BYTES");
    }
    const QString& log() const { return log_; }
    std::string folder(const char* name) const {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        QDir().mkpath(path);
        return path.toStdString();
    }
    EditorLspServer* start(Sink& sink, const char* compile_dir = "", const char* root = "") {
        const EditorLspConfig config{ZUN_SCRIPTED_LSP_SERVER, compile_dir, root};
        return plugin()->lsp_start(&config, &Sink::receive, &sink);
    }
    bool logged_count(int n) const {
        return wait_until([&] { return logged(log_).size() >= n; });
    }

private:
    QTemporaryDir dir_;
    QString log_;
};

bool process_gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(ClangdBridgeServerTest, TheDescriptorOffersLanguageServersOnly) {
    const EditorPluginInfo* info = plugin();
    EXPECT_EQ(info->api_version, 19u);
    EXPECT_STREQ(info->id, "com.editor.lsp.clangd");
    EXPECT_STREQ(info->name, "clangd LSP diagnostics");
    EXPECT_EQ(info->version, nullptr);
    EXPECT_EQ(info->author, nullptr);
    EXPECT_EQ(info->description, nullptr);
    EXPECT_EQ(info->capabilities, EDITOR_CAP_LSP);
    EXPECT_EQ(info->initialize, nullptr);
    EXPECT_EQ(info->shutdown, nullptr);
    EXPECT_EQ(info->read, nullptr);
    EXPECT_EQ(info->tokenize, nullptr);
    EXPECT_EQ(info->project_config_ensure, nullptr);
    for (const char* ext : {"c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx", "inl", "ipp"})
        EXPECT_EQ(info->lsp_handles_ext(nullptr, ext), 1) << ext;
    for (const char* ext : {"C", "CPP", "cppm", "", "txt", "c ", ".cpp"}) EXPECT_EQ(info->lsp_handles_ext(nullptr, ext), 0) << ext;
    EXPECT_EQ(info->lsp_handles_ext(nullptr, nullptr), 0);
    Sink sink;
    EXPECT_EQ(info->lsp_start(nullptr, &Sink::receive, &sink), nullptr);
    const EditorLspConfig no_command{nullptr, "", ""};
    EXPECT_EQ(info->lsp_start(&no_command, &Sink::receive, &sink), nullptr);
    info->lsp_stop(nullptr);
    info->lsp_did_open(nullptr, "/a.cpp", "cpp", "x", 1);
    info->lsp_did_change(nullptr, "/a.cpp", "x", 1);
    info->lsp_did_close(nullptr, "/a.cpp");
}

TEST(ClangdBridgeServerTest, TheServerGetsTheCompileFolderAndTheRootAsEncodedUris) {
    struct Case {
        const char* compile_dir;
        const char* root;
        const char* args;
        const char* root_uri;
    };
    ScriptedServer script;
    const std::string folder = script.folder("a b/é");
    const std::string args = "args --compile-commands-dir=" + folder;
    const std::string uri = "\"rootUri\":\"" + QUrl::fromLocalFile(QString::fromStdString(folder)).toString(QUrl::FullyEncoded).toStdString() + "\"";
    const Case cases[] = {
        {"", "", "args", "\"rootUri\":null"},
        {folder.c_str(), folder.c_str(), args.c_str(), uri.c_str()},
    };
    for (const Case& c : cases) {
        ScriptedServer fresh;
        Sink sink;
        EditorLspServer* server = fresh.start(sink, c.compile_dir, c.root);
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(fresh.logged_count(1));
        EXPECT_EQ(bridge_test::logged_args(fresh.log()).toStdString(), c.args);
        EXPECT_NE(logged(fresh.log()).at(0).indexOf(c.root_uri), -1) << logged(fresh.log()).at(0).toStdString();
        EXPECT_NE(logged(fresh.log()).at(0).indexOf("%C3%A9") == -1, std::string(c.root) == folder);
        plugin()->lsp_stop(server);
    }
}

TEST(ClangdBridgeServerTest, MessagesHeldBeforeTheInitializeAnswerFollowInitializedInOrder) {
    ScriptedServer script("hold-init");
    Sink sink;
    EditorLspServer* server = script.start(sink);
    ASSERT_TRUE(script.logged_count(1));
    const EditorPluginInfo* info = plugin();
    info->lsp_did_open(server, "/w/a.cpp", "cpp", "int a;", 6);
    info->lsp_did_change(server, "/w/a.cpp", "int a; // v2", 12);
    info->lsp_did_change(server, "/w/a.cpp", "int a; // v3", 12);
    info->lsp_did_open(server, "/w/b.cpp", "cpp", "int b;", 6);
    info->lsp_did_close(server, "/w/b.cpp");
    info->lsp_did_change(server, "/w/a.cpp", "int a; // v4", static_cast<size_t>(-1));  // runs to its NUL
    ASSERT_FALSE(wait_until([&] { return logged(script.log()).size() > 1; }, 300));  // nothing but initialize yet
    ::kill(bridge_test::logged_pid(script.log()), SIGUSR1);
    ASSERT_TRUE(script.logged_count(6));
    EXPECT_EQ(logged_methods(script.log()),
              (QStringList{"initialize", "initialized", "textDocument/didOpen", "textDocument/didChange",
                           "textDocument/didOpen", "textDocument/didClose"}));
    const QList<QByteArray> bodies = logged(script.log());
    EXPECT_NE(bodies[3].indexOf("\"version\":4"), -1) << bodies[3].toStdString();  // the changes held were one
    EXPECT_NE(bodies[3].indexOf("// v4"), -1);
    ASSERT_TRUE(wait_until([&] { return sink.reports.size() >= 2; }));
    EXPECT_EQ(sink.reports[0].path, "/w/a.cpp");
    info->lsp_did_change(server, "/w/a.cpp", "later", 5);  // written at once now
    ASSERT_TRUE(script.logged_count(7));
    EXPECT_NE(logged(script.log()).at(6).indexOf("\"version\":5"), -1);
    info->lsp_stop(server);
}

TEST(ClangdBridgeServerTest, ShutdownAndExitAreWrittenAtOnceAndTheServerIsReaped) {
    ScriptedServer script("never-reply");
    Sink sink;
    EditorLspServer* server = script.start(sink);
    plugin()->lsp_did_open(server, "/w/a.cpp", "cpp", "int a;", 6);
    ASSERT_TRUE(script.logged_count(1));
    const int pid = bridge_test::logged_pid(script.log());
    plugin()->lsp_stop(server);
    EXPECT_TRUE(process_gone(pid));
    EXPECT_EQ(logged_methods(script.log()), (QStringList{"initialize", "shutdown", "exit"}));
    EXPECT_NE(logged(script.log()).at(1).indexOf("\"id\":2"), -1);
}

TEST(ClangdBridgeServerTest, AnAnswerAndAReportInOneReadSwitchFlushAndDeliver) {
    const std::string path = "/w/я b/é.cpp";
    ScriptedServer script("report-with-init", path);
    Sink sink;
    EditorLspServer* server = script.start(sink);
    plugin()->lsp_did_open(server, path.c_str(), "cpp", "éx\n", 4);
    ASSERT_TRUE(wait_until([&] { return !sink.reports.empty(); }));
    ASSERT_EQ(sink.reports[0].path, path);
    ASSERT_EQ(sink.reports[0].items.size(), 1u);
    EXPECT_EQ(sink.reports[0].items[0].column, 0u);
    EXPECT_EQ(sink.reports[0].items[0].length, 2u);  // é, measured in the text held before the answer
    ASSERT_TRUE(script.logged_count(3));
    EXPECT_EQ(logged_methods(script.log()).mid(0, 3),
              (QStringList{"initialize", "initialized", "textDocument/didOpen"}));
    plugin()->lsp_stop(server);
}

TEST(ClangdBridgeServerTest, ADocumentNeverOpenedGetsVersionTwoAndItsReportUnderItsPath) {
    ScriptedServer script;
    Sink sink;
    EditorLspServer* server = script.start(sink);
    const std::string path = script.folder("dir with space/ünï") + "/😀.cpp";
    plugin()->lsp_did_change(server, path.c_str(), "int x;\n", 7);
    ASSERT_TRUE(wait_until([&] { return !sink.reports.empty(); }));
    EXPECT_EQ(sink.reports[0].path, path);
    ASSERT_EQ(sink.reports[0].items.size(), 1u);
    const QList<QByteArray> bodies = logged(script.log());
    ASSERT_GE(bodies.size(), 3);
    EXPECT_NE(bodies[2].indexOf("\"version\":2"), -1) << bodies[2].toStdString();
    EXPECT_NE(bodies[2].indexOf("%F0%9F%98%80.cpp"), -1) << bodies[2].toStdString();

    plugin()->lsp_did_open(server, path.c_str(), "cpp", "int x;", 6);
    plugin()->lsp_did_change(server, path.c_str(), "FIXED", 5);
    ASSERT_TRUE(wait_until([&] { return sink.reports.size() >= 3 && sink.reports.back().items.empty(); }));
    EXPECT_NE(logged(script.log()).at(4).indexOf("\"version\":2"), -1);  // open reset the count
    plugin()->lsp_stop(server);
}

TEST(ClangdBridgeServerTest, ARefusedInitializeIsLoggedOnceAndNothingIsHeld) {
    ScriptedServer script("error-init");
    bridge_test::StderrCapture captured;
    EditorLspServer server(&Sink::receive, nullptr);
    server.start(ZUN_SCRIPTED_LSP_SERVER, {}, {});
    server.did_open("/w/a.cpp", "cpp", "int a;");
    ASSERT_TRUE(wait_until([&] { return server.dead(); }));
    for (int i = 0; i < 1000; ++i) server.did_change("/w/a.cpp", "int a; " + std::to_string(i));
    EXPECT_EQ(server.queued(), 0u);
    EXPECT_FALSE(server.initialized());
    server.stop(1000);
    captured.restore();
    EXPECT_EQ(bridge_test::count_of(captured.text(), "[WARN][lsp]"), 1u) << captured.text();
    EXPECT_NE(captured.text().find("scripted refusal"), std::string::npos) << captured.text();
    EXPECT_EQ(logged_methods(script.log()), (QStringList{"initialize", "shutdown", "exit"}));
}

TEST(ClangdBridgeServerTest, AServerThatCannotStartIsLoggedAndHoldsNothing) {
    bridge_test::StderrCapture captured;
    EditorLspServer server(&Sink::receive, nullptr);
    server.start("/nonexistent/zun-no-language-server", {}, {});
    ASSERT_TRUE(wait_until([&] { return server.dead(); }));
    for (int i = 0; i < 100000; ++i) server.did_change("/w/a.cpp", "text " + std::to_string(i));
    EXPECT_EQ(server.queued(), 0u);
    captured.restore();
    EXPECT_EQ(bridge_test::count_of(captured.text(), "[WARN][lsp]"), 1u) << captured.text();
}

TEST(ClangdBridgeServerTest, ChangesHeldForAServerThatNeverAnswersAreOnePerDocument) {
    ScriptedServer script("never-reply");
    EditorLspServer server(&Sink::receive, nullptr);
    server.start(ZUN_SCRIPTED_LSP_SERVER, {}, {});
    server.did_open("/w/a.cpp", "cpp", "a");
    server.did_open("/w/b.cpp", "cpp", "b");
    for (int i = 0; i < 20000; ++i) {
        server.did_change("/w/a.cpp", "a " + std::to_string(i));
        server.did_change("/w/b.cpp", "b " + std::to_string(i));
    }
    EXPECT_EQ(server.queued(), 4u);  // two opens and the latest change of each
    server.stop(1000);
}

TEST(ClangdBridgeServerTest, TheServersOwnLogIsNotKept) {
    ScriptedServer script;
    qputenv("SCRIPTED_LSP_STDERR_BYTES", "100000");
    Sink sink;
    EditorLspServer server(&Sink::receive, &sink);
    server.start(ZUN_SCRIPTED_LSP_SERVER, {}, {});
    ASSERT_TRUE(wait_until([&] { return server.initialized(); }));
    for (int i = 0; i < 200; ++i) server.did_change("/w/a.cpp", "edit " + std::to_string(i));
    ASSERT_TRUE(wait_until([&] { return sink.reports.size() >= 200; }));
    EXPECT_EQ(server.process().readAllStandardError().size(), 0);
    server.stop(1000);
}

TEST(ClangdBridgeServerTest, NothingIsDeliveredOnceStopIsCalled) {
    const std::string path = "/w/late.cpp";
    ScriptedServer script("report-on-shutdown", path);
    Sink sink;
    EditorLspServer* server = script.start(sink);
    ASSERT_TRUE(wait_until([&] {
        return logged(script.log()).size() >= 1;
    }));
    plugin()->lsp_did_open(server, "/w/a.cpp", "cpp", "x", 1);
    ASSERT_TRUE(wait_until([&] { return sink.reports.size() == 1; }));
    plugin()->lsp_stop(server);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.reports.size(), 1u);
}

}  // namespace
