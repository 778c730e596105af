// The check of an unpacked update before it may replace the running tree.
#pragma once

#include <QString>
#include <optional>

namespace zun_app::updates {

// The one top folder of `staging` when it is a whole application tree of
// this build at `version`: an executable regular bin/zun, a marker with
// this build's tree id and that version, and nothing but regular files,
// folders and relative links that stay inside it (no set-id bits, devices,
// FIFOs or sockets). Otherwise nothing, and why in `reason`.
std::optional<QString> validated_staged_tree(const QString& staging, const QString& version, QString* reason);

}  // namespace zun_app::updates
