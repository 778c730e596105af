#include "app/shell/entry/web_engine_setup.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/shell/entry/startup_trace.h"
#include "editor/plugins/plugin_directory.h"

namespace zun_app::entry {

namespace {

// The processor time of the thread so far, in milliseconds: beside the wall
// clock it shows what the work costs without the waits of a loaded machine.
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

bool disable_web_sandbox_as_root() {
    if (::geteuid() != 0) return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("1"));
    std::fputs("[INFO][app] running as root: the web engine's sandbox is off\n", stderr);
    return true;
}

bool register_web_schemes(const std::filesystem::path& web_plugin_dir) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ms();
    const std::filesystem::path file = web_plugin_dir / ("pagepaint" + std::string(editor::kPluginFileSuffix));
    std::error_code ec;
    if (web_plugin_dir.empty() || !std::filesystem::exists(file, ec)) return false;
    const editor::PluginFileCheck check = editor::check_plugin_file(file);
    if (check.verdict != editor::PluginFileCheck::Verdict::Loadable) {
        std::fprintf(stderr, "[WARN][app] web schemes: %s not opened: %s\n", file.c_str(), check.reason.c_str());
        return false;
    }
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "[WARN][app] web schemes: %s\n", ::dlerror());
        return false;
    }
    using RegisterFunction = int (*)();
    auto registration = reinterpret_cast<RegisterFunction>(::dlsym(handle, kRegisterSchemesSymbol));
    const bool registered = registration != nullptr && registration() == 1;
    if (!registered) std::fprintf(stderr, "[WARN][app] web schemes: %s did not register them\n", file.c_str());
    if (qEnvironmentVariableIsSet(kStartupTraceVariable)) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "%s%.3f ms (cpu %.3f ms)\n", kWebSchemesTracePrefix, ms, thread_cpu_ms() - cpu_start);
    }
    return registered;
}

void prepare_web_engine() {
    disable_web_sandbox_as_root();
    const std::filesystem::path plugins = editor::default_plugin_directory();
    if (!plugins.empty()) register_web_schemes(plugins / "webplugins");
}

}  // namespace zun_app::entry
