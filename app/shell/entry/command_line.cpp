#include "app/shell/entry/command_line.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QFileInfo>

namespace zun_app::entry {

void define_command_line(QCommandLineParser& parser) {
    parser.setApplicationDescription(QCoreApplication::translate("main", "Cross-platform extensible text editor"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QCoreApplication::translate("main", "Files or directories to open."),
                                 QString());
    QCommandLineOption self_test(QStringLiteral("self-test"), QString(), QStringLiteral("report"));
    self_test.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(self_test);
}

QStringList absolute_paths(const QCommandLineParser& parser) {
    QStringList paths;
    for (const QString& argument : parser.positionalArguments()) {
        paths.append(QFileInfo(argument).absoluteFilePath());
    }
    return paths;
}

}  // namespace zun_app::entry
