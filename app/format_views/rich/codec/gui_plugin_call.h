// One call from the GUI thread into a rich-format plug-in: the plug-in's
// turn taken as a GUI caller (so a background call into the same plug-in,
// such as a find-in-files extraction, finishes first) under a busy cursor,
// both given back when this object goes, right after the call.
#pragma once

#include <optional>

#include "app/plugin_host/plugin_call_guard.h"

namespace zun_app {

class GuiPluginCall {
public:
    explicit GuiPluginCall(const editor::LoadedPlugin& plugin);
    ~GuiPluginCall();
    GuiPluginCall(const GuiPluginCall&) = delete;
    GuiPluginCall& operator=(const GuiPluginCall&) = delete;

    // False when the turn could not be taken (a nested call): do not call.
    explicit operator bool() const { return guard_.has_value() && static_cast<bool>(*guard_); }

private:
    bool busy_cursor_ = false;
    std::optional<PluginCallGuard> guard_;
};

}  // namespace zun_app
