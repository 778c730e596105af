// The bytes the file system uses for a path held as Qt text, for the
// engine's calls (no normalisation on the way).
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace zun_app {

inline std::filesystem::path native_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace zun_app
