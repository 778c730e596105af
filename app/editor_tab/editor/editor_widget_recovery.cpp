// The editor tab's crash recovery: capturing its unsaved changes as text
// hunks against the file as last loaded or saved (or as the whole text when
// there is no proven base), and laying a stored record back over the file,
// silently when the file is the one the changes were made on, else through
// the recovery banner. While the banner waits for an answer the tab is
// read-only, counts as dirty and refuses to save.
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>

#include <chrono>
#include <system_error>

#include "app/editor_tab/editor/base_job_latch.h"
#include "app/editor_tab/editor/editor_widget.h"
#include "app/help/help_links.h"
#include "app/settings_themes/widgets/recovery_banner.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"
#include "editor/patch/snapshot_hunks.h"

namespace zun_app {

namespace {

std::vector<editor::patch::Hunk> whole_text_hunk(std::string removed, std::string inserted) {
    editor::patch::Hunk hunk;
    hunk.removed = std::move(removed);
    hunk.inserted = std::move(inserted);
    return {std::move(hunk)};
}

QString file_name_of(const std::filesystem::path& path) {
    return QFileInfo(QString::fromStdString(editor::path_to_utf8(path))).fileName();
}

}  // namespace

bool EditorWidget::can_recover() const { return document_ && document_->mode != editor::DocumentMode::HugeSlice; }

RecoveryCapture EditorWidget::capture_recovery() const { return capture(true); }
RecoveryCapture EditorWidget::capture_recovery_without_base() const { return capture(false); }

RecoveryCapture EditorWidget::capture(bool with_base) const {
    RecoveryCapture result;
    // A frozen tab shows a placeholder: the mapping under the text is stale
    // and must not be read. The record on disk stays as it is.
    if (!document_ || document_->mode == editor::DocumentMode::HugeSlice || frozen_) return result;
    if (recovery_pending_) {
        result.status = RecoveryCapture::kNotYet;
        return result;
    }
    const editor::PieceTable& table = document_->table;
    const editor::PieceTable::Snapshot current = table.snapshot();
    const auto& clean = document_->clean_state();
    if (clean && !document_->dirty()) {
        result.status = RecoveryCapture::kNothingToKeep;
        return result;
    }
    if (document_->path.empty() && current.size == 0) {
        result.status = RecoveryCapture::kNothingToKeep;
        return result;
    }
    const bool same_settings = clean && clean->eol == document_->eol && clean->encoding == document_->encoding;
    if (same_settings && editor::snapshot_change_bytes(table, clean->snapshot, current, kRecoveryContext) == 0) {
        result.status = RecoveryCapture::kNothingToKeep;
        return result;
    }
    if (with_base && base_pending_) {
        result.status = RecoveryCapture::kNotYet;
        return result;
    }
    const bool against_clean = with_base && base_ && clean;
    const uint64_t changed = against_clean
                                 ? editor::snapshot_change_bytes(table, clean->snapshot, current, kRecoveryContext)
                                 : current.size;
    if (changed > kRecoveryCapBytes) {
        // Too large to keep: the keeper drops the older record rather than
        // restore it stale after a crash, and the user is told once.
        result.status = RecoveryCapture::kNothingToKeep;
        if (!recovery_too_large_told_) {
            recovery_too_large_told_ = true;
            auto* self = const_cast<EditorWidget*>(this);
            emit self->statusMessage(tr("Unsaved changes are too large for crash recovery"));
        }
        return result;
    }
    std::vector<editor::patch::Hunk> hunks;
    if (against_clean) {
        bool read_ok = true;
        hunks = editor::snapshot_hunks(table, clean->snapshot, current, kRecoveryContext, &read_ok);
        if (!read_ok) return RecoveryCapture{};
        result.base = base_;
    } else if (current.size > 0) {
        std::optional<std::string> text = table.try_substr(current, 0, current.size);
        if (!text) return RecoveryCapture{};
        hunks = whole_text_hunk({}, std::move(*text));
    }
    recovery_too_large_told_ = false;
    result.status = RecoveryCapture::kReady;
    result.kind = "text";
    result.path = editor::path_to_utf8(document_->path);
    if (document_->path.empty()) result.title = title.toStdString();
    result.encoding = std::string(editor::encoding::to_id(document_->encoding));
    result.eol = static_cast<uint8_t>(document_->eol);
    result.payload = editor::patch::encode(hunks);
    return result;
}

void EditorWidget::wait_for_recovery_base(int milliseconds) {
    if (!base_pending_ || !base_latch_) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    if (!base_latch_->wait_until(deadline)) return;  // the watcher takes the later result
    base_job_.waitForFinished();                      // the result is set before the latch opens
    take_base(base_job_.result());
}

int EditorWidget::restore_recovery(const editor::recovery::Record& record,
                                   std::optional<editor::encoding::TextEncoding> encoding) {
    std::optional<std::vector<editor::patch::Hunk>> decoded = editor::patch::decode(record.payload);
    const std::filesystem::path path = std::filesystem::path(std::u8string(record.path.begin(), record.path.end()));
    end_recovery(false);
    if (record.kind != "text" || !decoded || (record.base && record.path.empty())) return fail_recovery();
    std::vector<editor::patch::Hunk> hunks = std::move(*decoded);

    std::optional<editor::EolKind> eol;
    if (record.eol <= 2) eol = static_cast<editor::EolKind>(record.eol);
    const std::optional<editor::encoding::TextEncoding> record_encoding = editor::encoding::from_id(record.encoding);
    const std::vector<uint64_t> recorded = editor::patch::recorded_positions(hunks);

    std::error_code error;
    const std::filesystem::file_status status = record.path.empty() ? std::filesystem::file_status{}
                                                                      : std::filesystem::status(path, error);
    const bool missing = record.path.empty() || status.type() == std::filesystem::file_type::not_found;
    if (missing) {
        if (!record.base && !editor::patch::fits_at({}, hunks)) return fail_recovery();
        document_->replace_all(std::string(), record_encoding.value_or(editor::encoding::TextEncoding::Utf8));
        if (!record.path.empty()) {
            document_->path = path;
            emit pathChanged();
        }
        if (record.base) {
            const QString name = file_name_of(path);
            begin_recovery({std::move(hunks), eol, record_encoding, name});
            recovery_banner_->show_base_missing(name);
            return kRestoreBaseMissing;
        }
        if (!record.path.empty()) {
            const QString name = file_name_of(path);
            std::string text = editor::patch::apply({}, hunks, recorded);
            begin_recovery({whole_text_hunk({}, std::move(text)), eol, std::nullopt, name});
            recovery_banner_->show_file_missing(name);
            return kRestoreFileMissing;
        }
        apply_hunks(hunks, recorded, eol, std::nullopt);
        return kRestored;
    }
    if (error || status.type() != std::filesystem::file_type::regular) return fail_recovery();

    const bool keep = document_->path == path && !document_->dirty() && !frozen_ &&
                      (!encoding || document_->encoding == *encoding);
    if (!keep) {
        int loaded = load_file(path, encoding);
        if (loaded == kCannotDecode) loaded = load_file(path, std::nullopt);
        if (loaded != kLoaded) return fail_recovery();
    }
    const std::string text = document_->table.substr(0, document_->table.size());
    wait_for_recovery_base(kRestoreBaseWaitMs);
    if (record.base && !base_pending_ && base_ && *record.base == *base_ && editor::patch::fits_at(text, hunks)) {
        apply_hunks(hunks, recorded, eol, record_encoding);
        return kRestored;
    }
    const QString name = file_name_of(path);
    std::vector<editor::patch::Hunk> offered;
    if (record.base) {
        offered = std::move(hunks);
    } else {
        if (!editor::patch::fits_at({}, hunks)) return fail_recovery();
        offered = whole_text_hunk(text, editor::patch::apply({}, hunks, recorded));
    }
    const editor::patch::LocateResult located = editor::patch::locate(text, offered);
    const int total = static_cast<int>(offered.size());
    begin_recovery({std::move(offered), eol, record_encoding, name});
    if (located.missing > 0) {
        recovery_banner_->show_not_applicable(name, static_cast<int>(located.missing), total);
        return kRestoreNotApplicable;
    }
    recovery_banner_->show_conflict(name, true);
    return kRestoreConflict;
}

void EditorWidget::begin_recovery(PendingRecovery pending) {
    if (!recovery_pending_) read_only_before_recovery_ = user_read_only_;
    pending_recovery_ = std::move(pending);
    recovery_pending_ = true;
    controller_->read_only = true;
    if (view_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    emit dirtyChanged(true);
}

void EditorWidget::end_recovery(bool discarded) {
    recovery_banner_->hide_banner();
    if (!recovery_pending_) return;
    pending_recovery_ = PendingRecovery{};
    recovery_pending_ = false;
    controller_->read_only = read_only_before_recovery_ || frozen_;
    if (view_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    if (discarded) emit recoveryDiscarded();
    emit dirtyChanged(is_dirty());
}

int EditorWidget::fail_recovery() {
    begin_recovery(PendingRecovery{});
    recovery_banner_->show_failed();
    return kRestoreFailed;
}

void EditorWidget::apply_hunks(const std::vector<editor::patch::Hunk>& hunks, const std::vector<uint64_t>& positions,
                               std::optional<editor::EolKind> eol,
                               std::optional<editor::encoding::TextEncoding> encoding) {
    const uint64_t key = ++undo_group_;
    for (size_t i = hunks.size(); i-- > 0;) {
        const editor::patch::Hunk& hunk = hunks[i];
        if (!hunk.removed.empty()) document_->erase(positions[i], hunk.removed.size(), key);
        if (!hunk.inserted.empty()) document_->insert(positions[i], hunk.inserted, key);
    }
    if (encoding) document_->set_encoding(*encoding);
    if (eol) document_->set_eol(*eol);
    view_->after_edit_refresh();
    emit contentChanged();
    emit dirtyChanged(is_dirty());
}

std::optional<std::vector<uint64_t>> EditorWidget::locate_pending() {
    const std::string text = document_->table.substr(0, document_->table.size());
    editor::patch::LocateResult located = editor::patch::locate(text, pending_recovery_.hunks);
    if (located.missing > 0) {
        recovery_banner_->show_not_applicable(pending_recovery_.name, static_cast<int>(located.missing),
                                              static_cast<int>(pending_recovery_.hunks.size()));
        return std::nullopt;
    }
    return std::move(located.positions);
}

void EditorWidget::wire_recovery_banner() {
    connect(recovery_banner_, &RecoveryBanner::applyRequested, this, [this] {
        if (!recovery_pending_) return;
        const std::optional<std::vector<uint64_t>> positions = locate_pending();
        if (!positions) return;
        PendingRecovery pending = std::move(pending_recovery_);
        // The edits must land: the tab is read-only only for the decision.
        controller_->read_only = read_only_before_recovery_ || frozen_;
        apply_hunks(pending.hunks, *positions, pending.eol, pending.encoding);
        end_recovery(false);
    });
    connect(recovery_banner_, &RecoveryBanner::besideRequested, this, [this] {
        if (!recovery_pending_) return;
        const std::optional<std::vector<uint64_t>> positions = locate_pending();
        if (!positions) return;
        const std::string text = editor::patch::apply(document_->table.substr(0, document_->table.size()),
                                                      pending_recovery_.hunks, *positions);
        emit openBesideRequested(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                 tr("%1 (recovered)").arg(pending_recovery_.name));
        end_recovery(true);
    });
    connect(recovery_banner_, &RecoveryBanner::discardRequested, this, [this] { end_recovery(true); });
    connect(recovery_banner_, &RecoveryBanner::learnMoreRequested, this,
            [this] { emit helpRequested(help::kRecoveryLink); });
}

}  // namespace zun_app
