// How find in files shows a hit: the folder beside a matched file's name, and
// a result line without the blanks that lead up to its first match.
#pragma once

#include <QList>
#include <QString>

namespace zun_app {

// The folder shown for `path`: relative to the longest root that holds it
// (the first of equal ones), led by that root's name when there are several
// roots ("/" for a file right in the root "/"); the parent folder for a path
// under no root, "" for a bare name. Case-sensitive; roots in "/" form.
QString search_display_dir(const QString& path, const QList<QString>& roots);

// Drops the spaces and tabs that begin `text`, never more than `column`
// characters of them (column clamped to the text), and moves `column` back
// by as many.
void trim_search_preview(QString& text, int& column);

}  // namespace zun_app
