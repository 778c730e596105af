// Whether a plug-in file is loaded at all, from the Qt-version manifest that
// may sit beside it (its path with ".json" in place of its extension, an
// object "qt" holding the string "version"). Only a manifest that names
// another Qt major or minor release keeps a plug-in out; a missing,
// unreadable or malformed one loads it as if there were none.
#pragma once

#include <QByteArray>
#include <QVersionNumber>

#include <filesystem>

namespace zun_app {

inline constexpr int kLoadPlugin = 0;
inline constexpr int kSkipPluginOtherQt = 1;

int decide_plugin_load(const std::filesystem::path& plugin_file, const QVersionNumber& running_qt);

int plugin_manifest_decision(const QByteArray& manifest, const QVersionNumber& running_qt);

}  // namespace zun_app
