// The highlighting fixture plug-in (tests/plugin_fixtures/syntax_fixture.c)
// loaded from a private copy, with its exported counters and controls.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "editor/plugins/loaded_plugin.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "scratch_dir.h"

namespace zun_test {

// The fixture's counters, in the order of its enum.
enum class SyntaxCounter : int {
    Create,
    Destroy,
    DestroyNull,
    Tokenize,
    FreeSpans,
    FreeForeign,
    Nodes,
    FreeStructure,
    Chains,
    Active,
    FirstCancel,
    TokenizeDone,
    DoneAtChains,
};

class SyntaxFixturePlugin {
public:
    // `fixture` is the built module's path (a ZUN_FIXTURE_ definition).
    explicit SyntaxFixturePlugin(const char* fixture) {
        plugin_ = manager_.load_one(stage_plugin(dir_.path(), fixture));
        if (plugin_ == nullptr) throw std::runtime_error(std::string("cannot load ") + fixture);
        counter_ = resolve<int (*)(int)>("fixture_syntax_counter");
        release_ = resolve<void (*)()>("fixture_release_stubborn");
        open_gate_ = resolve<void (*)()>("fixture_open_gate");
        last_free_count_ = resolve<size_t (*)()>("fixture_last_free_structure_count");
    }

    const editor::LoadedPlugin& plugin() const { return *plugin_; }
    int count(SyntaxCounter which) const { return counter_(static_cast<int>(which)); }
    size_t last_free_structure_count() const { return last_free_count_(); }
    void release_stubborn() const { release_(); }
    void open_gate() const { open_gate_(); }

private:
    template <typename Fn>
    Fn resolve(const char* name) {
        void* symbol = ::dlsym(plugin_->handle, name);
        if (symbol == nullptr) throw std::runtime_error(std::string("missing ") + name);
        return reinterpret_cast<Fn>(symbol);
    }

    ScratchDir dir_;
    editor::PluginManager manager_;
    const editor::LoadedPlugin* plugin_ = nullptr;
    int (*counter_)(int) = nullptr;
    void (*release_)() = nullptr;
    void (*open_gate_)() = nullptr;
    size_t (*last_free_count_)() = nullptr;
};

}  // namespace zun_test
