#include "pagepaint_plugin.h"

#include <utility>

#include "backend.h"
#include "page_schemes.h"

QWidget* PagepainterPlugin::create_view(QWidget* parent) { return pagepaint::backend::create_view(parent); }

void PagepainterPlugin::load_html(QWidget* view, const QString& html, const QUrl& base) {
    pagepaint::backend::load_html(view, html, base);
}

bool PagepainterPlugin::supports_pdf_export() const { return pagepaint::backend::supports_pdf_export(); }

void PagepainterPlugin::export_pdf(QWidget* view, const QString& pdf_path, std::function<void(bool)> done) {
    pagepaint::backend::export_pdf(view, pdf_path, std::move(done));
}

void PagepainterPlugin::render_and_export_pdf(QWidget* view, const QString& html, const QUrl& base,
                                              const QString& pdf_path, std::function<void(bool)> done) {
    pagepaint::backend::render_and_export_pdf(view, html, base, pdf_path, std::move(done));
}

void PagepainterPlugin::set_message_handler(QWidget* view, std::function<void(const QString&)> handler) {
    pagepaint::backend::set_message_handler(view, std::move(handler));
}

bool PagepainterPlugin::load_document(QWidget* view, const WebDocument& document) {
    return pagepaint::backend::load_document(view, document);
}

extern "C" int pagepaint_register_schemes() { return pagepaint::register_schemes() ? 1 : 0; }
