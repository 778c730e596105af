// Serialises calls into one plug-in: a caller takes the plug-in's turn with a
// PluginCallGuard, calls the plug-in, and gives the turn back when the guard
// goes. Only the rich entries (rich_read, rich_write, recovery_diff,
// recovery_apply) are called under a guard; format plug-ins need not be
// re-entrant there.
//
// Callers on the GUI thread go first: while one waits, background callers do
// not start, so the interface never waits longer than the call in progress.
// Background callers never block forever on a busy plug-in: they ask their
// cancel predicate every kPluginTurnRecheck and give up when it says so.
// Different plug-ins never wait for each other. Taking a second turn of the
// same plug-in on the thread that holds it is a programming error: it asserts
// in debug builds and, in release builds, logs at ERROR and gives an empty
// guard instead of waiting forever.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

inline constexpr std::chrono::milliseconds kPluginTurnRecheck{25};

enum class PluginCaller : uint32_t {
    Background = 0,
    Gui = 1,
};

// The turn state of one plug-in; lives from its first lookup to the end of
// the process, at a fixed address.
struct PluginTurn {
    std::mutex mutex;
    std::condition_variable cv;
    bool busy = false;          // a caller holds the turn
    uint32_t gui_waiting = 0;   // GUI callers waiting for it
    std::thread::id owner;      // the thread holding the turn, while busy
};

class PluginCallGuard {
public:
    // Waits for the turn as that kind of caller, without a time limit.
    PluginCallGuard(const editor::LoadedPlugin& plugin, PluginCaller caller);
    // Waits as a background caller, asking `cancelled` while it waits; the
    // guard is empty when it answered true. An idle turn is taken without
    // asking, so a caller checks its predicate again before calling.
    PluginCallGuard(const editor::LoadedPlugin& plugin, const std::function<bool()>& cancelled);
    ~PluginCallGuard();

    PluginCallGuard(const PluginCallGuard&) = delete;
    PluginCallGuard& operator=(const PluginCallGuard&) = delete;

    // True when the guard holds the turn; an empty guard must not call.
    explicit operator bool() const { return turn_ != nullptr; }

private:
    PluginTurn* turn_ = nullptr;
};

// A GUI caller is waiting for this plug-in's turn.
bool plugin_gui_call_waiting(const editor::LoadedPlugin& plugin);
// Some caller holds this plug-in's turn.
bool plugin_call_in_progress(const editor::LoadedPlugin& plugin);

}  // namespace zun_app
