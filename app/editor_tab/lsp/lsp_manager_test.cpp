#include "app/editor_tab/lsp/lsp_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <string>
#include <thread>
#include <vector>

#include "editor/plugins/loaded_plugin.h"

namespace {

// What the fake plug-in was told, in order.
struct Calls {
    std::vector<std::string> log;
    std::vector<std::string> start_config;
    std::vector<std::string> suffixes;
    EditorDiagnosticSink sink = nullptr;
    void* user = nullptr;
    bool start_fails = false;
    bool report_while_stopping = false;
};
Calls calls;
int server_token = 0;

EditorLspServer* fake_start(const EditorLspConfig* config, EditorDiagnosticSink sink, void* user) {
    calls.log.push_back("start");
    calls.start_config = {config->command, config->compile_commands_dir, config->root};
    if (calls.start_fails) return nullptr;
    calls.sink = sink;
    calls.user = user;
    return reinterpret_cast<EditorLspServer*>(&server_token);
}
void fake_stop(EditorLspServer*) {
    calls.log.push_back("stop");
    if (calls.report_while_stopping) {
        EditorDiagnostic d{0, 0, 1, EDITOR_DIAGNOSTIC_ERROR, 0};
        calls.sink(calls.user, "/p/a.cpp", &d, 1);
    }
}
int fake_handles(EditorLspServer*, const char* ext) {
    calls.suffixes.emplace_back(ext);
    return std::string(ext) == "cpp" || std::string(ext).empty() ? 1 : 0;
}
void fake_open(EditorLspServer*, const char* path, const char* language, const char* text, size_t len) {
    calls.log.push_back(std::string("open ") + path + " " + language + " " + std::string(text, len));
}
void fake_change(EditorLspServer*, const char* path, const char* text, size_t len) {
    calls.log.push_back(std::string("change ") + path + " " + std::string(text, len));
}
void fake_close(EditorLspServer*, const char* path) { calls.log.push_back(std::string("close ") + path); }

EditorPluginInfo full_info() {
    EditorPluginInfo info{};
    info.lsp_start = fake_start;
    info.lsp_stop = fake_stop;
    info.lsp_handles_ext = fake_handles;
    info.lsp_did_open = fake_open;
    info.lsp_did_change = fake_change;
    info.lsp_did_close = fake_close;
    return info;
}

class LspManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls = Calls{};
        info = full_info();
        plugin.info = &info;
    }
    void flush() { QCoreApplication::sendPostedEvents(); }
    EditorPluginInfo info{};
    editor::LoadedPlugin plugin;
};

TEST_F(LspManagerTest, SecondStartChangesNothingAndConfigIsPassedInOrder) {
    zun_app::LspManager lsp;
    lsp.start_with(&plugin, "clangd", "", "/work/проект");
    ASSERT_TRUE(lsp.running());
    EXPECT_EQ(calls.start_config, (std::vector<std::string>{"clangd", "", "/work/проект"}));
    lsp.start_with(&plugin, "other", "/b", "/elsewhere");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(calls.start_config[0], "clangd");
    lsp.stop();
    EXPECT_FALSE(lsp.running());
    lsp.start_with(&plugin, "other", "/b", "/elsewhere");
    EXPECT_EQ(calls.start_config[0], "other");
}

TEST_F(LspManagerTest, SuffixIsLowerCasedAndEmptyWithoutDot) {
    zun_app::LspManager lsp;
    EXPECT_FALSE(lsp.handles("/p/Main.CPP"));  // no session: the plug-in is not asked
    EXPECT_TRUE(calls.suffixes.empty());
    lsp.start_with(&plugin, "clangd", "", "");
    EXPECT_TRUE(lsp.handles("/p.d/Main.CPP"));
    EXPECT_TRUE(lsp.handles("/p.d/Makefile"));
    EXPECT_FALSE(lsp.handles("/p/notes.txt"));
    EXPECT_EQ(calls.suffixes, (std::vector<std::string>{"cpp", "", "txt"}));
}

TEST_F(LspManagerTest, NoticesFollowTheOpenSet) {
    zun_app::LspManager lsp;
    lsp.start_with(&plugin, "clangd", "", "");
    calls.log.clear();
    // A change before any open goes out as an open with the current text;
    // an open of an announced path goes out as a change.
    lsp.document_changed("/p/a.cpp", "int é; // 😀");
    lsp.document_changed("/p/a.cpp", "v2");
    lsp.document_opened("/p/a.cpp", "v3");
    lsp.document_opened("/p/notes.txt", "not handled");
    lsp.document_closed("/p/a.cpp");
    lsp.document_closed("/p/a.cpp");  // the tab's own close after the window's: one notice
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open /p/a.cpp cpp int é; // 😀", "change /p/a.cpp v2",
                                                   "change /p/a.cpp v3", "close /p/a.cpp"}));
    EXPECT_TRUE(lsp.open_documents().isEmpty());

    // After a stop every document is announced afresh.
    lsp.document_opened("/p/b.cpp", "x");
    lsp.stop();
    EXPECT_TRUE(lsp.open_documents().isEmpty());
    lsp.start_with(&plugin, "clangd", "", "");
    calls.log.clear();
    lsp.document_changed("/p/b.cpp", "y");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open /p/b.cpp cpp y"}));
}

TEST_F(LspManagerTest, TextLengthIsBytesAndTextIsNotCut) {
    zun_app::LspManager lsp;
    lsp.start_with(&plugin, "clangd", "", "");
    calls.log.clear();
    QString text(150000, QChar(0x4E2D));  // CJK, three bytes each
    text += "\r\nint x;";
    lsp.document_opened("/p/big.cpp", text);
    ASSERT_EQ(calls.log.size(), 1u);
    EXPECT_EQ(calls.log[0].size(), std::string("open /p/big.cpp cpp ").size() + text.toUtf8().size());
}

TEST_F(LspManagerTest, DiagnosticsReachTheSignalOnlyWhileTheSessionLives) {
    zun_app::LspManager lsp;
    QSignalSpy spy(&lsp, &zun_app::LspManager::diagnosticsReady);
    lsp.start_with(&plugin, "clangd", "", "");
    EditorDiagnostic d[2] = {{1, 2, 3, EDITOR_DIAGNOSTIC_ERROR, 0}, {4, 5, 6, EDITOR_DIAGNOSTIC_WARNING, 0}};
    calls.sink(calls.user, "/p/é.cpp", d, 2);
    EXPECT_EQ(spy.count(), 0);  // always queued
    flush();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), QString("/p/é.cpp"));
    const auto got = spy[0][1].value<std::vector<EditorDiagnostic>>();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].line, 4u);
    EXPECT_EQ(got[1].severity, EDITOR_DIAGNOSTIC_WARNING);

    // Count 0 and a null path: an empty list for the empty path.
    calls.sink(calls.user, nullptr, nullptr, 0);
    flush();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy[1][0].toString().isEmpty());
    EXPECT_TRUE(spy[1][1].value<std::vector<EditorDiagnostic>>().empty());

    // Posted before the stop, run after a new start: dropped. So is what the
    // plug-in reports while it stops.
    void* old_user = calls.user;
    calls.sink(old_user, "/p/a.cpp", d, 1);
    calls.report_while_stopping = true;
    lsp.stop();
    calls.report_while_stopping = false;
    lsp.start_with(&plugin, "clangd", "", "");
    ASSERT_NE(calls.user, old_user);
    flush();
    EXPECT_EQ(spy.count(), 2);
    calls.sink(calls.user, "/p/a.cpp", d, 1);
    flush();
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(LspManagerTest, DiagnosticsFromAnotherThreadArriveOnTheOwnersThread) {
    zun_app::LspManager lsp;
    lsp.start_with(&plugin, "clangd", "", "");
    std::thread::id seen;
    QObject::connect(&lsp, &zun_app::LspManager::diagnosticsReady, &lsp,
                     [&](const QString&, const std::vector<EditorDiagnostic>&) { seen = std::this_thread::get_id(); });
    std::thread reader([] {
        EditorDiagnostic d{0, 0, 1, EDITOR_DIAGNOSTIC_ERROR, 0};
        calls.sink(calls.user, "/p/a.cpp", &d, 1);
    });
    reader.join();
    flush();
    EXPECT_EQ(seen, std::this_thread::get_id());
}

TEST_F(LspManagerTest, PostedDiagnosticsGoWithADestroyedManager) {
    QSignalSpy* spy = nullptr;
    {
        zun_app::LspManager lsp;
        spy = new QSignalSpy(&lsp, &zun_app::LspManager::diagnosticsReady);
        lsp.start_with(&plugin, "clangd", "", "");
        calls.sink(calls.user, "/p/a.cpp", nullptr, 0);
    }
    flush();  // nothing left to run against freed memory
    delete spy;
    SUCCEED();
}

TEST_F(LspManagerTest, FailedStartAndMissingEntries) {
    {
        zun_app::LspManager lsp;
        lsp.start_with(nullptr, "clangd", "", "");
        EXPECT_FALSE(lsp.running());
        calls.start_fails = true;
        lsp.start_with(&plugin, "clangd", "", "");
        EXPECT_FALSE(lsp.running());
        lsp.document_opened("/p/a.cpp", "x");
        lsp.document_changed("/p/a.cpp", "x");
        lsp.document_closed("/p/a.cpp");
        EXPECT_FALSE(lsp.handles("/p/a.cpp"));
        lsp.stop();
        EXPECT_EQ(calls.log, (std::vector<std::string>{"start"}));
    }
    calls = Calls{};
    info.lsp_did_change = nullptr;
    info.lsp_did_close = nullptr;
    info.lsp_stop = nullptr;
    zun_app::LspManager lsp;
    lsp.start_with(&plugin, "clangd", "", "");
    ASSERT_TRUE(lsp.running());
    lsp.document_changed("/p/a.cpp", "x");  // no change entry: skipped
    lsp.document_opened("/p/a.cpp", "x");
    lsp.document_closed("/p/a.cpp");
    lsp.stop();
    EXPECT_FALSE(lsp.running());
    EXPECT_EQ(calls.log, (std::vector<std::string>{"start", "open /p/a.cpp cpp x"}));
    info.lsp_start = nullptr;
    lsp.start_with(&plugin, "clangd", "", "");
    EXPECT_FALSE(lsp.running());
}

}  // namespace
