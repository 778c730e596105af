// Interim stand-in (replaced by the open-road work): see rich_editor_widget.h.
#include "app/format_views/rich/rich_editor_widget.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zun_app {

RichEditorWidget::RichEditorWidget(PluginRichCodec* codec, editor::PluginManager&, QWidget* parent)
    : PlaceholderTab(parent), codec_(codec), edit_(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
}

QTextDocument* RichEditorWidget::document() const { return edit_->document(); }

void RichEditorWidget::set_extracted_text(const QString& text) {
    edit_->setPlainText(text);
    set_dirty(true);
}

}  // namespace zun_app
