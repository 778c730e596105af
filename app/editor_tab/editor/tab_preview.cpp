#include "app/editor_tab/editor/tab_preview.h"

#include <QByteArray>
#include <QStackedWidget>
#include <QTimer>

#include <optional>

#include "app/editor_tab/editor/block_edit.h"
#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/preview/markdown_preview.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/PluginAPI/web_preview_api.h"
#include "editor/io/path_to_utf8.h"

namespace zun_app {
namespace {

// The Markdown page and the PDF export use the editor font's size.
int preview_font_pt() {
    const int points = FontManager::instance().editorFont().pointSize();
    return points < 1 ? 11 : points;
}

// The bytes of lines [first, end) of `text`, as its lines are counted by the
// page (split at line feeds); nothing when the text has fewer lines.
std::optional<std::pair<size_t, size_t>> line_span(const std::string& text, unsigned first, unsigned end) {
    size_t at = 0;
    unsigned line = 0;
    size_t from = 0;
    while (true) {
        if (line == first) from = at;
        if (line == end) return std::make_pair(from, at);
        const size_t feed = text.find('\n', at);
        if (feed == std::string::npos) break;
        at = feed + 1;
        ++line;
    }
    // The last line ends at the text's end.
    if (line + 1 == end) return std::make_pair(from, text.size());
    return std::nullopt;
}

}  // namespace

bool TabPreview::is_markdown() const {
    const editor::Document* document = tab_.document_.get();
    if (document == nullptr) return false;
    const std::string& id = document->language;
    return id == "md" || id == "markdown";
}

bool TabPreview::is_html() const {
    const editor::Document* document = tab_.document_.get();
    if (document == nullptr) return false;
    const std::string& id = document->language;
    return id == "htm" || id == "html" || id == "xhtml";
}

std::string TabPreview::whole_text() const {
    const editor::PieceTable& table = tab_.document_->table;
    return table.try_substr(0, table.size()).value_or(std::string());
}

// Showing and leaving -------------------------------------------------------------------

void TabPreview::toggle() {
    if (active_) {
        reset_to_source();
        tab_.view_->setFocus();
        return;
    }
    if (!tab_.document_ || !(is_markdown() || is_html())) return;
    if (tab_.document_->table.size() > kMaxPreviewBytes) {
        emit tab_.statusMessage(EditorWidget::tr("Preview is off for documents over 16 MiB."));
        return;
    }
    QWidget* page = is_html() ? html_page() : markdown_page();
    if (page == nullptr) return;
    tab_.hide_find_bar();
    tab_.stack_->setCurrentWidget(page);
    active_ = true;
    subscription_ = tab_.document_->add_listener(
        [this](const editor::Document::Change& change) { on_document_change(change); });
    emit tab_.previewModeChanged(true);
}

void TabPreview::reset_to_source() {
    if (!active_) return;
    subscription_.reset();
    if (block_editor_open_) {
        emit tab_.statusMessage(EditorWidget::tr("Preview edit discarded: left preview with a block editor open."));
    }
    block_editor_open_ = false;
    rerender_deferred_ = false;
    rerender_scheduled_ = false;
    tab_.stack_->setCurrentWidget(tab_.view_);
    active_ = false;
    emit tab_.previewModeChanged(false);
}

// Pages -------------------------------------------------------------------------------

QWidget* TabPreview::markdown_page() {
    IMarkdownPreviewProvider* provider = host_ ? host_->markdown_provider : nullptr;
    if (provider != nullptr && markdown_page_ == nullptr) {
        if (QWidget* page = provider->create_preview(&tab_)) {
            markdown_page_ = page;
            tab_.stack_->addWidget(page);
            QPointer<EditorWidget> tab(&tab_);
            // The page calls from inside its own message dispatch; the event
            // is handled on the next turn, never after the tab is gone.
            provider->set_edit_handler(page, [tab](const PreviewEditEvent& event) {
                if (tab.isNull()) return;
                QMetaObject::invokeMethod(
                    tab.data(), [tab, copy = event] { tab->on_preview_edit_event(copy); }, Qt::QueuedConnection);
            });
        }
    }
    if (provider != nullptr && markdown_page_ != nullptr) {
        render_markdown_into_page(whole_text());
        return markdown_page_;
    }
    render_plain();
    return tab_.plain_preview_;
}

QWidget* TabPreview::html_page() {
    IHtmlViewerProvider* provider = host_ ? host_->html_provider : nullptr;
    if (provider != nullptr && html_page_ == nullptr) {
        if (QWidget* page = provider->create_preview(&tab_)) {
            html_page_ = page;
            tab_.stack_->addWidget(page);
        }
    }
    if (html_page_ != nullptr && render_html_now()) return html_page_;
    emit tab_.statusMessage(EditorWidget::tr("HTML preview needs the system web engine, which is not available."));
    return nullptr;
}

void TabPreview::render_plain() {
    if (tab_.plain_preview_ == nullptr) {
        tab_.plain_preview_ = new MarkdownPreview(&tab_);
        tab_.stack_->addWidget(tab_.plain_preview_);
    }
    tab_.plain_preview_->setFont(FontManager::instance().editorFont());
    tab_.plain_preview_->render_markdown(QString::fromStdString(whole_text()));
}

void TabPreview::render_markdown_into_page(std::string text) {
    host_->markdown_provider->render_markdown(markdown_page_, QString::fromStdString(text), preview_font_pt());
    rendered_ = std::move(text);
}

bool TabPreview::render_html_now() {
    IHtmlViewerProvider* provider = host_ ? host_->html_provider : nullptr;
    if (provider == nullptr || html_page_ == nullptr || !tab_.document_) return false;
    const std::string bytes = whole_text();
    const QString path = QString::fromStdString(editor::path_to_utf8(tab_.document_->path));
    return provider->render_html(html_page_, QByteArray::fromStdString(bytes), path);
}

void TabPreview::drop_pages() {
    delete markdown_page_.data();
    delete html_page_.data();
}

// Rendering again -----------------------------------------------------------------------

void TabPreview::render_now() {
    if (!active_ || !tab_.document_) return;
    if (tab_.document_->table.size() > kMaxPreviewBytes) {
        reset_to_source();
        emit tab_.statusMessage(EditorWidget::tr("Preview is off for documents over 16 MiB."));
        return;
    }
    block_editor_open_ = false;
    rerender_deferred_ = false;
    rerender_scheduled_ = false;  // this render covers a queued one
    emit tab_.previewModeChanged(true);
    if (is_html()) {
        render_html_now();
        return;
    }
    IMarkdownPreviewProvider* provider = host_ ? host_->markdown_provider : nullptr;
    if (markdown_page_ != nullptr && provider != nullptr && tab_.stack_->currentWidget() == markdown_page_) {
        render_markdown_into_page(whole_text());
    } else if (tab_.plain_preview_ != nullptr) {
        render_plain();
    }
}

void TabPreview::on_document_change(const editor::Document::Change& change) {
    // Neither an encoding nor a line-index step changes the text shown.
    if (change.kind == editor::Document::Change::kEncoding || change.kind == editor::Document::Change::kLineIndex) {
        return;
    }
    if (applying_edit_ || rerender_scheduled_) return;
    rerender_scheduled_ = true;
    QTimer::singleShot(0, &tab_, [this] {
        // Nothing when the preview was left or rendered meanwhile.
        if (rerender_scheduled_) render_now();
    });
}

void TabPreview::refresh_for_appearance() {
    if (!active_ || !tab_.document_ || !is_markdown()) return;
    if (block_editor_open_) {
        rerender_deferred_ = true;
        return;
    }
    render_now();
}

// Page events and edits -----------------------------------------------------------------

void TabPreview::on_edit_event(const PreviewEditEvent& event) {
    if (!active_) return;
    switch (event.kind) {
    case PreviewEditEvent::EditBegin:
        block_editor_open_ = true;
        edit_taken_ = false;
        emit tab_.previewModeChanged(true);
        break;
    case PreviewEditEvent::EditEnd:
        block_editor_open_ = false;
        if (rerender_deferred_) {
            rerender_deferred_ = false;
            render_now();
        }
        emit tab_.previewModeChanged(true);
        break;
    case PreviewEditEvent::Edit:
        // Only the block editor the page opened gives an edit, and only one.
        if (!block_editor_open_ || edit_taken_) {
            qWarning("EditorWidget: ignored a preview edit that no open block editor gave");
            return;
        }
        edit_taken_ = true;
        apply_edit(event.first_line, event.end_line, event.text);
        break;
    default:
        break;
    }
}

void TabPreview::refuse(const QString& message) {
    emit tab_.statusMessage(message);
    render_now();
}

bool TabPreview::lines_match_render(unsigned ls, unsigned le) const {
    const editor::PieceTable& table = tab_.document_->table;
    if (ls >= le || le > table.line_count()) return false;
    const auto rendered = line_span(rendered_, ls, le);
    if (!rendered) return false;
    const uint64_t start = table.offset_of_line(ls);
    const uint64_t end = le < table.line_count() ? table.offset_of_line(le) : table.size();
    if (end - start != rendered->second - rendered->first) return false;
    const std::optional<std::string> lines = table.try_substr(start, end - start);
    return lines && rendered_.compare(rendered->first, rendered->second - rendered->first, *lines) == 0;
}

void TabPreview::apply_edit(int ls, int le, const QString& text) {
    if (!tab_.document_ || !active_ || !is_markdown()) return;
    if (ls < 0 || le < 0) {
        refuse(EditorWidget::tr("Preview edit ignored: bad line range."));
        return;
    }
    if (tab_.is_read_only()) {
        refuse(EditorWidget::tr("Preview edit ignored: the document is read-only."));
        return;
    }
    const editor::PieceTable& table = tab_.document_->table;
    if (table.is_progressive()) {
        refuse(EditorWidget::tr("Preview edit ignored: still indexing this file. Try again shortly."));
        return;
    }
    const auto first = static_cast<unsigned>(ls);
    const auto end = static_cast<unsigned>(le);
    std::optional<BlockEdit> edit;
    if (lines_match_render(first, end)) edit = block_edit(table, first, end, text.toStdString());
    if (!edit) {
        refuse(EditorWidget::tr("Preview edit ignored: stale block range."));
        return;
    }
    applying_edit_ = true;
    tab_.controller_->replace_primary(edit->start, edit->end, QString::fromStdString(edit->text));
    applying_edit_ = false;
    // The page applied the same edit to its copy and shows it already.
    rendered_ = whole_text();
}

// PDF export ---------------------------------------------------------------------------

bool TabPreview::export_pdf(const QString& path, std::function<void(bool)> done) {
    IMarkdownPreviewProvider* provider = host_ ? host_->markdown_provider : nullptr;
    if (provider == nullptr || markdown_page_ == nullptr || !tab_.document_) return false;
    block_editor_open_ = false;
    if (!provider->supports_pdf_export()) return false;
    QPointer<EditorWidget> tab(&tab_);
    QPointer<QWidget> page(markdown_page_);
    provider->export_pdf(markdown_page_, QString::fromStdString(whole_text()), path, preview_font_pt(),
                         [this, tab, page, done = std::move(done)](bool ok) {
                             // The export replaced the page's content: show the
                             // document again, then report.
                             if (!tab.isNull() && !page.isNull() && host_->markdown_provider != nullptr) {
                                 render_markdown_into_page(whole_text());
                             }
                             if (done) done(ok);
                         });
    return true;
}

}  // namespace zun_app
