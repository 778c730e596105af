#include "diagram_preview_plugin.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

#include "edit_message.h"
#include "preview_html.h"

namespace {

// A function of this file whose address the dynamic loader maps back to the
// plug-in's file.
[[gnu::noinline]] void asset_path_anchor() { asm volatile(""); }

bool palette_is_dark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

QUrl DiagramPreviewPlugin::assets_base_url() {
    QString folder;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&asset_path_anchor), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] != '\0') {
        folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    }
    const QString assets = QDir::cleanPath(folder + QStringLiteral("/../../Resources/webplugins/assets"));
    return QUrl::fromLocalFile(assets + QLatin1Char('/'));
}

void DiagramPreviewPlugin::set_pagepainter(IPagepainter* renderer) { pagepainter_ = renderer; }

QWidget* DiagramPreviewPlugin::create_preview(QWidget* parent) {
    return pagepainter_ != nullptr ? pagepainter_->create_view(parent) : nullptr;
}

void DiagramPreviewPlugin::render_markdown(QWidget* view, const QString& markdown, int point_size) {
    if (view == nullptr || pagepainter_ == nullptr) return;
    const QByteArray page = diagram_preview::build_preview_html(markdown.toUtf8(), false, palette_is_dark(), point_size);
    pagepainter_->load_html(view, QString::fromUtf8(page), assets_base_url());
}

bool DiagramPreviewPlugin::supports_pdf_export() const {
    return pagepainter_ != nullptr && pagepainter_->supports_pdf_export();
}

void DiagramPreviewPlugin::export_pdf(QWidget* view, const QString& markdown, const QString& pdf_path, int point_size,
                                      std::function<void(bool)> done) {
    if (view == nullptr || pagepainter_ == nullptr) {
        if (done) done(false);
        return;
    }
    const QByteArray page = diagram_preview::build_preview_html(markdown.toUtf8(), true, false, point_size);
    pagepainter_->render_and_export_pdf(view, QString::fromUtf8(page), assets_base_url(), pdf_path, std::move(done));
}

void DiagramPreviewPlugin::set_edit_handler(QWidget* view, std::function<void(const PreviewEditEvent&)> handler) {
    if (view == nullptr || pagepainter_ == nullptr) return;
    pagepainter_->set_message_handler(view, [handler = std::move(handler)](const QString& message) {
        if (!handler) return;
        if (const auto event = diagram_preview::parse_edit_message(message)) {
            handler(*event);
            return;
        }
        qWarning("DiagramPreviewPlugin: dropped malformed preview message: %s", qUtf8Printable(message.left(200)));
    });
}
