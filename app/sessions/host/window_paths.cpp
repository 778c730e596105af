#include "app/sessions/host/window_paths.h"

#include <QFile>

#include <system_error>

namespace zun_app {

std::filesystem::path fs_path(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

QString text_path(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::filesystem::path comparable_path(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec || canonical.empty()) return path.lexically_normal();
    return canonical;
}

}  // namespace zun_app
