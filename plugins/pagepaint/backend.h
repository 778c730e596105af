// The renderer's operations behind the plug-in class, on the view widget
// (`WkWebView`, web_view.h). A view not made here counts as a null view.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

#include "web_preview_api.h"

class QWidget;

namespace pagepaint::backend {

QWidget* create_view(QWidget* parent);
void load_html(QWidget* view, const QString& html, const QUrl& base);
bool supports_pdf_export();
void export_pdf(QWidget* view, const QString& pdf_path, std::function<void(bool)> done);
void render_and_export_pdf(QWidget* view, const QString& html, const QUrl& base, const QString& pdf_path,
                           std::function<void(bool)> done);
void set_message_handler(QWidget* view, std::function<void(const QString&)> handler);
bool load_document(QWidget* view, const WebDocument& document);

}  // namespace pagepaint::backend
