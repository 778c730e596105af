#include "app/help/file_associations/supported_file_types.h"

#include <QCoreApplication>

namespace zun_app {

QList<SupportedFileType> supported_file_types() {
    return {
        {QStringLiteral("txt"), QCoreApplication::translate("SupportedFileTypes", "Text file")},
        {QStringLiteral("md"), QStringLiteral("Markdown")},
        {QStringLiteral("markdown"), QStringLiteral("Markdown")},
        {QStringLiteral("csv"), QCoreApplication::translate("SupportedFileTypes", "CSV — table")},
        {QStringLiteral("tsv"), QCoreApplication::translate("SupportedFileTypes", "TSV — table")},
        {QStringLiteral("log"), QCoreApplication::translate("SupportedFileTypes", "Log file")},
        {QStringLiteral("rtf"), QStringLiteral("Rich Text (RTF)")},
        {QStringLiteral("zunproject"), QCoreApplication::translate("SupportedFileTypes", "Project")},
    };
}

QString mime_type_of_extension(const QString& extension) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"txt", "text/plain"},     {"md", "text/markdown"},
        {"markdown", "text/markdown"}, {"csv", "text/csv"},
        {"tsv", "text/tab-separated-values"}, {"log", "text/x-log"},
        {"rtf", "application/rtf"}, {"zunproject", "application/x-zun-project"},
    };
    for (const auto& [ext, mime] : kTypes)
        if (extension == QLatin1String(ext)) return QLatin1String(mime);
    return QString();
}

}  // namespace zun_app
