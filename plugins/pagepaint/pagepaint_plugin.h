// The plug-in class of the page renderer: every operation forwards to the
// backend on the view widget.
#pragma once

#include <QObject>

#include "web_preview_api.h"

class PagepainterPlugin : public QObject, public IPagepainter {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zun.IPagepainter/1.2" FILE "pagepaint.json")
    Q_INTERFACES(IPagepainter)

public:
    QWidget* create_view(QWidget* parent) override;
    void load_html(QWidget* view, const QString& html, const QUrl& base) override;
    bool supports_pdf_export() const override;
    void export_pdf(QWidget* view, const QString& pdf_path, std::function<void(bool)> done) override;
    void render_and_export_pdf(QWidget* view, const QString& html, const QUrl& base, const QString& pdf_path,
                               std::function<void(bool)> done) override;
    void set_message_handler(QWidget* view, std::function<void(const QString&)> handler) override;
    bool load_document(QWidget* view, const WebDocument& document) override;
};

// Registers the page schemes with the web engine; the program calls it
// before its application object exists (the engine takes schemes only then).
// 1 when both are registered, 0 otherwise.
extern "C" Q_DECL_EXPORT int pagepaint_register_schemes();
