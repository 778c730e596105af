#include "app/format_views/pdf/pdf_document_source.h"

#include <QFile>
#include <QPdfDocument>
#include <QVariant>

#include "app/format_views/pdf/qt_pdf_unfreeable.h"
#include "editor/io/regular_file.h"

#include <unistd.h>

namespace zun_app {

namespace {

constexpr char kSourcePathProperty[] = "zun.pdf.sourcePath";
constexpr char kDeviceName[] = "zun.pdf.sourceFile";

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

bool load_pdf_document(QPdfDocument& document, const std::filesystem::path& path, std::string* error,
                       PdfFileFacts* facts) {
    std::string reason;
    editor::RegularFile file;
    if (!file.open(path, &reason)) {
        if (error) *error = reason;
        return false;
    }
    if (facts != nullptr) {
        facts->size = file.size();
        facts->head.resize(PdfFileFacts::kHeadBytes);
        const ssize_t got = ::pread(file.fd(), facts->head.data(), PdfFileFacts::kHeadBytes, 0);
        facts->head.resize(got > 0 ? static_cast<qsizetype>(got) : 0);
    }
    // Qt PDF reads the descriptor that was checked, not the name again.
    auto* device = new QFile(&document);
    device->setObjectName(QLatin1String(kDeviceName));
    if (!device->open(file.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        delete device;
        if (error) *error = "cannot be read as PDF";
        return false;
    }
    file.release();
    QList<QFile*> earlier = document.findChildren<QFile*>(QLatin1String(kDeviceName), Qt::FindDirectChildrenOnly);
    earlier.removeOne(device);
    // The file system's own bytes, whatever Qt makes of them.
    document.setProperty(kSourcePathProperty, QByteArray::fromStdString(path.native()));
    qt_pdf_unfreeable([&] { document.load(device); });
    // The earlier file is no longer read once the new one is loaded.
    qDeleteAll(earlier);
    if (document.status() != QPdfDocument::Status::Ready) {
        if (error) *error = error_text(document.error());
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
