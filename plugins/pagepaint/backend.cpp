#include "backend.h"

#include <utility>

#include "web_view.h"

namespace pagepaint::backend {

namespace {

WkWebView* as_view(QWidget* view) { return qobject_cast<WkWebView*>(view); }

}  // namespace

QWidget* create_view(QWidget* parent) { return new WkWebView(parent); }

void load_html(QWidget* view, const QString& html, const QUrl& base) {
    if (auto* v = as_view(view)) v->load_html(html, base);
}

bool supports_pdf_export() { return true; }

void export_pdf(QWidget* view, const QString& pdf_path, std::function<void(bool)> done) {
    auto* v = as_view(view);
    if (v == nullptr) {
        if (done) done(false);
        return;
    }
    v->print_to_pdf(pdf_path, std::move(done));
}

void render_and_export_pdf(QWidget* view, const QString& html, const QUrl& base, const QString& pdf_path,
                           std::function<void(bool)> done) {
    auto* v = as_view(view);
    if (v == nullptr) {
        if (done) done(false);
        return;
    }
    v->render_and_export(html, base, pdf_path, std::move(done));
}

void set_message_handler(QWidget* view, std::function<void(const QString&)> handler) {
    if (auto* v = as_view(view)) v->set_message_handler(std::move(handler));
}

bool load_document(QWidget* view, const WebDocument& document) {
    auto* v = as_view(view);
    return v != nullptr && v->load_document(document);
}

}  // namespace pagepaint::backend
