// The interfaces of the web preview plug-ins and the two records that cross
// them. The page renderer shows HTML pages in a web engine inside a widget;
// the Markdown provider and the HTML provider do all their showing through
// the renderer the host hands them. The host and the three plug-ins build
// against this one declaration.
//
// A Qt header: no source of the text engine includes it.
//
// Rules every operation keeps: calls come on the GUI thread; a view is a
// widget made by the renderer's `create_view` (a provider's
// `create_preview` returns one) and belongs to its Qt parent; a null view
// never crashes, it makes the operation do nothing, return false or call its
// callback with false at once. An export's callback is called at most once,
// with true only when a PDF file was written, and never after its view is
// gone. `set_pagepainter` lends the renderer: a provider never deletes it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <cstdint>
#include <functional>

class QWidget;

// A page shown in document mode: its entry page from memory, every other
// request of the page served from below `folder`, each answer under `csp`.
struct WebDocument {
    QByteArray html;    // the entry page, UTF-8 HTML, served unchanged
    QString folder;     // absolute local folder; empty: only the entry is served
    QString entry;      // file name of the entry page, percent-encoded in its address
    QByteArray csp;     // the content security policy; empty: "default-src 'none'"
    bool scripts = false;
};

// One event of the Markdown preview's block editor.
struct PreviewEditEvent {
    enum Kind : int32_t { EditBegin = 0, EditEnd = 1, Edit = 2 };

    int32_t kind = EditBegin;
    // For Edit: the block's lines [first_line, end_line) of the Markdown text
    // last rendered, 0-based; 0 otherwise.
    int32_t first_line = 0;
    int32_t end_line = 0;
    // For Edit: the block's new text as it stood in the page's editor (its
    // lines joined by line feeds, no final one); null otherwise.
    QString text;
};

// The page renderer.
class IPagepainter {
public:
    virtual ~IPagepainter() = default;

    // A new view, child of `parent`; never null. Its web content is made when
    // it is first shown; whatever is loaded before waits until then.
    virtual QWidget* create_view(QWidget* parent) = 0;
    // Shows `html` with relative references served from the local folder of
    // the file URL `base`. An empty `html` is ignored.
    virtual void load_html(QWidget* view, const QString& html, const QUrl& base) = 0;
    virtual bool supports_pdf_export() const = 0;
    // Prints the page now shown into `pdf_path`.
    virtual void export_pdf(QWidget* view, const QString& pdf_path, std::function<void(bool)> done) = 0;
    // Loads `html` for printing, waits for the page to say it is rendered
    // (at most 10 s), then prints it into `pdf_path`.
    virtual void render_and_export_pdf(QWidget* view, const QString& html, const QUrl& base, const QString& pdf_path,
                                       std::function<void(bool)> done) = 0;
    // Every message of the page, as JSON text; replaces an earlier handler.
    virtual void set_message_handler(QWidget* view, std::function<void(const QString&)> handler) = 0;
    // Shows `document` in document mode; false for a null view.
    virtual bool load_document(QWidget* view, const WebDocument& document) = 0;
};

// The Markdown and diagram preview. Without a renderer: no view, no PDF
// support, exports call done with false at once, the rest does nothing.
class IMarkdownPreviewProvider {
public:
    virtual ~IMarkdownPreviewProvider() = default;

    virtual void set_pagepainter(IPagepainter* renderer) = 0;
    virtual QWidget* create_preview(QWidget* parent) = 0;
    // A `point_size` of 1 or more sets the page's body font size.
    virtual void render_markdown(QWidget* view, const QString& markdown, int point_size) = 0;
    virtual bool supports_pdf_export() const = 0;
    virtual void export_pdf(QWidget* view, const QString& markdown, const QString& pdf_path, int point_size,
                            std::function<void(bool)> done) = 0;
    // The event reference is valid only during the call.
    virtual void set_edit_handler(QWidget* view, std::function<void(const PreviewEditEvent&)> handler) = 0;
};

// The HTML file preview, locked down: no scripts, pictures and media only
// from the file's folder or data URLs.
class IHtmlViewerProvider {
public:
    virtual ~IHtmlViewerProvider() = default;

    virtual void set_pagepainter(IPagepainter* renderer) = 0;
    virtual QWidget* create_preview(QWidget* parent) = 0;
    // Shows the file's bytes as the page of `file_path`; false without view or
    // renderer.
    virtual bool render_html(QWidget* view, const QByteArray& file_bytes, const QString& file_path) = 0;
};

#define ZUN_IPAGEPAINTER_IID "org.zun.IPagepainter/1.2"
#define ZUN_IMARKDOWN_PREVIEW_PROVIDER_IID "org.zun.IMarkdownPreviewProvider/1.1"
#define ZUN_IHTML_VIEWER_PROVIDER_IID "org.zun.IHtmlViewerProvider/1.0"

Q_DECLARE_INTERFACE(IPagepainter, ZUN_IPAGEPAINTER_IID)
Q_DECLARE_INTERFACE(IMarkdownPreviewProvider, ZUN_IMARKDOWN_PREVIEW_PROVIDER_IID)
Q_DECLARE_INTERFACE(IHtmlViewerProvider, ZUN_IHTML_VIEWER_PROVIDER_IID)
