// The program's command line: the files and folders to open, help,
// version and the hidden self-test option.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

namespace zun_app::entry {

// Adds the description, help, version, the "files" argument and the hidden
// "self-test" option to `parser`.
void define_command_line(QCommandLineParser& parser);

// The positional arguments of a processed parser as absolute paths, in
// order.
QStringList absolute_paths(const QCommandLineParser& parser);

}  // namespace zun_app::entry
