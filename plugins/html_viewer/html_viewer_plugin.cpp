#include "html_viewer_plugin.h"

#include <QFileInfo>

void HtmlViewerPlugin::set_pagepainter(IPagepainter* renderer) { pagepainter_ = renderer; }

QWidget* HtmlViewerPlugin::create_preview(QWidget* parent) {
    return pagepainter_ != nullptr ? pagepainter_->create_view(parent) : nullptr;
}

bool HtmlViewerPlugin::render_html(QWidget* view, const QByteArray& file_bytes, const QString& file_path) {
    if (view == nullptr || pagepainter_ == nullptr) return false;
    WebDocument document;
    document.html = file_bytes;
    if (file_path.isEmpty()) {
        document.entry = QString::fromLatin1(kUntitledEntry);
    } else {
        const QFileInfo file(file_path);
        document.folder = file.absolutePath();
        document.entry = file.fileName();
    }
    document.csp = QByteArray(kPolicy);
    document.scripts = false;
    return pagepainter_->load_document(view, document);
}
