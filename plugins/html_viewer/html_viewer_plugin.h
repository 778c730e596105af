// The plug-in class of the HTML preview. It owns no web engine code: it
// shows everything through the renderer the host lends it.
//
// Without a renderer or a view it is inert. With both, the locked-down
// document the file becomes is not built yet: `render_html` shows nothing
// and reports false.
#pragma once

#include <QObject>

#include "web_preview_api.h"

class HtmlViewerPlugin : public QObject, public IHtmlViewerProvider {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zun.IHtmlViewerProvider/1.0" FILE "html_viewer.json")
    Q_INTERFACES(IHtmlViewerProvider)

public:
    void set_pagepainter(IPagepainter* renderer) override;
    QWidget* create_preview(QWidget* parent) override;
    bool render_html(QWidget* view, const QByteArray& file_bytes, const QString& file_path) override;

private:
    IPagepainter* pagepainter_ = nullptr;  // lent by the host
};
