#include "app/plugin_host/plugin_call_guard.h"

#include <cassert>
#include <map>
#include <string>

#include "editor/io/log.h"

namespace zun_app {
namespace {

struct TurnRegistry {
    std::mutex mutex;
    std::map<const EditorPluginInfo*, PluginTurn> turns;
};

// Never destroyed: a guard on a thread that outlives static destruction at
// exit still finds its turn.
TurnRegistry& registry() {
    static TurnRegistry* instance = new TurnRegistry;
    return *instance;
}

// The registry lock is held only here, never together with a turn's lock.
PluginTurn& turn_of(const editor::LoadedPlugin& plugin) {
    TurnRegistry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return reg.turns[plugin.info];
}

void report_nested(const editor::LoadedPlugin& plugin) {
    std::string id(editor::plugin_log_area(plugin.info));
    editor::log_line(editor::LogLevel::Error, "PluginCallGuard",
                     "Nested call into " + id + " on the thread that holds its turn — refusing the inner call");
    assert(!"nested plug-in turn on the thread that holds it");
}

// Asks the predicate with the turn's lock released.
bool ask(const std::function<bool()>& cancelled, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    bool stop = cancelled();
    lock.lock();
    return stop;
}

// Null when cancelled (or refused as nested); `cancelled` may be null.
PluginTurn* take_turn(const editor::LoadedPlugin& plugin, PluginCaller caller,
                      const std::function<bool()>* cancelled) {
    PluginTurn& turn = turn_of(plugin);
    std::unique_lock<std::mutex> lock(turn.mutex);
    if (turn.busy && turn.owner == std::this_thread::get_id()) {
        lock.unlock();
        report_nested(plugin);
        return nullptr;
    }

    if (caller == PluginCaller::Gui) {
        ++turn.gui_waiting;
        auto idle = [&turn] { return !turn.busy; };
        if (!idle()) {
            if (cancelled == nullptr) {
                turn.cv.wait(lock, idle);
            } else {
                for (;;) {
                    if (ask(*cancelled, lock)) {
                        --turn.gui_waiting;
                        lock.unlock();
                        turn.cv.notify_all();
                        return nullptr;
                    }
                    auto deadline = std::chrono::steady_clock::now() + kPluginTurnRecheck;
                    if (turn.cv.wait_until(lock, deadline, idle)) break;
                }
            }
        }
        --turn.gui_waiting;
    } else {
        auto free = [&turn] { return !turn.busy && turn.gui_waiting == 0; };
        if (!free()) {
            if (cancelled == nullptr) {
                turn.cv.wait(lock, free);
            } else {
                for (;;) {
                    if (ask(*cancelled, lock)) return nullptr;
                    auto deadline = std::chrono::steady_clock::now() + kPluginTurnRecheck;
                    if (turn.cv.wait_until(lock, deadline, free)) break;
                }
            }
        }
    }
    turn.busy = true;
    turn.owner = std::this_thread::get_id();
    return &turn;
}

template <typename Read>
bool read_turn(const editor::LoadedPlugin& plugin, Read read) {
    PluginTurn& turn = turn_of(plugin);
    std::lock_guard<std::mutex> lock(turn.mutex);
    return read(turn);
}

}  // namespace

PluginCallGuard::PluginCallGuard(const editor::LoadedPlugin& plugin, PluginCaller caller)
    : turn_(take_turn(plugin, caller, nullptr)) {}

PluginCallGuard::PluginCallGuard(const editor::LoadedPlugin& plugin, const std::function<bool()>& cancelled)
    : turn_(take_turn(plugin, PluginCaller::Background, cancelled ? &cancelled : nullptr)) {}

PluginCallGuard::~PluginCallGuard() {
    if (turn_ == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(turn_->mutex);
        turn_->busy = false;
        turn_->owner = std::thread::id();
    }
    turn_->cv.notify_all();
}

bool plugin_gui_call_waiting(const editor::LoadedPlugin& plugin) {
    return read_turn(plugin, [](const PluginTurn& turn) { return turn.gui_waiting != 0; });
}

bool plugin_call_in_progress(const editor::LoadedPlugin& plugin) {
    return read_turn(plugin, [](const PluginTurn& turn) { return turn.busy; });
}

}  // namespace zun_app
