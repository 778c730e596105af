// The per-user folder that holds the single-instance socket. A socket in a
// shared folder could be created first by anyone; this one must belong to
// the user, be reachable by nobody else and not be a link.
#pragma once

#include <QString>

namespace zun_app {

struct RuntimeFolder {
    QString path;     // absolute, without a trailing slash; empty when unusable
    QString problem;  // why it is unusable; empty when usable
};

// $XDG_RUNTIME_DIR when it is set and not empty (never created here);
// otherwise "zun-<uid>" in the system's temporary folder, created with mode
// 0700 when missing. Either is checked with check_private_folder.
RuntimeFolder private_runtime_folder();

// Empty when `path` (not followed if it is a link) is a directory owned by
// the effective user with exactly the permissions 0700; otherwise the reason.
QString check_private_folder(const QString& path);

}  // namespace zun_app
