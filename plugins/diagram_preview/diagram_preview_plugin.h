// The plug-in class of the Markdown and diagram preview. It owns no web
// engine code: it shows everything through the renderer the host lends it.
//
// Without a renderer it is inert. With one, the view comes from the
// renderer and PDF support is the renderer's answer; the Markdown page
// itself, its export and the block editor's events are not built yet, so
// rendering does nothing and an export reports false.
#pragma once

#include <QObject>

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

private:
    IPagepainter* pagepainter_ = nullptr;  // lent by the host
};
