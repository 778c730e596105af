// The git-backed version-control provider of the tests, loaded from a
// private copy, with its call log in a scratch folder: every line is
// "<entry> <thread id> <result>".
#pragma once

#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QString>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/plugins/plugin_manager.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/scratch_dir.h"

class GitProvider {
public:
    struct Call {
        std::string entry;
        long thread = 0;
        int result = 0;
    };

    // Loads `fixture` (ZUN_FIXTURE_GIT_VCS_PLUGIN or a variant) into `plugins`
    // and points the call log here; `info()` is null when it was refused.
    GitProvider(editor::PluginManager& plugins, const char* fixture) {
        ::setenv("HOME", home_.path().c_str(), 1);  // no user configuration reaches git
        ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        ::setenv("ZUN_VCS_FIXTURE_LOG", log_path().c_str(), 1);
        ::unsetenv("ZUN_VCS_FIXTURE_DELAY_MS");
        loaded_ = plugins.load_one(stage_plugin(dir_.path(), fixture));
    }
    ~GitProvider() {
        ::unsetenv("ZUN_VCS_FIXTURE_LOG");
        ::unsetenv("ZUN_VCS_FIXTURE_DELAY_MS");
    }

    const editor::LoadedPlugin* loaded() const { return loaded_; }
    const EditorPluginInfo* info() const { return loaded_ != nullptr ? loaded_->info : nullptr; }
    std::string log_path() const { return dir_.path("calls.log").string(); }

    std::vector<Call> calls(const std::string& entry = {}) const {
        std::vector<Call> out;
        std::istringstream lines(ScratchDir::read(log_path()));
        Call call;
        while (lines >> call.entry >> call.thread >> call.result) {
            if (entry.empty() || call.entry == entry) out.push_back(call);
        }
        return out;
    }

    static long this_thread() { return static_cast<long>(::syscall(SYS_gettid)); }

private:
    ScratchDir dir_;
    ScratchDir home_;
    const editor::LoadedPlugin* loaded_ = nullptr;
};
