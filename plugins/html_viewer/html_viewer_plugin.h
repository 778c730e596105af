// The plug-in class of the HTML preview. It owns no web engine code: it
// shows everything through the renderer the host lends it.
//
// The file is shown in the renderer's document mode, locked down: its
// scripts never run, it loads images and media only from its own folder
// and from data URLs, and it has no styles, fonts, frames or forms to load
// or send. Without a renderer or a view it is inert.
#pragma once

#include <QObject>

#include "web_preview_api.h"

class HtmlViewerPlugin : public QObject, public IHtmlViewerProvider {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zun.IHtmlViewerProvider/1.0" FILE "html_viewer.json")
    Q_INTERFACES(IHtmlViewerProvider)

public:
    // The content security policy of every HTML preview.
    static constexpr char kPolicy[] =
        "default-src 'none'; img-src 'self' data:; media-src 'self' data:; form-action 'none'; base-uri 'none'";
    // The entry name of a document that has no file yet.
    static constexpr char kUntitledEntry[] = "untitled.html";

    void set_pagepainter(IPagepainter* renderer) override;
    QWidget* create_preview(QWidget* parent) override;
    // The file's bytes (UTF-8 HTML) as the entry page of its folder; true
    // once the renderer has the document.
    bool render_html(QWidget* view, const QByteArray& file_bytes, const QString& file_path) override;

private:
    IPagepainter* pagepainter_ = nullptr;  // lent by the host
};
