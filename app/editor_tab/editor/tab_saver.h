// The text editor tab's saving road: the refusals before anything is
// written (a pending recovery decision, a document frozen by a change on
// disk, a path whose last load failed), the question for a character the
// encoding cannot hold, the question before replacing a file the user may
// not write, the write through the save pipeline and the bookkeeping after
// it. The questions are replaced by tests.
//
// A plain text is written on the save worker from a snapshot of the text,
// the tab read-only meanwhile; a save that lasts shows its progress in the
// status bar. save_as waits for it (the window keeps painting and running
// its timers, user input waits); start_save_unasked returns at once.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/editor_tab/editor/tab_disk_watch.h"
#include "editor/encoding/encoder.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class EditorWidget;
struct SaveFailure;

class TabSaver {
public:
    // Gets the box's text and answers EditorWidget::kSaveAsUtf8,
    // kGoToCharacter or kCancelSave.
    using UnmappableQuestion = std::function<int(const QString& text)>;
    // Gets its text and answers true for Overwrite.
    using OverwriteQuestion = std::function<bool(const QString& text)>;
    // Hears how a started save ended: true when written; otherwise `why_not`
    // names a refusal (empty after a failure to write).
    using SaveDone = std::function<void(bool saved, const QString& why_not)>;
    // A save shows its progress once it has run this long.
    static constexpr int kProgressAfterMs = 300;

    TabSaver(EditorWidget& tab, editor::PluginManager& plugins);
    ~TabSaver();
    TabSaver(const TabSaver&) = delete;
    TabSaver& operator=(const TabSaver&) = delete;

    bool save_as(const std::filesystem::path& target);
    // Saves to the tab's own file without a question: where one would be
    // asked (a write-protected file, a character the encoding cannot hold,
    // a change on disk) nothing is written, the save counts as cancelled and
    // `why_not` gets the reason.
    bool save_unasked(QString* why_not);
    // save_unasked without waiting for the write: false when it stopped
    // before writing (`why_not` as above); true when it started or already
    // ended, `done` then hears the outcome on the GUI thread (not after the
    // tab is gone).
    bool start_save_unasked(SaveDone done, QString* why_not);
    bool in_flight() const { return job_ != nullptr; }
    // Returns once no save is in flight.
    void wait_idle();
    // The same without an event loop, for the tab's teardown: the outcome
    // is dropped.
    void finish_blocking();
    // The watcher saw the file change while a save was writing it.
    void note_file_event() { file_event_meanwhile_ = true; }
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
    struct Job;
    // The checks and questions, then the write begins; false when it was
    // refused or failed at once.
    bool begin(const std::filesystem::path& target);
    bool resolve_unmappable();
    bool confirm_read_only_target(const std::filesystem::path& target);
    // On the GUI thread once the worker is done.
    void finish();
    void show_progress();
    // The outcome of a write, wherever it ran.
    bool conclude(const std::filesystem::path& target, bool renamed, bool written, const SaveFailure& failure);
    void after_save(const std::filesystem::path& target, bool renamed);
    void restore_read_only();
    // The file changed while a failed save wrote it: the tab looks at it as
    // the watcher's notice would have made it, from the event loop.
    void look_again_later();

    EditorWidget& tab_;
    editor::PluginManager& plugins_;
    bool last_cancelled_ = false;
    bool last_failed_writing_ = false;
    bool may_ask_ = true;
    bool last_saved_ = false;
    bool file_event_meanwhile_ = false;
    bool look_after_wait_ = false;
    int waiting_ = 0;  // wait_idle loops running
    QString unasked_;  // why a save without questions stopped
    std::unique_ptr<Job> job_;
    SaveDone done_;  // of the save in flight
    UnmappableQuestion unmappable_question_;
    OverwriteQuestion overwrite_question_;
};

}  // namespace zun_app
