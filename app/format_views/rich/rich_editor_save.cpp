// The rich-document tab's saving: the document handed to the save pipeline,
// which writes it through the plug-in that writes the target's extension (or
// as plain text) into a temporary file that replaces the target.
#include <QFile>
#include <QTextDocument>

#include "app/format_views/rich/foreign_rtf_question.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/regular_bytes.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/save_pipeline/save_document.h"
#include "richtext/rich_format_codec.h"

namespace zun_app {
namespace {

QString file_name_of(const std::filesystem::path& path) { return QFile::decodeName(path.filename().c_str()); }

// Whether `codec` reads files with the extension of `path`.
bool claims(const richtext::IRichFormatCodec* codec, const std::filesystem::path& path) {
    if (codec == nullptr) return false;
    const QString extension = QString::fromStdString(save_extension(path));
    return codec->extensions().contains(extension, Qt::CaseInsensitive);
}

}  // namespace

bool RichEditorWidget::save() {
    if (path_.empty()) return false;
    if (!recovery_decision_pending() && !loading_ && !partial_ && !agree_to_save_over_foreign_file()) return false;
    return write_to(path_);
}

bool RichEditorWidget::agree_to_save_over_foreign_file() {
    if (foreign_save_agreed_ == path_ || !rtf_written_by_another_program(path_)) return true;
    switch (foreign_save_question()(this, file_name_of(path_))) {
    case ForeignSaveAnswer::Save:
        foreign_save_agreed_ = path_;
        return true;
    case ForeignSaveAnswer::SaveAs:
        last_save_cancelled_ = false;  // the save road offers Save As
        return false;
    case ForeignSaveAnswer::Cancel:
        break;
    }
    last_save_cancelled_ = true;
    return false;
}

bool RichEditorWidget::save_as(const std::filesystem::path& target) {
    if (!write_to(target)) return false;
    const bool moved = target != path_;
    set_path(target);
    // Unsaved edits are kept as the codec's patch against a file in its own
    // format; over a file of another format such a patch could never apply.
    if (recovery_codec_ != nullptr && !claims(codec_, target)) {
        recovery_codec_ = nullptr;
        take_base(target, {});
        tell_recovery_off();
    }
    if (moved) emit pathChanged();
    return true;
}

bool RichEditorWidget::write_to(const std::filesystem::path& path) {
    // The user has been told why: the window offers no Save As then.
    last_save_cancelled_ = recovery_decision_pending() || loading_ || partial_;
    if (recovery_decision_pending()) {
        emit statusMessage(tr("Answer the recovery banner before saving"));
        return false;
    }
    // Only part of the book is in the document: writing it would cut the
    // file short.
    if (loading_) {
        emit statusMessage(tr("The book is still loading"));
        return false;
    }
    if (partial_) {
        emit statusMessage(tr("Only part of the book is loaded; it is not saved. Reopen the file to edit it."));
        return false;
    }
    if (description_shown_) flush_description();

    SaveSource source;
    source.kind = SourceKind::Rich;
    source.document = paper_->document();
    SaveFailure failure;
    if (!save_document(path, source, plugins_, &failure)) {
        emit statusMessage(
            tr("Could not save %1: %2").arg(file_name_of(path), QString::fromStdString(failure.reason)));
        return false;
    }

    if (recovery_codec_ != nullptr) {
        // The base is what was written, read back.
        QByteArray written;
        if (!read_regular_bytes(path, written)) written.clear();
        take_base(path, written);
    }
    paper_->document()->setModified(false);
    return true;
}

}  // namespace zun_app
