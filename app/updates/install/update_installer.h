// Installs a downloaded, signed release archive over the running tree: the
// archive is checked against the feed and the publisher's signature,
// unpacked next to the tree, validated, and handed to a detached script
// that swaps the trees once the program has quit, then relaunches it.
#pragma once

#include <QString>
#include <functional>

#include "app/updates/install/update_signature.h"

namespace zun_app::updates {

// What one install works with; the running program's values by default.
struct InstallEnvironment {
    QString executable;  // the running program, <root>/bin/zun
    qint64 pid = 0;      // the process the script waits for
    QString public_key;  // base64 Ed25519 key
    QString cache_dir;   // holds the script, its log and the result file
    std::function<bool(const QString&)> writable;
    int wait_turns = 600;  // 0.1 s turns the script waits for the pid
};

InstallEnvironment running_environment();

// Starts installing `archive` (the downloaded asset of `release`). True:
// the script runs and the caller must quit now. False: nothing was
// installed, `error` holds why, and everything this call made is gone
// again; the archive itself is never touched.
bool launch_installer(const QString& archive, const SignedRelease& release, QString* error = nullptr);
bool launch_installer(const QString& archive, const SignedRelease& release, const InstallEnvironment& environment,
                      QString* error);

// Whether the unpacked tree in `staging` may replace the running one: the
// release's signature holds under `public_key`, and the tree is a valid
// tree of this build at the signed version. The tree's path goes to `tree`.
bool bundle_may_replace_this_app(const QString& staging, const SignedRelease& release, const QString& public_key,
                                 QString* tree, QString* error);

// Whether the current user may write `path` (its raw bytes, access(2)).
bool is_writable(const QString& path);

// The file names inside the cache folder.
inline constexpr char kScriptName[] = "install-update.sh";
inline constexpr char kLogName[] = "update-install.log";
inline constexpr char kResultName[] = "update-result";

}  // namespace zun_app::updates
