// The renderer's operations behind the plug-in class, on the view widget.
//
// For now the view is a plain widget that shows nothing: pages and documents
// given to it are dropped and exports fail. The URL schemes its pages will be
// served through are real (page_schemes.h).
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
