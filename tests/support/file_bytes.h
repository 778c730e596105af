// A whole file's bytes read or written in one call, for tests that make
// fixtures with outside programs and hand them on as bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zun_test {

// The file's bytes; empty when it cannot be read.
inline QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace zun_test
