// A PDF tab.
//
// Stand-in for the PDF viewer: it checks that the file is a regular file
// that begins with the PDF signature and shows a line saying so, with an
// Extract Text button; it renders no page, so pageChanged is never emitted.
#pragma once

#include "app/format_views/placeholder/placeholder_tab.h"

namespace zun_app {

class PdfViewerWidget : public PlaceholderTab {
    Q_OBJECT

public:
    explicit PdfViewerWidget(QWidget* parent = nullptr);

    // True when `path` is a readable regular file that begins with "%PDF-".
    bool load_file(const std::filesystem::path& path);

signals:
    // The user asks for the document's text layer.
    void extractRequested(const QString& source_path);
    void pageChanged(int page, int page_count);
};

}  // namespace zun_app
