// The plug-in class of the Markdown and diagram preview. It owns no web
// engine code: it shows everything through the renderer the host lends it.
//
// Without a renderer, or with a null view, it is inert. With both, the
// Markdown becomes the preview page (dark or light after the application
// palette's window colour), loaded with the web assets folder as its base;
// an export loads the printing variant and prints it; the edit handler
// turns the page's block-editor messages into edit events.
#pragma once

#include <QObject>
#include <QUrl>

#include "web_preview_api.h"

class DiagramPreviewPlugin : public QObject, public IMarkdownPreviewProvider {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zun.IMarkdownPreviewProvider/1.1" FILE "diagram_preview.json")
    Q_INTERFACES(IMarkdownPreviewProvider)

public:
    void set_pagepainter(IPagepainter* renderer) override;
    QWidget* create_preview(QWidget* parent) override;
    void render_markdown(QWidget* view, const QString& markdown, int point_size) override;
    bool supports_pdf_export() const override;
    void export_pdf(QWidget* view, const QString& markdown, const QString& pdf_path, int point_size,
                    std::function<void(bool)> done) override;
    void set_edit_handler(QWidget* view, std::function<void(const PreviewEditEvent&)> handler) override;

    // The file URL of Resources/webplugins/assets two folders above the one
    // holding this plug-in's file, with a trailing slash; found anew on
    // every call. Its folder part is empty when the loader cannot name the
    // file.
    static QUrl assets_base_url();

private:
    IPagepainter* pagepainter_ = nullptr;  // lent by the host
};
