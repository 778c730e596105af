// The text editor tab's Markdown and HTML previews: the pages the web
// preview providers make (the plain Markdown preview where no Markdown
// provider is bound), showing one in place of the text view, rendering it
// again on the next event-loop turn after the document changes, the page's
// block-editor events and the edits they write back, and the PDF export.
//
// An edit from the page is written only while the page's block editor is
// open, once per opening, into a writable document whose lines still equal
// those the page was given; anything else is refused with a status message
// and a render of the current text.
#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "editor/document/document.h"

class QWidget;
struct PreviewEditEvent;

namespace zun_app {

class EditorWidget;
class WebPreviewHost;

class TabPreview {
public:
    // Every render copies the whole text; a longer document is not previewed.
    static constexpr uint64_t kMaxPreviewBytes = uint64_t{16} << 20;

    TabPreview(EditorWidget& tab, WebPreviewHost* host) : tab_(tab), host_(host) {}

    bool is_markdown() const;
    bool is_html() const;
    bool active() const { return active_; }
    bool block_editor_open() const { return block_editor_open_; }

    void toggle();
    void reset_to_source();
    QWidget* markdown_page();
    QWidget* html_page();
    void render_now();
    bool render_html_now();
    void refresh_for_appearance();
    void on_edit_event(const PreviewEditEvent& event);
    void apply_edit(int ls, int le, const QString& text);
    bool export_pdf(const QString& path, std::function<void(bool)> done);
    // Deletes the plug-in pages before the tab's own members go.
    void drop_pages();

    // The page as the tab last showed it (a QWidget of the stack), and the
    // text of the last Markdown render into the plug-in page.
    QWidget* markdown_plugin_page() const { return markdown_page_; }
    QWidget* html_plugin_page() const { return html_page_; }
    const std::string& rendered_text() const { return rendered_; }

private:
    void on_document_change(const editor::Document::Change& change);
    void render_markdown_into_page(std::string text);
    // The plain preview, in the editor font.
    void render_plain();
    // Emits the refusal and shows the current document again.
    void refuse(const QString& message);
    // Lines [ls, le) of the document equal those of the last render.
    bool lines_match_render(unsigned ls, unsigned le) const;
    std::string whole_text() const;

    EditorWidget& tab_;
    WebPreviewHost* host_ = nullptr;
    QPointer<QWidget> markdown_page_;
    QPointer<QWidget> html_page_;
    bool active_ = false;
    bool applying_edit_ = false;
    bool block_editor_open_ = false;
    bool edit_taken_ = false;  // this opening of the block editor already gave its edit
    bool rerender_deferred_ = false;
    bool rerender_scheduled_ = false;
    std::string rendered_;
    editor::Document::Subscription subscription_;
};

}  // namespace zun_app
