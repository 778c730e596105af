// Outside programs for tests that check against them (ImageMagick, the
// poppler tools, qpdf): found on the path, run to the end with generous
// limits for a loaded machine, their output collected.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zun_test {

// The program's exit code, or -1 when it is missing, does not start, does
// not end within ten minutes or crashes. `out` gets its standard output.
inline int run_program(const QString& program, const QStringList& arguments, QByteArray* out = nullptr,
                    QByteArray* err = nullptr) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return -1;
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForStarted(120000)) return -1;
    process.closeWriteChannel();
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished(30000);
        return -1;
    }
    if (out) *out = process.readAllStandardOutput();
    if (err) *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline bool has_program(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

}  // namespace zun_test
