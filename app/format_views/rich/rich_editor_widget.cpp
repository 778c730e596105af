#include "app/format_views/rich/rich_editor_widget.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "editor/io/atomic_file_writer.h"

namespace zun_app {

RichEditorWidget::RichEditorWidget(const PluginRichCodec* codec, editor::PluginManager& plugins, QWidget* parent)
    : PlaceholderTab(parent), codec_(codec), plugins_(plugins) {
    view_ = new PaperTextEdit(this);
    view_->setReadOnly(true);
    column()->setContentsMargins(0, 0, 0, 0);
    // The text takes the whole tab; the message line stays empty.
    column()->insertWidget(1, view_, 100);
    connect(view_->document(), &QTextDocument::modificationChanged, this, &DocumentTab::dirtyChanged);
    connect(view_, &PaperTextEdit::statusMessage, this, &RichEditorWidget::statusMessage);
}

bool RichEditorWidget::load_file(const std::filesystem::path& path) {
    if (codec_ == nullptr) {
        failure_reason_ = "no codec";
        return false;
    }
    std::string bytes;
    if (!read_regular(path, bytes)) return false;
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!codec_->read(data, *view_->document())) {
        failure_reason_ = codec_->last_error().toStdString();
        return false;
    }
    view_->relayout_paper();
    view_->constrain_images();
    set_path(path);
    emit wordCountChanged(view_->toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
    return true;
}

QTextDocument* RichEditorWidget::document() const { return view_->document(); }

void RichEditorWidget::set_extracted_text(const QString& text) {
    view_->setPlainText(text);
    set_path({});
    view_->document()->setModified(true);
}

void RichEditorWidget::restore_recovery(const editor::recovery::Record&) {
    emit statusMessage(tr("Unsaved changes of rich documents cannot be restored yet; the record is kept."));
}

bool RichEditorWidget::is_dirty() const { return view_->document()->isModified(); }

bool RichEditorWidget::save() {
    if (!is_dirty()) return !path_empty();
    emit statusMessage(tr("Saving in this format is not available yet."));
    return false;
}

bool RichEditorWidget::save_as(const std::filesystem::path& target) {
    if (!is_dirty()) return PlaceholderTab::save_as(target);
    if (target.extension() != ".txt") {
        emit statusMessage(tr("Saving in this format is not available yet; save as a .txt file."));
        return false;
    }
    editor::AtomicFileWriter writer;
    const QByteArray text = view_->toPlainText().toUtf8();
    if (!writer.open(target) || !writer.write(std::string_view(text.constData(), static_cast<size_t>(text.size()))) ||
        !writer.commit())
        return false;
    view_->document()->setModified(false);
    set_path(target);
    return true;
}

void RichEditorWidget::copy() { view_->copy(); }

void RichEditorWidget::select_all() { view_->selectAll(); }

}  // namespace zun_app
