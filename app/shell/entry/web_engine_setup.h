// What the web engine of the previews needs before the application object
// exists: its sandbox off when the program runs as root (the engine refuses
// to start sandboxed then), and the page schemes registered, which the
// engine accepts only at that point. The schemes come from the page
// renderer's own file, so the program itself does not link the web engine.
#pragma once

#include <filesystem>

namespace zun_app::entry {

// The renderer's exported registration function.
inline constexpr char kRegisterSchemesSymbol[] = "pagepaint_register_schemes";

// Sets QTWEBENGINE_DISABLE_SANDBOX=1 when the effective user is root, with
// one log line; true when it did.
bool disable_web_sandbox_as_root();

// Opens "pagepaint.so" of `web_plugin_dir` (kept open for the plug-in loader
// that binds it later) and calls its registration function. False, with
// nothing registered, when the file is missing (the previews then fall
// back), untrusted, does not load or lacks the function. With
// ZUN_TRACE_STARTUP set it writes the time it took.
bool register_web_schemes(const std::filesystem::path& web_plugin_dir);

// Both, for the running program's own web plug-in folder.
void prepare_web_engine();

}  // namespace zun_app::entry
