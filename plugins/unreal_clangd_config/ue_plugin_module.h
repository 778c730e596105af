// The built plug-in file, opened the way the host opens it, for the tests
// that go through its only entry point.
#pragma once

#include <dlfcn.h>

#include <stdexcept>

#include "editor_plugin_api.h"

namespace ue_test {

inline const EditorPluginInfo* plugin_info() {
    static const EditorPluginInfo* info = [] {
        void* handle = ::dlopen(ZUN_UE_CONFIG_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw std::runtime_error(::dlerror());
        using Register = const EditorPluginInfo* (*)();
        auto entry = reinterpret_cast<Register>(::dlsym(handle, "editor_plugin_register"));
        if (entry == nullptr) throw std::runtime_error("no editor_plugin_register");
        return entry();
    }();
    return info;
}

inline int ensure(const char* root, const char* file, int force = 0) {
    const EditorProjectConfigRequest request{root, file, force};
    return plugin_info()->project_config_ensure(&request);
}

}  // namespace ue_test
