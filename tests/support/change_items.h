// A changed file as the source-control worker reports it, made from its
// repository-relative path, for the panel's tests and screenshot.
#pragma once

#include <QString>
#include <cstdint>

#include "app/projects/vcs/source_control_worker.h"

namespace zun_test {

inline zun_app::ChangeItem change_item(const QString& rel, uint32_t index, uint32_t worktree,
                                       const QString& root = QStringLiteral("/repo")) {
    zun_app::ChangeItem out;
    out.rel_path = rel;
    out.abs_path = root + '/' + rel;
    const qsizetype slash = rel.lastIndexOf('/');
    out.name = slash < 0 ? rel : rel.mid(slash + 1);
    out.folder = slash < 0 ? QString() : rel.left(slash);
    out.index_status = index;
    out.worktree_status = worktree;
    return out;
}

}  // namespace zun_test
