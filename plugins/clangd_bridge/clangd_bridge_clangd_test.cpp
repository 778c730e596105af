// The plug-in with the real clangd on a small project in a folder whose name
// needs percent-encoding in a URI.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge_test_support.h"

namespace {

namespace fs = std::filesystem;
using bridge_test::Sink;
using bridge_test::wait_until;

// Children of this process whose command starts with `name` (the installed
// program may be a link to a versioned one), zombies included.
std::vector<int> children_named(const std::string& name) {
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t open = text.find('(');
        const size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && text.compare(open + 1, name.size(), name) == 0)
            found.push_back(std::stoi(text.substr(0, open)));
    }
    return found;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(ClangdBridgeClangdTest, DiagnosticsArriveInBytesClearWhenFixedAndStopEndsTheServer) {
    if (std::system("command -v clangd >/dev/null 2>&1") != 0) GTEST_SKIP() << "clangd is not installed";
    QTemporaryDir scratch;
    const std::string folder = scratch.filePath(QStringLiteral("a b/é")).toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    const std::string file = folder + "/main.cpp";
    const std::string broken =
        "// é 😀 check\n"
        "void g() { int unused_warning = 0; }\n"
        "int main() { /* é😀 */ return undeclared_thing; }\n";
    const std::string fixed = "// é 😀 check\nvoid g() {}\nint main() { /* é😀 */ return 0; }\n";
    write(file, broken);
    write(folder + "/compile_commands.json",
          "[{\"directory\": \"" + folder + "\", \"file\": \"" + file +
              "\", \"arguments\": [\"clang++\", \"-std=c++17\", \"-Wall\", \"-c\", \"main.cpp\"]}]\n");

    // A copy of the plug-in file of its own, so that it can be unloaded here.
    const QString copy = scratch.filePath(QStringLiteral("clangd_bridge.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZUN_CLANGD_BRIDGE_PLUGIN), copy));
    void* handle = ::dlopen(copy.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    const auto* info = reinterpret_cast<const EditorPluginInfo* (*)()>(::dlsym(handle, "editor_plugin_register"))();

    Sink sink;
    const EditorLspConfig config{"clangd", folder.c_str(), folder.c_str()};
    EditorLspServer* server = info->lsp_start(&config, &Sink::receive, &sink);
    ASSERT_NE(server, nullptr);
    info->lsp_did_open(server, file.c_str(), "cpp", broken.data(), broken.size());
    ASSERT_TRUE(wait_until([&] { return !sink.reports.empty() && !sink.reports.back().items.empty(); }, 60000));
    const bridge_test::Report& report = sink.reports.back();
    EXPECT_EQ(report.path, file);
    ASSERT_EQ(report.items.size(), 2u);
    const bool error_first = report.items[0].line == 2;
    const EditorDiagnostic& error = report.items[error_first ? 0 : 1];
    const EditorDiagnostic& warning = report.items[error_first ? 1 : 0];
    EXPECT_EQ(error.line, 2u);
    EXPECT_EQ(error.column, 33u);  // "int main() { /* é😀 */ return " is 30 UTF-16 units and 33 bytes
    EXPECT_EQ(error.length, std::string("undeclared_thing").size());
    EXPECT_EQ(error.severity, EDITOR_DIAGNOSTIC_ERROR);
    EXPECT_EQ(warning.line, 1u);
    EXPECT_EQ(warning.column, 15u);
    EXPECT_EQ(warning.length, std::string("unused_warning").size());
    EXPECT_EQ(warning.severity, EDITOR_DIAGNOSTIC_WARNING);

    const size_t before = sink.reports.size();
    info->lsp_did_change(server, file.c_str(), fixed.data(), fixed.size());
    ASSERT_TRUE(wait_until([&] { return sink.reports.size() > before && sink.reports.back().items.empty(); }, 60000));
    EXPECT_EQ(sink.reports.back().path, file);

    ASSERT_EQ(children_named("clangd").size(), 1u);
    info->lsp_stop(server);
    EXPECT_TRUE(children_named("clangd").empty());  // ended and reaped: not even a zombie is left
    EXPECT_EQ(::dlclose(handle), 0);
    QCoreApplication::processEvents();  // nothing of the unloaded file may still be due
}

}  // namespace
