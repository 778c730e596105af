#include "backend.h"

#include <QWidget>

namespace pagepaint::backend {

QWidget* create_view(QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("pagepaintView"));
    return view;
}

void load_html(QWidget*, const QString&, const QUrl&) {}

bool supports_pdf_export() { return false; }

void export_pdf(QWidget*, const QString&, std::function<void(bool)> done) {
    if (done) done(false);
}

void render_and_export_pdf(QWidget*, const QString&, const QUrl&, const QString&, std::function<void(bool)> done) {
    if (done) done(false);
}

void set_message_handler(QWidget*, std::function<void(const QString&)>) {}

bool load_document(QWidget* view, const WebDocument&) { return view != nullptr; }

}  // namespace pagepaint::backend
