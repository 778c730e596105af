#include "app/format_views/pdf/pdf_document_source.h"

#include <QFile>
#include <QPdfDocument>
#include <QVariant>

#include "editor/io/regular_file.h"

namespace zun_app {

namespace {

constexpr char kSourcePathProperty[] = "zun.pdf.sourcePath";

const char* error_text(QPdfDocument::Error error) {
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return "file not found";
    case QPdfDocument::Error::InvalidFileFormat:
        return "not a PDF file or damaged";
    case QPdfDocument::Error::IncorrectPassword:
        return "password protected";
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return "unsupported security scheme";
    case QPdfDocument::Error::DataNotYetAvailable:
        return "data not yet available";
    default:
        return "cannot be read as PDF";
    }
}

}  // namespace

bool load_pdf_document(QPdfDocument& document, const std::filesystem::path& path, std::string* error) {
    std::string reason;
    {
        editor::RegularFile file;
        if (!file.open(path, &reason)) {
            if (error) *error = reason;
            return false;
        }
    }
    const QString name = QFile::decodeName(path.c_str());
    // The file system's own bytes, whatever Qt makes of them.
    document.setProperty(kSourcePathProperty, QByteArray::fromStdString(path.native()));
    const QPdfDocument::Error result = document.load(name);
    if (document.status() != QPdfDocument::Status::Ready) {
        if (error) *error = error_text(result);
        return false;
    }
    if (error) error->clear();
    return true;
}

std::filesystem::path pdf_document_path(const QPdfDocument& document) {
    const QByteArray bytes = document.property(kSourcePathProperty).toByteArray();
    return std::filesystem::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace zun_app
