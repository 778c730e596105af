// The editor tab's saving road: the refusals before anything is written (a
// pending recovery decision, a document frozen by a change on disk, a path
// whose last load failed), the question for a character the encoding cannot
// hold, the question before replacing a file the user may not write, the
// write through the save pipeline and the bookkeeping after it; the dirty,
// read-only and path accessors, the encoding and line-ending commands and
// the edit commands forwarded to the edit controller.
#include <QGuiApplication>
#include <QInputMethod>
#include <QMessageBox>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/encoding_display_name.h"
#include "app/editor_tab/helpers/line_col_for_offset.h"
#include "app/save_pipeline/save_document.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"

namespace zun_app {

namespace {

using editor::encoding::TextEncoding;

QString display_file_name(const std::filesystem::path& path) {
    return QString::fromStdString(editor::path_to_utf8(path.filename()));
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.lexically_normal() == b.lexically_normal()) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// An existing regular file that the user may not write: no write permission
// for the class the user belongs to, or, for root (whom permissions do not
// stop), no write bit at all.
bool write_protected(const std::filesystem::path& target) {
    struct stat st{};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

}  // namespace

// Accessors ---------------------------------------------------------------------------

bool EditorWidget::is_dirty() const {
    if (recovery_decision_pending()) return true;
    return document_ && document_->dirty();
}

bool EditorWidget::is_read_only() const { return controller_ && controller_->read_only; }

void EditorWidget::set_read_only(bool read_only) {
    user_read_only_ = read_only;
    if (controller_) controller_->read_only = read_only || frozen_;
    if (view_ && view_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool EditorWidget::path_empty() const { return !document_ || document_->path.empty(); }

std::filesystem::path EditorWidget::current_path() const { return document_ ? document_->path : std::filesystem::path(); }

TextEncoding EditorWidget::current_encoding() const { return document_ ? document_->encoding : TextEncoding::Utf8; }

editor::EolKind EditorWidget::current_eol() const { return document_ ? document_->eol : editor::EolKind::Lf; }

// Encodings and line endings ------------------------------------------------------

void EditorWidget::set_eol(editor::EolKind kind) {
    if (document_ && !frozen_) document_->set_eol(kind);
}

void EditorWidget::set_encoding(TextEncoding encoding) {
    if (!document_ || frozen_) return;
    document_->set_encoding(encoding);
    emit dirtyChanged(is_dirty());
}

bool EditorWidget::can_convert_encoding() const {
    return document_ && !frozen_ && document_->limits.encoding_change && !document_->keep_bytes;
}

// Saving ----------------------------------------------------------------------------

bool EditorWidget::save() {
    if (!document_ || document_->path.empty()) return false;
    return save_as(document_->path);
}

bool EditorWidget::save_as(const std::filesystem::path& target) {
    last_save_cancelled_ = false;
    if (!document_) return false;
    try {
        return save_as_unguarded(target);
    } catch (const std::exception& e) {
        qWarning("EditorWidget::save_as failed: %s", e.what());
    } catch (...) {
        qWarning("EditorWidget::save_as failed: unknown exception");
    }
    last_save_cancelled_ = false;
    return false;
}

bool EditorWidget::save_as_unguarded(const std::filesystem::path& target) {
    if (recovery_decision_pending()) {
        last_save_cancelled_ = true;
        emit statusMessage(tr("Answer the recovery banner before saving"));
        return false;
    }
    if (frozen_) {
        // The mapping no longer holds the text that was loaded: whatever
        // would be written is a mix of old and new bytes.
        last_save_cancelled_ = true;
        emit statusMessage(tr("%1 changed on disk while open; reload it before saving.").arg(banner_name()));
        return false;
    }
    if (failed_load_path_ && same_path(*failed_load_path_, target)) {
        // The flag stays clear: the save road goes on to Save As.
        emit statusMessage(tr("%1 could not be opened (%2); it is not saved over. Choose another name.")
                               .arg(display_file_name(target), QString::fromStdString(failed_load_reason_)));
        return false;
    }
    if (!resolve_unmappable()) return false;
    if (!confirm_read_only_target(target)) {
        last_save_cancelled_ = true;
        return false;
    }

    const bool renamed = target != document_->path;
    SaveSource source;
    source.kind = SourceKind::Plain;
    source.buffer = &document_->table;
    source.eol = document_->eol;
    source.encoding = document_->encoding;
    source.keep_bytes = document_->keep_bytes;
    SaveFailure failure;
    if (!save_document(target, source, plugins_, &failure)) {
        emit statusMessage(tr("Could not save %1: %2")
                               .arg(display_file_name(target), QString::fromStdString(failure.reason)));
        return false;
    }
    after_save(target, renamed);
    return true;
}

bool EditorWidget::resolve_unmappable() {
    const std::optional<editor::encoding::Unmappable> position = document_->first_unmappable();
    if (!position) return true;
    const int answer = ask_unmappable(*position);
    if (answer == kGoToCharacter) {
        reveal_offset(position->offset);
        last_save_cancelled_ = true;
        return false;
    }
    if (answer != kSaveAsUtf8) {
        last_save_cancelled_ = true;
        return false;
    }
    document_->set_encoding(TextEncoding::Utf8);
    if (document_->encoding != TextEncoding::Utf8) {
        emit statusMessage(tr("This document cannot be converted to UTF-8."));
        last_save_cancelled_ = true;
        return false;
    }
    emit dirtyChanged(is_dirty());
    return true;
}

int EditorWidget::ask_unmappable(const editor::encoding::Unmappable& position) {
    const QString encoding = encoding_display_name(current_encoding());
    const uint64_t offset = std::min<uint64_t>(position.offset, document_->table.size());
    const QString line = QString::number(one_based_saturated(document_->table.line_at(offset)));
    QString text;
    if (position.invalid_byte) {
        text = tr("The byte 0x%1 on line %2 cannot be written in %3.")
                   .arg(QStringLiteral("%1").arg(position.code_point & 0xFF, 2, 16, QLatin1Char('0')).toUpper(),
                        line, encoding);
    } else {
        const char32_t code_point = position.code_point;
        text = tr("The character “%1” (U+%2) on line %3 cannot be written in %4.")
                   .arg(QString::fromUcs4(&code_point, 1),
                        QStringLiteral("%1").arg(position.code_point, 4, 16, QLatin1Char('0')).toUpper(), line,
                        encoding);
    }
    if (unmappable_question_) {
        const int answer = unmappable_question_(text);
        return answer == kSaveAsUtf8 || answer == kGoToCharacter ? answer : kCancelSave;
    }

    QMessageBox box(this);
    box.setWindowTitle(tr("Cannot Save"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    QPushButton* utf8 = box.addButton(tr("Save as UTF-8"), QMessageBox::AcceptRole);
    QPushButton* go_to = box.addButton(tr("Go to Character"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == utf8) return kSaveAsUtf8;
    if (box.clickedButton() == go_to) return kGoToCharacter;
    return kCancelSave;
}

// The atomic writer replaces a file through its folder, which would let a
// save silently replace a file its owner protected; only an explicit
// Overwrite does that (the writer keeps the file's mode).
bool EditorWidget::confirm_read_only_target(const std::filesystem::path& target) {
    if (!write_protected(target)) return true;
    const QString text = tr("%1 is read-only. Overwrite it anyway? Its permissions stay as they are.")
                             .arg(display_file_name(target));
    if (overwrite_question_) return overwrite_question_(text);

    QMessageBox box(this);
    box.setWindowTitle(tr("Read-Only File"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == overwrite;
}

void EditorWidget::after_save(const std::filesystem::path& target, bool renamed) {
    document_->mark_saved_at(target);
    capture_base_fingerprint();
    if (forced_encoding_) forced_encoding_ = document_->encoding;
    if (renamed) emit pathChanged();
    emit dirtyChanged(false);
    sidecar_key_ = {};
    capture_disk_stamp();
    arm_file_watcher();
}

// Edit commands -----------------------------------------------------------------------

void EditorWidget::undo() {
    if (controller_) {
        controller_->undo();
    } else if (document_ && !frozen_) {
        document_->undo();
    }
}

void EditorWidget::redo() {
    if (controller_) {
        controller_->redo();
    } else if (document_ && !frozen_) {
        document_->redo();
    }
}

void EditorWidget::cut() {
    if (controller_) controller_->cut();
}

void EditorWidget::copy() {
    if (controller_) controller_->copy();
}

void EditorWidget::paste() {
    if (controller_) controller_->paste();
}

void EditorWidget::select_all() {
    if (controller_) controller_->select_all();
}

}  // namespace zun_app
