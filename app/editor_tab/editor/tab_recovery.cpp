#include "app/editor_tab/editor/tab_recovery.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>

#include <chrono>
#include <system_error>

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

bool TabRecovery::can_recover() const {
    return tab_.document_ && tab_.document_->mode != editor::DocumentMode::HugeSlice && !over_cap_;
}

RecoveryCapture TabRecovery::capture(bool with_base) const {
    RecoveryCapture result;
    const editor::Document* document = tab_.document_.get();
    // A frozen tab shows a placeholder: the mapping under the text is stale
    // and must not be read. The record on disk stays as it is.
    if (!document || document->mode == editor::DocumentMode::HugeSlice || tab_.frozen_by_disk_change()) return result;
    if (pending_) {
        result.status = RecoveryCapture::kNotYet;
        return result;
    }
    const editor::PieceTable& table = document->table;
    const editor::PieceTable::Snapshot current = table.snapshot();
    const auto& clean = document->clean_state();
    if (clean && !document->dirty()) {
        result.status = RecoveryCapture::kNothingToKeep;
        over_cap_ = false;
        return result;
    }
    if (document->path.empty() && current.size == 0) {
        result.status = RecoveryCapture::kNothingToKeep;
        over_cap_ = false;
        return result;
    }
    constexpr uint64_t kContext = EditorWidget::kRecoveryContext;
    const bool same_settings = clean && clean->eol == document->eol && clean->encoding == document->encoding;
    if (same_settings && editor::snapshot_change_bytes(table, clean->snapshot, current, kContext) == 0) {
        result.status = RecoveryCapture::kNothingToKeep;
        over_cap_ = false;
        return result;
    }
    const TabBaseFingerprint& base = tab_.base_;
    if (with_base && base.pending()) {
        result.status = RecoveryCapture::kNotYet;
        return result;
    }
    const bool against_clean = with_base && base.base() && clean;
    const uint64_t changed =
        against_clean ? editor::snapshot_change_bytes(table, clean->snapshot, current, kContext) : current.size;
    if (changed > EditorWidget::kRecoveryCapBytes) {
        // Too large to keep: the keeper drops the older record rather than
        // restore it stale after a crash, closing asks about the tab, and
        // the user is told once.
        result.status = RecoveryCapture::kTooLarge;
        over_cap_ = true;
        if (!too_large_told_) {
            too_large_told_ = true;
            emit tab_.statusMessage(EditorWidget::tr("Unsaved changes are too large for crash recovery"));
        }
        return result;
    }
    std::vector<editor::patch::Hunk> hunks;
    if (against_clean) {
        bool read_ok = true;
        hunks = editor::snapshot_hunks(table, clean->snapshot, current, kContext, &read_ok);
        if (!read_ok) return RecoveryCapture{};
        result.base = base.base();
    } else if (current.size > 0) {
        std::optional<std::string> text = table.try_substr(current, 0, current.size);
        if (!text) return RecoveryCapture{};
        hunks = whole_text_hunk({}, std::move(*text));
    }
    too_large_told_ = false;
    over_cap_ = false;
    result.status = RecoveryCapture::kReady;
    result.kind = "text";
    result.path = editor::path_to_utf8(document->path);
    if (document->path.empty()) result.title = tab_.title.toStdString();
    result.encoding = std::string(editor::encoding::to_id(document->encoding));
    result.eol = static_cast<uint8_t>(document->eol);
    result.payload = editor::patch::encode(hunks);
    return result;
}

int TabRecovery::restore(const editor::recovery::Record& record,
                         std::optional<editor::encoding::TextEncoding> encoding) {
    std::optional<std::vector<editor::patch::Hunk>> decoded = editor::patch::decode(record.payload);
    const std::filesystem::path path = std::filesystem::path(std::u8string(record.path.begin(), record.path.end()));
    end(false);
    if (record.kind != "text" || !decoded || (record.base && record.path.empty())) return fail();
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
        if (!record.base && !editor::patch::fits_at({}, hunks)) return fail();
        tab_.document_->replace_all(std::string(), record_encoding.value_or(editor::encoding::TextEncoding::Utf8));
        if (!record.path.empty()) {
            tab_.document_->path = path;
            emit tab_.pathChanged();
        }
        if (record.base) {
            const QString name = file_name_of(path);
            begin({std::move(hunks), eol, record_encoding, name});
            banner()->show_base_missing(name);
            return EditorWidget::kRestoreBaseMissing;
        }
        if (!record.path.empty()) {
            const QString name = file_name_of(path);
            std::string text = editor::patch::apply({}, hunks, recorded);
            begin({whole_text_hunk({}, std::move(text)), eol, std::nullopt, name});
            banner()->show_file_missing(name);
            return EditorWidget::kRestoreFileMissing;
        }
        apply_hunks(hunks, recorded, eol, std::nullopt);
        return EditorWidget::kRestored;
    }
    if (error || status.type() != std::filesystem::file_type::regular) return fail();

    const bool keep = tab_.document_->path == path && !tab_.document_->dirty() && !tab_.frozen_by_disk_change() &&
                      (!encoding || tab_.document_->encoding == *encoding);
    if (!keep) {
        int loaded = tab_.load_file(path, encoding);
        if (loaded == EditorWidget::kCannotDecode) loaded = tab_.load_file(path, std::nullopt);
        if (loaded != EditorWidget::kLoaded) return fail();
    }
    const std::string text = tab_.document_->table.substr(0, tab_.document_->table.size());
    tab_.base_.wait(EditorWidget::kRestoreBaseWaitMs);
    const TabBaseFingerprint& base = tab_.base_;
    if (record.base && !base.pending() && base.base() && *record.base == *base.base() &&
        editor::patch::fits_at(text, hunks)) {
        apply_hunks(hunks, recorded, eol, record_encoding);
        return EditorWidget::kRestored;
    }
    const QString name = file_name_of(path);
    std::vector<editor::patch::Hunk> offered;
    if (record.base) {
        offered = std::move(hunks);
    } else {
        if (!editor::patch::fits_at({}, hunks)) return fail();
        offered = whole_text_hunk(text, editor::patch::apply({}, hunks, recorded));
    }
    const editor::patch::LocateResult located = editor::patch::locate(text, offered);
    const int total = static_cast<int>(offered.size());
    begin({std::move(offered), eol, record_encoding, name});
    if (located.missing > 0) {
        banner()->show_not_applicable(name, static_cast<int>(located.missing), total);
        return EditorWidget::kRestoreNotApplicable;
    }
    banner()->show_conflict(name, true);
    return EditorWidget::kRestoreConflict;
}

void TabRecovery::begin(PendingRecovery pending) {
    if (!pending_) read_only_before_ = tab_.user_read_only_;
    pending_recovery_ = std::move(pending);
    pending_ = true;
    tab_.controller_->set_read_only(true);
    if (tab_.view_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    emit tab_.dirtyChanged(true);
}

void TabRecovery::end(bool discarded) {
    if (banner_ != nullptr) banner_->hide_banner();
    if (!pending_) return;
    pending_recovery_ = PendingRecovery{};
    pending_ = false;
    tab_.controller_->set_read_only(read_only_before_ || tab_.frozen_by_disk_change());
    if (tab_.view_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    if (discarded) emit tab_.recoveryDiscarded();
    emit tab_.dirtyChanged(tab_.is_dirty());
}

int TabRecovery::fail() {
    begin(PendingRecovery{});
    banner()->show_failed();
    return EditorWidget::kRestoreFailed;
}

void TabRecovery::apply_hunks(const std::vector<editor::patch::Hunk>& hunks, const std::vector<uint64_t>& positions,
                              std::optional<editor::EolKind> eol,
                              std::optional<editor::encoding::TextEncoding> encoding) {
    const uint64_t key = ++undo_group_;
    for (size_t i = hunks.size(); i-- > 0;) {
        const editor::patch::Hunk& hunk = hunks[i];
        if (!hunk.removed.empty()) tab_.document_->erase(positions[i], hunk.removed.size(), key);
        if (!hunk.inserted.empty()) tab_.document_->insert(positions[i], hunk.inserted, key);
    }
    if (encoding) tab_.document_->set_encoding(*encoding);
    if (eol) tab_.document_->set_eol(*eol);
    tab_.view_->after_edit_refresh();
    emit tab_.contentChanged();
    emit tab_.dirtyChanged(tab_.is_dirty());
}

std::optional<std::vector<uint64_t>> TabRecovery::locate_pending() {
    const std::string text = tab_.document_->table.substr(0, tab_.document_->table.size());
    editor::patch::LocateResult located = editor::patch::locate(text, pending_recovery_.hunks);
    if (located.missing > 0) {
        banner()->show_not_applicable(pending_recovery_.name, static_cast<int>(located.missing),
                                     static_cast<int>(pending_recovery_.hunks.size()));
        return std::nullopt;
    }
    return std::move(located.positions);
}

RecoveryBanner* TabRecovery::build_banner() {
    banner_ = new RecoveryBanner(&tab_);
    banner_->hide();
    tab_.place_banner(banner_);
    wire_banner();
    return banner_;
}

void TabRecovery::wire_banner() {
    QObject::connect(banner_, &RecoveryBanner::applyRequested, &tab_, [this] {
        if (!pending_) return;
        const std::optional<std::vector<uint64_t>> positions = locate_pending();
        if (!positions) return;
        PendingRecovery pending = std::move(pending_recovery_);
        // The edits must land: the tab is read-only only for the decision.
        tab_.controller_->set_read_only(read_only_before_ || tab_.frozen_by_disk_change());
        apply_hunks(pending.hunks, *positions, pending.eol, pending.encoding);
        end(false);
    });
    QObject::connect(banner_, &RecoveryBanner::besideRequested, &tab_, [this] {
        if (!pending_) return;
        const std::optional<std::vector<uint64_t>> positions = locate_pending();
        if (!positions) return;
        const std::string text = editor::patch::apply(tab_.document_->table.substr(0, tab_.document_->table.size()),
                                                      pending_recovery_.hunks, *positions);
        // A text no record can hold would be kept nowhere once this record
        // goes: the choice stays with the user.
        if (text.size() > EditorWidget::kRecoveryCapBytes) {
            emit tab_.statusMessage(EditorWidget::tr("The recovered text is too large to open beside; apply or "
                                                     "discard it."));
            return;
        }
        beside_kept_.reset();
        emit tab_.openBesideRequested(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                      EditorWidget::tr("%1 (recovered)").arg(pending_recovery_.name));
        // The record stays until the new tab's own is on disk.
        if (beside_kept_ == false) {
            emit tab_.statusMessage(EditorWidget::tr("The text opened beside could not be kept for recovery; this "
                                                     "tab keeps it until you decide."));
            return;
        }
        end(true);
    });
    QObject::connect(banner_, &RecoveryBanner::discardRequested, &tab_, [this] { end(true); });
    QObject::connect(banner_, &RecoveryBanner::learnMoreRequested, &tab_,
                     [this] { emit tab_.helpRequested(help::kRecoveryLink); });
}

}  // namespace zun_app
