// The text editor tab's saving road: the refusals before anything is
// written (a pending recovery decision, a document frozen by a change on
// disk, a path whose last load failed), the question for a character the
// encoding cannot hold, the question before replacing a file the user may
// not write, the write through the save pipeline and the bookkeeping after
// it. The questions are replaced by tests.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>

#include "editor/encoding/encoder.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class EditorWidget;

class TabSaver {
public:
    // Gets the box's text and answers EditorWidget::kSaveAsUtf8,
    // kGoToCharacter or kCancelSave.
    using UnmappableQuestion = std::function<int(const QString& text)>;
    // Gets its text and answers true for Overwrite.
    using OverwriteQuestion = std::function<bool(const QString& text)>;

    TabSaver(EditorWidget& tab, editor::PluginManager& plugins) : tab_(tab), plugins_(plugins) {}

    bool save_as(const std::filesystem::path& target);
    // Saves to the tab's own file without a question: where one would be
    // asked (a write-protected file, a character the encoding cannot hold,
    // a change on disk) nothing is written, the save counts as cancelled and
    // `why_not` gets the reason.
    bool save_unasked(QString* why_not);
    // The question when a character cannot be written in the document's
    // encoding.
    int ask_unmappable(const editor::encoding::Unmappable& position);
    // The last save stopped at a refusal or a question the user declined.
    bool last_cancelled() const { return last_cancelled_; }
    // The last save failed creating, writing or replacing the file.
    bool last_failed_writing() const { return last_failed_writing_; }
    void set_unmappable_question(UnmappableQuestion ask) { unmappable_question_ = std::move(ask); }
    void set_overwrite_question(OverwriteQuestion ask) { overwrite_question_ = std::move(ask); }

private:
    bool save_as_unguarded(const std::filesystem::path& target);
    bool resolve_unmappable();
    bool confirm_read_only_target(const std::filesystem::path& target);
    void after_save(const std::filesystem::path& target, bool renamed);

    EditorWidget& tab_;
    editor::PluginManager& plugins_;
    bool last_cancelled_ = false;
    bool last_failed_writing_ = false;
    bool may_ask_ = true;
    QString unasked_;  // why a save without questions stopped
    UnmappableQuestion unmappable_question_;
    OverwriteQuestion overwrite_question_;
};

}  // namespace zun_app
