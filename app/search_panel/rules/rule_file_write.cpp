#include "app/search_panel/rules/rule_file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string_view>

#include "editor/io/atomic_file_writer.h"

namespace zun_app::rule_files {

bool write_file(const QString& path, const QByteArray& bytes, QString* reason) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (reason != nullptr) *reason = QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(folder);
        return false;
    }
    editor::AtomicFileWriter writer;
    if (writer.open(QFile::encodeName(path).toStdString()) &&
        writer.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) && writer.commit()) {
        return true;
    }
    if (reason != nullptr) *reason = QString::fromStdString(writer.failure_message());
    return false;
}

}  // namespace zun_app::rule_files
