#include "app/editor_tab/preview/markdown_preview.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "app/help/help_context.h"
#include "app/help/help_links.h"

namespace zun_app {

MarkdownPreview::MarkdownPreview(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    setOpenExternalLinks(true);
    help::set_context(this, help::kMarkdownLink);
}

void MarkdownPreview::render_markdown(const QString& markdown) {
    document()->setMarkdown(markdown, QTextDocument::MarkdownFeatures(kMarkdownFeatures));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    verticalScrollBar()->setValue(0);
}

}  // namespace zun_app
