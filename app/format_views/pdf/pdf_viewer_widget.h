// Interim stand-in (replaced by the open-road work): a PDF tab that shows no pages; it only keeps its file and its two signals.
#pragma once

#include "app/format_views/placeholder/placeholder_tab.h"

namespace zun_app {

class PdfViewerWidget : public PlaceholderTab {
    Q_OBJECT

public:
    explicit PdfViewerWidget(QWidget* parent = nullptr) : PlaceholderTab(parent) {}

signals:
    // The user asks for the document's text layer.
    void extractRequested(const QString& source_path);
    void pageChanged(int page, int page_count);
};

}  // namespace zun_app
