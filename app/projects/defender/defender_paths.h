// Path rules of the virus scanner's folder exclusions: whether a folder is
// already covered by an exclusion and whether it is too broad to exclude
// without asking. Paths may come in the scanner's own form (backslashes,
// drive letters), so comparisons ignore letter case as the scanner does.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app::defender {

// Backslashes turned into '/', dot segments and doubled separators
// resolved, trailing '/' dropped while at least two characters remain.
QString comparable(const QString& path);

// Whether `folder` is an exclusion or lies inside one. Empty exclusions and
// those holding a wildcard ('*', '?') or an environment reference ('%')
// cover nothing.
bool is_covered(const QString& folder, const QStringList& exclusions);

// The folders that `exclusions` do not cover, in their order.
QStringList uncovered(const QStringList& folders, const QStringList& exclusions);

// A drive root, or a folder holding `home` (or `home` itself).
bool is_too_broad(const QString& folder, const QString& home);

}  // namespace zun_app::defender
