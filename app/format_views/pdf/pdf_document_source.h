// Loading a PDF into a QPdfDocument so that every reader of the file can
// find it: Qt PDF keeps the file name to itself, and the links are read from
// the file by a second reader (poppler before Qt 6.6).
#pragma once

#include <filesystem>
#include <string>

class QPdfDocument;

namespace zun_app {

// Checks that `path` is a regular file (a FIFO or a device would block the
// loader: "not a regular file"), remembers it on `document` and loads it.
// True when the document is ready; otherwise false with the reason in
// `error` (when not null).
bool load_pdf_document(QPdfDocument& document, const std::filesystem::path& path, std::string* error);

// The file `document` was loaded from by load_pdf_document, or an empty path.
std::filesystem::path pdf_document_path(const QPdfDocument& document);

}  // namespace zun_app
