#include "diagram_preview_plugin.h"

void DiagramPreviewPlugin::set_pagepainter(IPagepainter* renderer) { pagepainter_ = renderer; }

QWidget* DiagramPreviewPlugin::create_preview(QWidget* parent) {
    return pagepainter_ != nullptr ? pagepainter_->create_view(parent) : nullptr;
}

void DiagramPreviewPlugin::render_markdown(QWidget*, const QString&, int) {}

bool DiagramPreviewPlugin::supports_pdf_export() const {
    return pagepainter_ != nullptr && pagepainter_->supports_pdf_export();
}

void DiagramPreviewPlugin::export_pdf(QWidget*, const QString&, const QString&, int, std::function<void(bool)> done) {
    if (done) done(false);
}

void DiagramPreviewPlugin::set_edit_handler(QWidget*, std::function<void(const PreviewEditEvent&)>) {}
