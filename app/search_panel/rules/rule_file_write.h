// Writing a rule file whole: the folder made first, then the atomic writer
// (a temporary sibling renamed over the target; a link at the target keeps
// pointing where it did and its target is replaced).
#pragma once

#include <QByteArray>
#include <QString>

namespace zun_app::rule_files {

// False with the reason ("<stage> failed: <system text>") on any failure,
// the target then left as it was.
bool write_file(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

}  // namespace zun_app::rule_files
