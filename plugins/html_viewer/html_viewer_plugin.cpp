#include "html_viewer_plugin.h"

void HtmlViewerPlugin::set_pagepainter(IPagepainter* renderer) { pagepainter_ = renderer; }

QWidget* HtmlViewerPlugin::create_preview(QWidget* parent) {
    return pagepainter_ != nullptr ? pagepainter_->create_view(parent) : nullptr;
}

bool HtmlViewerPlugin::render_html(QWidget*, const QByteArray&, const QString&) { return false; }
