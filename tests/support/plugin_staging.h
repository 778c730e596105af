// Fixture plug-in files copied into a test's own folder, so that the plug-in
// host's ownership and permission checks see a private copy (the build tree
// may be writable by a group), and each test gets its own library instance.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

// Copies `fixture` into `folder` as `name` (its own file name by default),
// readable by all and writable by the owner only; returns the copy's path.
inline std::filesystem::path stage_plugin(const std::filesystem::path& folder, const std::filesystem::path& fixture,
                                          const std::string& name = {}) {
    std::filesystem::path target = folder / (name.empty() ? fixture.filename().string() : name);
    std::filesystem::copy_file(fixture, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    return target;
}

// True while the dynamic loader holds `file` (without loading it).
inline bool plugin_file_loaded(const std::filesystem::path& file) {
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}
