// The text editor tab's crash recovery: capturing its unsaved changes as
// text hunks against the file as last loaded or saved (or as the whole text
// when there is no proven base), and laying a stored record back over the
// file, silently when the file is the one the changes were made on, else
// through the recovery banner. While the banner waits for an answer the tab
// is read-only, counts as dirty and refuses to save.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/editor_tab/tab/document_tab.h"
#include "editor/encoding/line_endings.h"
#include "editor/encoding/text_encoding.h"
#include "editor/patch/text_patch.h"
#include "editor/recovery/recovery_record.h"

namespace zun_app {

class EditorWidget;
class RecoveryBanner;

class TabRecovery {
public:
    // The changes that wait for the user's answer on the recovery banner.
    struct PendingRecovery {
        std::vector<editor::patch::Hunk> hunks;
        std::optional<editor::EolKind> eol;
        std::optional<editor::encoding::TextEncoding> encoding;
        QString name;
    };

    explicit TabRecovery(EditorWidget& tab) : tab_(tab) {}

    // The banner, built and wired at the first call (a child of the tab);
    // a look at it builds it too.
    RecoveryBanner* banner() { return banner_ != nullptr ? banner_ : build_banner(); }
    // The banner if it was built, else null.
    const RecoveryBanner* built_banner() const { return banner_; }

    bool can_recover() const;
    RecoveryCapture capture(bool with_base) const;
    // EditorWidget::restore_recovery: one of its kRestore outcomes.
    int restore(const editor::recovery::Record& record, std::optional<editor::encoding::TextEncoding> encoding);
    void begin(PendingRecovery pending);
    void end(bool discarded);
    int fail();
    void apply_hunks(const std::vector<editor::patch::Hunk>& hunks, const std::vector<uint64_t>& positions,
                     std::optional<editor::EolKind> eol, std::optional<editor::encoding::TextEncoding> encoding);
    std::optional<std::vector<uint64_t>> locate_pending();

    bool decision_pending() const { return pending_; }
    // Whoever opened the text beside says whether its record is on disk.
    void note_beside_kept(bool kept) { beside_kept_ = kept; }
    const PendingRecovery& pending_recovery() const { return pending_recovery_; }

private:
    RecoveryBanner* build_banner();
    void wire_banner();

    EditorWidget& tab_;
    RecoveryBanner* banner_ = nullptr;
    PendingRecovery pending_recovery_;
    bool pending_ = false;
    bool read_only_before_ = false;
    // A capture was refused for its size; the tab said so once.
    mutable bool too_large_told_ = false;
    mutable bool over_cap_ = false;  // the last capture found the changes too large for a record
    std::optional<bool> beside_kept_;  // unset: nobody said
    uint64_t undo_group_ = 1;  // the undo key of each recovery's edits
};

}  // namespace zun_app
