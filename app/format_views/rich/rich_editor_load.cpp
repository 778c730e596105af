// The rich-document tab's loading: reading the file through the codec,
// books chapter by chapter between event-loop turns, the base kept for
// recovery, extracted PDF text, and the metadata (description) editor.
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <string>

#include "app/format_views/rich/codec/layout_rest.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/codec/rich_document_builder.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/regular_bytes.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "editor/io/fnv1a64.h"
#include "richtext/document_properties.h"
#include "richtext/rich_format_codec.h"

namespace zun_app {
bool RichEditorWidget::load_file(const std::filesystem::path& path) {
    QByteArray bytes;
    std::string error;
    if (!read_regular_bytes(path, bytes, &error)) {
        qWarning("rich: %s: %s", path.c_str(), error.c_str());
        return false;
    }
    leave_description_unsaved();
    if (codec_ == nullptr) return false;
    if (!begin_load(bytes)) {
        if (partial_) {
            // What the stopped load left is only part of the book: it is not
            // edited or saved.
            paper_->setReadOnly(true);
            emit statusMessage(tr("The book could not be read again: only part of it is shown, and it cannot be "
                                  "saved. Reopen the file to edit it."));
        }
        return false;
    }

    const bool has_metadata = paper_->document()->property(richtext::kPropMetadata).isValid();
    description_separator_->setVisible(has_metadata);
    description_toggle_->setVisible(has_metadata);
    set_path(path);
    take_base(path, bytes);
    emit pathChanged();
    // A book still arriving says so once all of it is in.
    if (!loading_) {
        emit dirtyChanged(false);
        emit wordCountChanged(word_count());
    }
    return true;
}

bool RichEditorWidget::begin_load(const QByteArray& bytes) {
    cancel_progressive_load();
    // A partial book was made read-only; a whole one is as editable as the
    // paper was before.
    if (partial_) paper_->setReadOnly(read_only_before_load_);
    word_count_timer_->stop();
    // The document's signals wait until the document is in.
    const QScopedValueRollback<bool> quiet(signals_held_, true);
    QTextDocument* document = paper_->document();
    {
        // The document is filled and the caret put back at its start while
        // its layout rests: a caret moved on a document not yet laid out
        // would have all of it laid out at once. Afterwards the sheet lays
        // it out a screenful at a time.
        const LayoutRest resting(*document);
        builder_ = codec_->begin_read(bytes, *document);
        if (builder_ == nullptr) {
            if (!codec_->read(bytes, *document)) return false;
        } else {
            builder_->begin();
            if (builder_->fragment_count() > 0) {
                document->setUndoRedoEnabled(false);
                builder_->assemble_batch(kFirstBatch);
            }
        }
        refresh_after_batch(true);
    }
    partial_ = false;
    if (builder_ == nullptr) {
        document->setModified(false);
        document->clearUndoRedoStacks();
        return true;
    }
    if (builder_->next_chapter() >= builder_->fragment_count()) {
        builder_->finish();
        builder_.reset();
        document->setUndoRedoEnabled(true);
        document->clearUndoRedoStacks();
        document->setModified(false);
        return true;
    }
    loading_ = true;
    read_only_before_load_ = paper_->isReadOnly();
    paper_->setReadOnly(true);
    show_load_indicator(builder_->fragment_count());
    update_load_indicator(builder_->next_chapter());
    schedule_next_batch();
    return true;
}

void RichEditorWidget::schedule_next_batch() {
    const uint32_t generation = load_generation_;
    QTimer::singleShot(0, this, [this, generation] { run_batch(generation); });
}

void RichEditorWidget::run_batch(uint32_t generation) {
    if (generation != load_generation_ || builder_ == nullptr) return;
    const bool more = builder_->assemble_batch(kLaterBatch);
    update_load_indicator(builder_->next_chapter());
    if (more) {
        schedule_next_batch();
    } else {
        finalize_progressive_load();
    }
}

void RichEditorWidget::finalize_progressive_load() {
    QTextDocument* document = paper_->document();
    paper_->constrain_images();
    builder_->finish();
    builder_.reset();
    loading_ = false;
    paper_->setReadOnly(read_only_before_load_);
    document->setUndoRedoEnabled(true);
    document->clearUndoRedoStacks();
    document->setModified(false);
    hide_load_indicator();
    emit wordCountChanged(word_count());
    emit dirtyChanged(false);
}

void RichEditorWidget::cancel_progressive_load() {
    ++load_generation_;
    builder_.reset();
    if (!loading_) return;
    loading_ = false;
    // The chapters that arrived stay: the document is part of a book now.
    partial_ = true;
    paper_->setReadOnly(read_only_before_load_);
    QTextDocument* document = paper_->document();
    document->setUndoRedoEnabled(true);
    document->clearUndoRedoStacks();
    hide_load_indicator();
}

void RichEditorWidget::refresh_after_batch(bool to_start) {
    paper_->relayout_paper();
    paper_->constrain_images();
    if (!to_start) return;
    // The caret at the start is at the top left.
    paper_->setTextCursor(QTextCursor(paper_->document()));
    paper_->verticalScrollBar()->setValue(0);
    paper_->horizontalScrollBar()->setValue(0);
}

void RichEditorWidget::show_load_indicator(int total) {
    progress_->setFormat(tr("Loading book… %v / %m"));
    progress_->setRange(0, total);
    progress_->setValue(0);
    progress_->show();
}

void RichEditorWidget::update_load_indicator(int done) { progress_->setValue(done); }

void RichEditorWidget::hide_load_indicator() { progress_->hide(); }

void RichEditorWidget::take_base(const std::filesystem::path& path, const QByteArray& bytes) {
    base_bytes_.clear();
    base_fingerprint_.reset();
    if (recovery_codec_ == nullptr || bytes.isEmpty()) return;
    base_bytes_ = bytes;
    const std::optional<editor::recovery::FileStamp> stamp = editor::recovery::stamp_of(path);
    if (!stamp) return;
    base_fingerprint_ = editor::recovery::Fingerprint{
        static_cast<uint64_t>(bytes.size()), stamp->mtime_ms,
        editor::fnv1a64(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))};
}

void RichEditorWidget::set_codec(const richtext::IRichFormatCodec* codec) {
    if (codec == codec_) return;
    codec_ = codec;
    const PluginRichCodec* before = recovery_codec_;
    pick_recovery_codec();
    build_toolbar();
    if (recovery_codec_ == before) return;
    if (before != nullptr && recovery_codec_ == nullptr) tell_recovery_off();
    // The base is the file in the new format, as written.
    QByteArray bytes;
    if (recovery_codec_ != nullptr && !path_.empty() && read_regular_bytes(path_, bytes)) {
        take_base(path_, bytes);
    } else {
        take_base(path_, {});
    }
}

void RichEditorWidget::set_extracted_text(const QString& text) {
    cancel_progressive_load();
    if (partial_) paper_->setReadOnly(read_only_before_load_);
    partial_ = false;
    leave_description_unsaved();
    {
        // The new text says it is modified once, below.
        const QScopedValueRollback<bool> quiet(signals_held_, true);
        paper_->setPlainText(text);
        paper_->document()->setModified(true);
        paper_->setTextCursor(QTextCursor(paper_->document()));
    }
    description_toggle_->hide();
    description_separator_->hide();
    emit dirtyChanged(true);
}

void RichEditorWidget::toggle_description() {
    if (!description_shown_) {
        const QByteArray metadata = paper_->document()->property(richtext::kPropMetadata).toByteArray();
        {
            // Showing the block changes nothing.
            const QSignalBlocker quiet(description_);
            description_->setPlainText(QString::fromUtf8(metadata));
        }
        set_description_mode(true);
        description_->setFocus();
    } else {
        flush_description();
        set_description_mode(false);
        paper_->setFocus();
    }
}

void RichEditorWidget::flush_description() {
    const QByteArray text = description_->toPlainText().toUtf8();
    QTextDocument* document = paper_->document();
    if (text == document->property(richtext::kPropMetadata).toByteArray()) return;
    document->setProperty(richtext::kPropMetadata, text);
    document->setModified(true);
}

void RichEditorWidget::leave_description_unsaved() {
    if (description_shown_) set_description_mode(false);
}

void RichEditorWidget::set_description_mode(bool shown) {
    description_shown_ = shown;
    stack_->setCurrentWidget(shown ? static_cast<QWidget*>(description_) : paper_);
    {
        const QSignalBlocker quiet(description_toggle_);
        description_toggle_->setChecked(shown);
    }
    description_toggle_->setProperty("svgIcon", QString::fromLatin1(shown ? kHideDescriptionIcon : kShowDescriptionIcon));
    retint(description_toggle_);
    description_toggle_->setToolTip(shown ? tr("Back to document") : tr("Edit metadata (description)"));
    for (QWidget* control : lockable_controls_) control->setEnabled(!shown);
}

}  // namespace zun_app
