// The early registration of the page schemes inside a process whose
// application object already exists (so the engine takes no schemes any
// more): which files it opens, and the one line each refusal writes. The
// program's own road, before its application object, is checked in
// program_entry_test.
#include <unistd.h>

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/entry/web_engine_setup.h"
#include "plugin_staging.h"
#include "scratch_dir.h"

namespace zun_app::entry {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(WebEngineSetup, OpensOnlyATrustedRendererFileAndSaysWhyItDidNot) {
    ScratchDir dir;
    struct Case {
        const char* what;
        int setup;  // 0 nothing, 1 garbage, 2 group-writable renderer, 3 the renderer
        const char* line;  // what standard error must hold ("" for nothing)
    };
    const Case cases[] = {
        {"no renderer file", 0, ""},
        {"not a shared object", 1, "[WARN][app] web schemes: "},
        {"writable by others", 2, "not opened: writable by group or others"},
        {"too late to register", 3, "did not register them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() / c.what;
        fs::create_directory(folder);
        if (c.setup == 1) std::ofstream(folder / "pagepaint.so") << "плагин? no\n";
        if (c.setup >= 2) stage_plugin(folder, ZUN_PAGEPAINT_PLUGIN, "pagepaint.so");
        if (c.setup == 2) fs::permissions(folder / "pagepaint.so", fs::perms(0666));
        CaptureStderr();
        EXPECT_FALSE(register_web_schemes(folder));
        const std::string written = GetCapturedStderr();
        // Only lines of its own (the engine's library warns of itself when it
        // is first loaded after the application object).
        size_t own_lines = 0;
        for (size_t at = written.find("[WARN][app] web schemes"); at != std::string::npos;
             at = written.find("[WARN][app] web schemes", at + 1)) {
            ++own_lines;
        }
        if (*c.line == '\0') {
            EXPECT_EQ(written, "");
        } else {
            EXPECT_NE(written.find(c.line), std::string::npos) << written;
        }
        EXPECT_EQ(own_lines, *c.line == '\0' ? 0u : 1u) << written;
        if (c.setup == 2) EXPECT_FALSE(plugin_file_loaded(folder / "pagepaint.so"));
    }
    CaptureStderr();
    EXPECT_FALSE(register_web_schemes(fs::path()));
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(WebEngineSetup, TheSandboxGoesOffOnlyForRoot) {
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    CaptureStderr();
    const bool disabled = disable_web_sandbox_as_root();
    const std::string written = GetCapturedStderr();
    EXPECT_EQ(disabled, ::geteuid() == 0);
    EXPECT_EQ(qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX"), disabled ? QStringLiteral("1") : QString());
    EXPECT_EQ(written, disabled ? "[INFO][app] running as root: the web engine's sandbox is off\n" : "");
}

}  // namespace
}  // namespace zun_app::entry
