// Interim stand-in (replaced by the open road work): see rich_editor_widget.h.
#include "app/format_views/rich_editor/rich_editor_widget.h"

#include <QFile>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/format_views/rich_editor/plugin_rich_codec.h"
#include "app/save_pipeline/save_document.h"

namespace zun_app {

RichEditorWidget::RichEditorWidget(PluginRichCodec* codec, editor::PluginManager& plugins, QWidget* parent)
    : DocumentTab(parent), codec_(codec), plugins_(plugins), editor_(new QTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    connect(editor_->document(), &QTextDocument::modificationChanged, this, &DocumentTab::dirtyChanged);
    connect(editor_->document(), &QTextDocument::contentsChanged, this, &DocumentTab::contentChanged);
}

bool RichEditorWidget::load_file(const std::filesystem::path& path) {
    if (codec_ == nullptr) return false;
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    const std::optional<PluginRichCodec::Read> read = codec_->read(std::string_view(bytes.constData(), bytes.size()));
    if (!read) return false;
    if (read->html) editor_->setHtml(read->text);
    else editor_->setPlainText(read->text);
    editor_->document()->setModified(false);
    path_ = path;
    emit pathChanged();
    return true;
}

QTextDocument* RichEditorWidget::document() const { return editor_->document(); }

bool RichEditorWidget::is_dirty() const { return editor_->document()->isModified(); }

bool RichEditorWidget::save() { return !path_.empty() && save_as(path_); }

bool RichEditorWidget::save_as(const std::filesystem::path& target) {
    SaveSource source;
    source.kind = SourceKind::Rich;
    source.document = editor_->document();
    if (!save_document(target, source, plugins_)) return false;
    const bool renamed = target != path_;
    path_ = target;
    editor_->document()->setModified(false);
    if (renamed) emit pathChanged();
    return true;
}

void RichEditorWidget::undo() { editor_->undo(); }
void RichEditorWidget::redo() { editor_->redo(); }
void RichEditorWidget::cut() { editor_->cut(); }
void RichEditorWidget::copy() { editor_->copy(); }
void RichEditorWidget::paste() { editor_->paste(); }
void RichEditorWidget::select_all() { editor_->selectAll(); }

}  // namespace zun_app
