// The rich-document tab's crash recovery: unsaved edits captured as the
// format plug-in's patch against the file's bytes (the base), and a stored
// patch laid back over the file at the next start, at once when the file is
// the one the edits were made on, else through the recovery banner. While
// the banner waits the tab is read-only, counts as dirty, refuses to save and
// replaces nothing.
#include <QFile>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <system_error>

#include "app/format_views/rich/codec/rich_document_builder.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/help/help_links.h"
#include "app/settings_themes/widgets/recovery_banner.h"
#include "editor/recovery/recovery_record.h"
#include "richtext/document_properties.h"

namespace zun_app {
namespace {

std::string kind_of(const PluginRichCodec& codec) { return "plugin:" + codec.plugin_id().toStdString(); }

}  // namespace

bool RichEditorWidget::can_recover() const { return recovery_codec_ != nullptr && !path_.empty(); }

bool RichEditorWidget::recovery_decision_pending() const { return pending_recovery_.has_value(); }

RecoveryCapture RichEditorWidget::capture_recovery() const {
    RecoveryCapture capture;
    QTextDocument* document = paper_->document();
    if (!can_recover()) {
        // A document that lost its recovery channel by Save As has its old
        // record removed once it is saved: that record names the old
        // plug-in's patch.
        if (recovery_off_told_ && !document->isModified()) capture.status = RecoveryCapture::kNothingToKeep;
        return capture;
    }
    if (recovery_decision_pending()) {
        capture.status = RecoveryCapture::kNotYet;
        return capture;
    }
    // A book still arriving is not the document the user edits: the stored
    // record stays as it is.
    if (loading_) return capture;
    if (!document->isModified()) {
        capture.status = RecoveryCapture::kNothingToKeep;
        return capture;
    }
    if (base_bytes_.isEmpty()) return capture;
    const std::optional<QByteArray> patch = recovery_codec_->recovery_diff(base_bytes_, *document);
    if (!patch) return capture;
    capture.status = RecoveryCapture::kReady;
    capture.kind = kind_of(*recovery_codec_);
    capture.base = base_fingerprint_;
    capture.path = path_.string();
    capture.payload = patch->toStdString();
    return capture;
}

int RichEditorWidget::restore_recovery(const editor::recovery::Record& record) {
    end_recovery(false);
    const std::filesystem::path path(record.path);
    if (recovery_codec_ == nullptr || record.kind != kind_of(*recovery_codec_) || record.path.empty() ||
        record.payload.empty())
        return fail_recovery();
    const QByteArray payload = QByteArray::fromStdString(record.payload);
    const QString name = QFile::decodeName(path.filename().c_str());

    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        cancel_progressive_load();
        if (partial_) paper_->setReadOnly(read_only_before_load_);
        partial_ = false;
        leave_description_unsaved();
        {
            const QScopedValueRollback<bool> quiet(signals_held_, true);
            paper_->clear();
            paper_->document()->clearUndoRedoStacks();
            paper_->document()->setModified(false);
        }
        take_base(path, {});
        set_path(path);
        emit pathChanged();
        begin_recovery({payload, name});
        recovery_banner_->show_base_missing(name);
        return kRestoreBaseMissing;
    }
    if (error || status.type() != std::filesystem::file_type::regular) return fail_recovery();

    const bool shows_it = path_ == path && !is_dirty() && !base_bytes_.isEmpty();
    if (!shows_it) {
        if (!load_file(path)) return fail_recovery();
        // The edits go over the whole file: a book still arriving is
        // completed now.
        while (loading_ && builder_ != nullptr) {
            if (!builder_->assemble_batch(kLaterBatch)) finalize_progressive_load();
        }
    }
    if (base_bytes_.isEmpty()) return fail_recovery();

    const PendingRecovery pending{payload, name};
    if (record.base && base_fingerprint_ && *record.base == *base_fingerprint_) {
        size_t failing_hunk = 0;
        const PluginRichCodec::RecoveryApply result = apply_into_view(base_bytes_, payload, &failing_hunk);
        if (result == PluginRichCodec::RecoveryApply::Applied) return kRestoreApplied;
        return hold_unapplied(result, failing_hunk, pending);
    }
    // The file changed: the edits are offered only when they fit it, and the
    // view shows the file as stored until the user applies them.
    QTextDocument scratch;
    size_t failing_hunk = 0;
    const PluginRichCodec::RecoveryApply result =
        recovery_codec_->recovery_apply(base_bytes_, payload, scratch, &failing_hunk);
    if (result != PluginRichCodec::RecoveryApply::Applied) return hold_unapplied(result, failing_hunk, pending);
    begin_recovery(pending);
    recovery_banner_->show_conflict(name, false);
    return kRestoreConflict;
}

PluginRichCodec::RecoveryApply RichEditorWidget::apply_into_view(const QByteArray& base, const QByteArray& patch,
                                                                 size_t* failing_hunk) {
    if (recovery_codec_ == nullptr) return PluginRichCodec::RecoveryApply::Failed;
    cancel_progressive_load();
    QTextDocument* document = paper_->document();
    {
        const QScopedValueRollback<bool> quiet(signals_held_, true);
        const PluginRichCodec::RecoveryApply result =
            recovery_codec_->recovery_apply(base, patch, *document, failing_hunk);
        if (result != PluginRichCodec::RecoveryApply::Applied) return result;
        // What a stopped load left is replaced by the whole edited document.
        if (partial_) paper_->setReadOnly(read_only_before_load_);
        partial_ = false;
        document->clearUndoRedoStacks();
        refresh_after_batch(true);
        const bool has_metadata = document->property(richtext::kPropMetadata).isValid();
        description_separator_->setVisible(has_metadata);
        description_toggle_->setVisible(has_metadata);
        document->setModified(true);
    }
    emit dirtyChanged(is_dirty());
    emit contentChanged();
    emit wordCountChanged(word_count());
    return PluginRichCodec::RecoveryApply::Applied;
}

void RichEditorWidget::begin_recovery(PendingRecovery pending) {
    if (!pending_recovery_) read_only_before_recovery_ = paper_->isReadOnly();
    pending_recovery_ = std::move(pending);
    paper_->setReadOnly(true);
    toolbar_->setEnabled(false);
    emit dirtyChanged(true);
}

void RichEditorWidget::end_recovery(bool discarded) {
    recovery_banner_->hide_banner();
    if (!pending_recovery_) return;
    pending_recovery_.reset();
    paper_->setReadOnly(read_only_before_recovery_);
    toolbar_->setEnabled(true);
    if (discarded) emit recoveryDiscarded();
    emit dirtyChanged(is_dirty());
}

int RichEditorWidget::fail_recovery() {
    begin_recovery({});
    recovery_banner_->show_failed();
    return kRestoreFailed;
}

int RichEditorWidget::hold_unapplied(PluginRichCodec::RecoveryApply result, size_t failing_hunk,
                                     PendingRecovery pending) {
    const QString name = pending.name;
    begin_recovery(std::move(pending));
    if (result == PluginRichCodec::RecoveryApply::Mismatch) {
        recovery_banner_->show_not_fitting(name, static_cast<int>(std::min<size_t>(failing_hunk, INT_MAX)));
        return kRestoreNotFitting;
    }
    recovery_banner_->show_failed();
    return kRestoreFailed;
}

void RichEditorWidget::wire_recovery_banner() {
    recovery_banner_ = new RecoveryBanner(this);
    recovery_banner_->hide();
    // Under the toolbar, above the sheet.
    column_->insertWidget(1, recovery_banner_);
    connect(recovery_banner_, &RecoveryBanner::learnMoreRequested, this,
            [this] { emit helpRequested(help::kRecoveryLink); });
    connect(recovery_banner_, &RecoveryBanner::applyRequested, this, [this] {
        if (!pending_recovery_) return;
        PendingRecovery pending = *pending_recovery_;
        size_t failing_hunk = 0;
        const PluginRichCodec::RecoveryApply result = apply_into_view(base_bytes_, pending.patch, &failing_hunk);
        if (result == PluginRichCodec::RecoveryApply::Applied) {
            end_recovery(false);
        } else {
            hold_unapplied(result, failing_hunk, std::move(pending));
        }
    });
    connect(recovery_banner_, &RecoveryBanner::discardRequested, this, [this] { end_recovery(true); });
    // Open beside is never offered: the patch is not a document of its own.
}

void RichEditorWidget::tell_recovery_off() {
    if (recovery_off_told_) return;
    recovery_off_told_ = true;
    emit statusMessage(tr("Crash recovery is off for this document"));
}

}  // namespace zun_app
