// Links: clangd_bridge_core
// The clangd bridge: the first marks of a C++ file against clangd's own check
// of the same file, and the plug-in's own time per diagnostics report.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "lsp_server.h"
#include "lsp_wire.h"

namespace {

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct Counter {
    size_t reports = 0;
    size_t items = 0;
    static void receive(void* user, const char*, const EditorDiagnostic*, size_t count) {
        auto* counter = static_cast<Counter*>(user);
        ++counter->reports;
        counter->items += count;
    }
};

bool wait_until(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Seconds from starting clangd through the plug-in with the file open to its
// first marks; negative when none came.
double plugin_first_marks(const EditorPluginInfo* info, const std::string& folder, const std::string& file,
                          const std::string& text) {
    Counter counter;
    bench::Stopwatch watch;
    const EditorLspConfig config{"clangd", folder.c_str(), folder.c_str()};
    EditorLspServer* server = info->lsp_start(&config, &Counter::receive, &counter);
    info->lsp_did_open(server, file.c_str(), "cpp", text.data(), text.size());
    const bool marked = wait_until([&] { return counter.items > 0; }, 60000);
    const double seconds = watch.seconds();
    info->lsp_stop(server);
    return marked ? seconds : -1;
}

double clangd_check_seconds(const std::string& folder, const std::string& file) {
    QProcess check;
    check.setWorkingDirectory(QString::fromStdString(folder));
    check.setStandardOutputFile(QProcess::nullDevice());
    check.setStandardErrorFile(QProcess::nullDevice());
    bench::Stopwatch watch;
    check.start(QStringLiteral("clangd"), {QStringLiteral("--check=") + QString::fromStdString(file),
                                           QStringLiteral("--check-lines=1")});
    check.waitForFinished(60000);
    return watch.seconds();
}

// A report of `count` diagnostics spread over a text of `lines` lines.
QByteArray report_body(const QString& uri, int count, int lines) {
    std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":\"" +
                       uri.toStdString() + "\",\"diagnostics\":[";
    for (int i = 0; i < count; ++i) {
        const int line = static_cast<int>(static_cast<int64_t>(i) * lines / count);
        if (i > 0) body += ',';
        body += "{\"range\":{\"start\":{\"line\":" + std::to_string(line) + ",\"character\":10},\"end\":{\"line\":" +
                std::to_string(line) + ",\"character\":24}},\"severity\":" + std::to_string(1 + i % 2) +
                ",\"message\":\"use of undeclared identifier 'something_long'\",\"source\":\"clang\"}";
    }
    body += "]}}";
    return QByteArray::fromStdString(body);
}

// Milliseconds of the plug-in's own work for one report (cut from the
// server's output, read, converted against the text and handed back).
double report_ms(size_t text_bytes, int count) {
    const std::string line = "    int value_" + std::string(40, 'x') + " = compute(\"é😀\"); // comment\n";
    std::string text;
    while (text.size() + line.size() <= text_bytes) text += line;
    const int lines = static_cast<int>(text.size() / line.size());
    Counter counter;
    EditorLspServer server(&Counter::receive, &counter);
    server.did_open("/bench/big.cpp", QStringLiteral("cpp"), text);
    server.handle_message(R"({"id":1,"jsonrpc":"2.0","result":{}})");
    const QByteArray framed = lsp::frame(report_body(lsp::uri_of("/bench/big.cpp"), count, lines));
    std::vector<double> runs;
    for (int i = 0; i < 30; ++i) {
        lsp::FrameReader reader;
        bench::Stopwatch watch;
        reader.append(framed);
        while (auto body = reader.next()) server.handle_message(*body);
        runs.push_back(watch.ms());
    }
    return counter.items == static_cast<size_t>(count) * 30 ? bench::median(runs) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::figure("clangd_bridge_report_1mib_1000_diagnostics", report_ms(1u << 20, 1000), "ms");
    bench::figure("clangd_bridge_report_10mib_10000_diagnostics", report_ms(10u << 20, 10000), "ms");

    if (std::system("command -v clangd >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "clangd_bridge_bench: clangd is not installed; the first-marks figure is left out\n");
        return 0;
    }
    void* handle = ::dlopen(ZUN_CLANGD_BRIDGE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return 1;
    const auto* info = reinterpret_cast<const EditorPluginInfo* (*)()>(::dlsym(handle, "editor_plugin_register"))();
    QTemporaryDir scratch;
    const std::string folder = scratch.path().toStdString();
    const std::string file = folder + "/main.cpp";
    const std::string text =
        "#include <string>\n#include <vector>\n\nint main() {\n  std::vector<std::string> names{\"a\"};\n"
        "  return undeclared_count + static_cast<int>(names.size());\n}\n";
    write_file(file, text);
    write_file(folder + "/compile_commands.json",
                      "[{\"directory\": \"" + folder + "\", \"file\": \"" + file +
                          "\", \"arguments\": [\"clang++\", \"-std=c++20\", \"-c\", \"main.cpp\"]}]\n");
    std::vector<double> plugin_runs;
    std::vector<double> check_runs;
    for (int i = 0; i < 5; ++i) {
        check_runs.push_back(clangd_check_seconds(folder, file));
        plugin_runs.push_back(plugin_first_marks(info, folder, file, text));
    }
    const double plugin = bench::median(plugin_runs);
    const double check = bench::median(check_runs);
    bench::figure("clangd_bridge_first_marks", plugin * 1e3, "ms");
    bench::figure("clangd_check_one_line", check * 1e3, "ms");
    bench::figure("clangd_bridge_first_marks_over_check", check > 0 ? plugin / check : 0, "x");
    return 0;
}
