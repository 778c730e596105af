#include "app/editor_tab/editor/tab_saver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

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
#include "app/save_pipeline/frozen_text.h"
#include "app/save_pipeline/save_document.h"
#include "app/text_view/editing/edit_controller.h"
#include "editor/io/path_to_utf8.h"

namespace zun_app {

namespace {

using editor::encoding::TextEncoding;

QString display_file_name(const std::filesystem::path& path) {
    return QString::fromStdString(editor::path_to_utf8(path.filename()));
}

QString eol_name(editor::EolKind kind) {
    switch (kind) {
        case editor::EolKind::Crlf: return QStringLiteral("CR LF");
        case editor::EolKind::Cr: return QStringLiteral("CR");
        case editor::EolKind::Lf: break;
    }
    return QStringLiteral("LF");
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

// The saves of every tab; two at once keep a disk busy without making ten
// autosaves fight over it.
QThreadPool& save_pool() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    (void)sized;
    return pool;
}

struct Written {
    bool ok = false;
    SaveFailure failure;
};

}  // namespace

struct TabSaver::Job {
    std::filesystem::path target;
    bool renamed = false;
    std::shared_ptr<SaveProgress> progress = std::make_shared<SaveProgress>();
    QFuture<Written> future;
    QFutureWatcher<Written>* watcher = nullptr;  // deleted later: it is emitting when the job ends
    QTimer ticker;
    QElapsedTimer started;
    bool progress_shown = false;
};

TabSaver::TabSaver(EditorWidget& tab, editor::PluginManager& plugins) : tab_(tab), plugins_(plugins) {}

TabSaver::~TabSaver() { finish_blocking(); }

// Saving ----------------------------------------------------------------------------

bool TabSaver::save_as(const std::filesystem::path& target) {
    wait_idle();
    last_cancelled_ = false;
    last_failed_writing_ = false;
    last_saved_ = false;
    if (!tab_.document_) return false;
    try {
        if (begin(target)) wait_idle();
        return last_saved_;
    } catch (const std::exception& e) {
        qWarning("EditorWidget::save_as failed: %s", e.what());
    } catch (...) {
        qWarning("EditorWidget::save_as failed: unknown exception");
    }
    last_cancelled_ = false;
    return false;
}

bool TabSaver::save_unasked(QString* why_not) {
    may_ask_ = false;
    unasked_.clear();
    const bool saved = save_as(tab_.current_path());
    may_ask_ = true;
    if (!saved && why_not) *why_not = unasked_;
    return saved;
}

bool TabSaver::start_save_unasked(SaveDone done, QString* why_not) {
    if (job_) {
        if (why_not) *why_not = EditorWidget::tr("it is being saved");
        return false;
    }
    last_cancelled_ = false;
    last_failed_writing_ = false;
    last_saved_ = false;
    if (!tab_.document_) return false;
    may_ask_ = false;
    unasked_.clear();
    bool started = false;
    try {
        started = begin(tab_.current_path());
    } catch (const std::exception& e) {
        qWarning("EditorWidget::save_as failed: %s", e.what());
    } catch (...) {
        qWarning("EditorWidget::save_as failed: unknown exception");
    }
    may_ask_ = true;
    if (started) {
        done_ = std::move(done);
        return true;
    }
    if (last_saved_) {
        if (done) done(true, QString());
        return true;
    }
    if (why_not) *why_not = unasked_;
    return false;
}

void TabSaver::wait_idle() {
    if (!job_) return;
    ++waiting_;
    while (job_) {
        QEventLoop loop;
        // Queued: the job's own end (connected first) runs before the loop stops.
        QObject::connect(job_->watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (--waiting_ == 0 && look_after_wait_) {
        look_after_wait_ = false;
        look_again_later();
    }
}

void TabSaver::look_again_later() {
    QTimer::singleShot(0, &tab_, [this] { tab_.disk_.on_file_changed(); });
}

void TabSaver::finish_blocking() {
    if (!job_) return;
    QObject::disconnect(job_->watcher, nullptr, nullptr, nullptr);
    job_->future.waitForFinished();
    delete job_->watcher;
    job_.reset();
    done_ = nullptr;
}

bool TabSaver::begin(const std::filesystem::path& target) {
    editor::Document& document = *tab_.document_;
    if (tab_.recovery_decision_pending()) {
        last_cancelled_ = true;
        emit tab_.statusMessage(EditorWidget::tr("Answer the recovery banner before saving"));
        return false;
    }
    if (tab_.frozen_by_disk_change()) {
        // The mapping no longer holds the text that was loaded: whatever
        // would be written is a mix of old and new bytes.
        last_cancelled_ = true;
        emit tab_.statusMessage(
            EditorWidget::tr("%1 changed on disk while open; reload it before saving.").arg(tab_.banner_name()));
        return false;
    }
    const std::optional<std::filesystem::path>& failed = tab_.loader_.failed_path();
    if (failed && same_path(*failed, target)) {
        // The flag stays clear: the save road goes on to Save As.
        emit tab_.statusMessage(
            EditorWidget::tr("%1 could not be opened (%2); it is not saved over. Choose another name.")
                .arg(display_file_name(target), QString::fromStdString(tab_.loader_.failure_reason())));
        return false;
    }
    if (!resolve_unmappable()) return false;
    if (!confirm_read_only_target(target)) {
        last_cancelled_ = true;
        return false;
    }

    const bool renamed = target != document.path;
    // The tab's own file is replaced only while it is the one the tab last
    // read or wrote: a change the watcher has not told of yet (or that the
    // banner still asks about) is not written over.
    TargetCheck check;
    if (same_path(target, document.path)) {
        // Asked on the worker: a stat against the stamp as it is now.
        check = [own = document.path, stamp = tab_.disk_.stamp()]() -> std::optional<std::string> {
            if (!TabDiskWatch::differs_from(own, stamp)) return std::nullopt;
            return "the file changed on disk";
        };
    }
    SaveSource source;
    source.kind = SourceKind::Plain;
    source.buffer = &document.table;
    source.eol = document.eol;
    source.encoding = document.encoding;
    source.keep_bytes = document.keep_bytes;
    source.keep_line_breaks = tab_.loader_.line_breaks_kept();
    source.frozen = FrozenText::take(document.table);
    if (tab_.loader_.endings_unified()) {
        // Said before the bytes go out, once: the file is uniform afterwards.
        emit tab_.statusMessage(EditorWidget::tr("%1 had mixed line endings; it is saved with %2 line endings throughout.")
                                    .arg(display_file_name(target), eol_name(document.eol)));
    }
    SaveFailure failure;
    const std::shared_ptr<IDocumentWriter> writer = choose_writer(target, SourceKind::Plain, plugins_, &failure);
    if (!writer) {
        conclude(target, renamed, false, failure);
        return false;
    }
    if (!writer->emits_plain_text()) {
        // Made a rich document for a plug-in: on this thread.
        const bool written = write_document(target, source, *writer, &failure, check);
        conclude(target, renamed, written, failure);
        return false;
    }

    job_ = std::make_unique<Job>();
    job_->target = target;
    job_->renamed = renamed;
    job_->progress->total = source.frozen->size();
    job_->started.start();
    tab_.controller_->set_read_only(true);
    const std::shared_ptr<SaveProgress> progress = job_->progress;
    job_->future = QtConcurrent::run(&save_pool(), [target, source, writer, check, progress] {
        Written written;
        written.ok = write_document(target, source, *writer, &written.failure, check, progress.get());
        return written;
    });
    job_->watcher = new QFutureWatcher<Written>();
    QObject::connect(job_->watcher, &QFutureWatcherBase::finished, &tab_, [this] { finish(); });
    job_->watcher->setFuture(job_->future);
    job_->ticker.setInterval(100);
    QObject::connect(&job_->ticker, &QTimer::timeout, &tab_, [this] { show_progress(); });
    job_->ticker.start();
    return true;
}

void TabSaver::show_progress() {
    if (!job_ || job_->started.elapsed() < kProgressAfterMs) return;
    job_->progress_shown = true;
    emit tab_.saveProgress(EditorWidget::tr("Saving… %1 %").arg(job_->progress->percent()));
}

void TabSaver::restore_read_only() {
    if (tab_.controller_) {
        tab_.controller_->set_read_only(tab_.user_read_only_ || tab_.disk_.frozen() || tab_.recovery_decision_pending());
    }
}

void TabSaver::finish() {
    const std::unique_ptr<Job> job = std::move(job_);
    if (!job) return;
    job->ticker.stop();
    job->watcher->deleteLater();
    Written written;
    try {
        written = job->future.result();
    } catch (const std::exception& e) {
        written.failure = SaveFailure{SaveFailure::Stage::Writer, e.what()};
    } catch (...) {
        written.failure = SaveFailure{SaveFailure::Stage::Writer, "the writer failed"};
    }
    restore_read_only();
    if (job->progress_shown) emit tab_.saveProgress(QString());
    const bool saved = conclude(job->target, job->renamed, written.ok, written.failure);
    const bool look_again = file_event_meanwhile_ && !saved;
    file_event_meanwhile_ = false;
    // As the watcher's notice would have come: once the caller heard of the
    // failure (a waiting caller returns first), so that its message is seen.
    if (look_again) {
        if (waiting_ > 0) {
            look_after_wait_ = true;
        } else {
            look_again_later();
        }
    }
    const SaveDone done = std::move(done_);
    done_ = nullptr;
    if (done) done(saved, unasked_);
}

bool TabSaver::conclude(const std::filesystem::path& target, bool renamed, bool written, const SaveFailure& failure) {
    last_saved_ = written;
    if (!written) {
        if (failure.stage == SaveFailure::Stage::TargetChanged || failure.stage == SaveFailure::Stage::ChangedOnDisk) {
            last_cancelled_ = true;
            unasked_ = EditorWidget::tr("it changed on disk");
            tab_.disk_.note_unseen_change();
            emit tab_.statusMessage(
                EditorWidget::tr("%1 changed on disk; nothing was saved. Reload it, or keep your changes and save again.")
                    .arg(display_file_name(target)));
            return false;
        }
        last_failed_writing_ = failure.stage == SaveFailure::Stage::Open ||
                               failure.stage == SaveFailure::Stage::Write ||
                               failure.stage == SaveFailure::Stage::Commit;
        emit tab_.statusMessage(
            EditorWidget::tr("Could not save %1: %2")
                .arg(display_file_name(target), QString::fromStdString(failure.reason)));
        return false;
    }
    tab_.loader_.note_unification_saved();
    after_save(target, renamed);
    return true;
}

bool TabSaver::resolve_unmappable() {
    editor::Document& document = *tab_.document_;
    const std::optional<editor::encoding::Unmappable> position = tab_.first_unwritable();
    if (!position) return true;
    if (!may_ask_) {
        unasked_ = EditorWidget::tr("a character cannot be written in its encoding");
        last_cancelled_ = true;
        return false;
    }
    const int answer = ask_unmappable(*position);
    if (answer == EditorWidget::kGoToCharacter) {
        tab_.reveal_offset(position->offset);
        last_cancelled_ = true;
        return false;
    }
    if (answer != EditorWidget::kSaveAsUtf8) {
        last_cancelled_ = true;
        return false;
    }
    document.set_encoding(TextEncoding::Utf8);
    if (document.encoding != TextEncoding::Utf8) {
        emit tab_.statusMessage(EditorWidget::tr("This document cannot be converted to UTF-8."));
        last_cancelled_ = true;
        return false;
    }
    emit tab_.dirtyChanged(tab_.is_dirty());
    return true;
}

int TabSaver::ask_unmappable(const editor::encoding::Unmappable& position) {
    const editor::Document& document = *tab_.document_;
    const QString encoding = encoding_display_name(tab_.current_encoding());
    const uint64_t offset = std::min<uint64_t>(position.offset, document.table.size());
    const QString line = QString::number(one_based_saturated(document.table.line_at(offset)));
    QString text;
    if (position.invalid_byte) {
        text = EditorWidget::tr("The byte 0x%1 on line %2 cannot be written in %3.")
                   .arg(QStringLiteral("%1").arg(position.code_point & 0xFF, 2, 16, QLatin1Char('0')).toUpper(),
                        line, encoding);
    } else {
        const char32_t code_point = position.code_point;
        text = EditorWidget::tr("The character “%1” (U+%2) on line %3 cannot be written in %4.")
                   .arg(QString::fromUcs4(&code_point, 1),
                        QStringLiteral("%1").arg(position.code_point, 4, 16, QLatin1Char('0')).toUpper(), line,
                        encoding);
    }
    if (unmappable_question_) {
        const int answer = unmappable_question_(text);
        return answer == EditorWidget::kSaveAsUtf8 || answer == EditorWidget::kGoToCharacter
                   ? answer
                   : EditorWidget::kCancelSave;
    }

    QMessageBox box(&tab_);
    box.setWindowTitle(EditorWidget::tr("Cannot Save"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    QPushButton* utf8 = box.addButton(EditorWidget::tr("Save as UTF-8"), QMessageBox::AcceptRole);
    QPushButton* go_to = box.addButton(EditorWidget::tr("Go to Character"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == utf8) return EditorWidget::kSaveAsUtf8;
    if (box.clickedButton() == go_to) return EditorWidget::kGoToCharacter;
    return EditorWidget::kCancelSave;
}

// The atomic writer replaces a file through its folder, which would let a
// save silently replace a file its owner protected; only an explicit
// Overwrite does that (the writer keeps the file's mode).
bool TabSaver::confirm_read_only_target(const std::filesystem::path& target) {
    if (!write_protected(target)) return true;
    if (!may_ask_) {
        unasked_ = EditorWidget::tr("the file is read-only");
        return false;
    }
    const QString text = EditorWidget::tr("%1 is read-only. Overwrite it anyway? Its permissions stay as they are.")
                             .arg(display_file_name(target));
    if (overwrite_question_) return overwrite_question_(text);

    QMessageBox box(&tab_);
    box.setWindowTitle(EditorWidget::tr("Read-Only File"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    QPushButton* overwrite = box.addButton(EditorWidget::tr("Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == overwrite;
}

void TabSaver::after_save(const std::filesystem::path& target, bool renamed) {
    editor::Document& document = *tab_.document_;
    document.mark_saved_at(target);
    tab_.base_.capture(&document);
    tab_.loader_.follow_saved_encoding(document.encoding);
    if (renamed) emit tab_.pathChanged();
    emit tab_.dirtyChanged(false);
    tab_.loader_.forget_sidecar_key();
    tab_.disk_.capture_stamp();
    tab_.disk_.arm_watcher();
}

}  // namespace zun_app
