// Loading a PDF into a QPdfDocument so that every reader of the file can
// find it: Qt PDF keeps the file name to itself, and the links are read from
// the file by a second reader (poppler before Qt 6.6).
#pragma once

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <string>

class QPdfDocument;

namespace zun_app {

// What was read of the file itself while loading it.
struct PdfFileFacts {
    uint64_t size = 0;  // bytes, when opened
    QByteArray head;    // the first bytes, up to kHeadBytes
    static constexpr int kHeadBytes = 64;
};

// Opens `path` as a regular file (a FIFO or a device would block the loader:
// "not a regular file"), remembers it on `document` and has Qt PDF read
// that same descriptor; the descriptor stays open, owned by `document`,
// until the next load. True when the document is ready; otherwise false
// with the reason in `error` (when not null). `facts`, when not null,
// receives the size and the first bytes of the opened file.
bool load_pdf_document(QPdfDocument& document, const std::filesystem::path& path, std::string* error,
                       PdfFileFacts* facts = nullptr);

// The file `document` was loaded from by load_pdf_document, or an empty path.
std::filesystem::path pdf_document_path(const QPdfDocument& document);

}  // namespace zun_app
