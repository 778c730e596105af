#include "app/editor_tab/editor/tab_base_fingerprint.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

#include "app/editor_tab/editor/base_job_latch.h"
#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/state/state_checks.h"
#include "editor/document/document.h"

namespace zun_app {

TabBaseFingerprint::TabBaseFingerprint(EditorWidget& tab) : tab_(tab), job_(&editor::recovery::fingerprint_of) {}

void TabBaseFingerprint::capture(const editor::Document* document) {
    base_.reset();
    pending_ = false;
    const uint64_t generation = bump(generation_, "the base fingerprint's generation");
    if (!document || document->path.empty() || document->mode == editor::DocumentMode::HugeSlice) return;

    const std::optional<editor::recovery::FileStamp> stamp = editor::recovery::stamp_of(document->path);
    if (!stamp) return;
    expected_size_ = stamp->size;
    expected_mtime_ms_ = stamp->mtime_ms;
    pending_ = true;

    latch_ = std::make_shared<BaseJobLatch>();
    future_ = QtConcurrent::run(QThreadPool::globalInstance(), [job = job_, path = document->path, latch = latch_] {
        struct Opener {
            BaseJobLatch& latch;
            ~Opener() { latch.open(); }
        } opener{*latch};
        return job(path);
    });
    auto* watcher = new QFutureWatcher<std::optional<editor::recovery::Fingerprint>>(&tab_);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &tab_, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == generation_ && pending_) take(watcher->result());
    });
    watcher->setFuture(future_);
}

void TabBaseFingerprint::take(std::optional<editor::recovery::Fingerprint> result) {
    pending_ = false;
    if (result && result->size == expected_size_ && result->mtime_ms == expected_mtime_ms_) {
        base_ = result;
    } else {
        base_.reset();
    }
    const editor::Document* document = tab_.document();
    if (document && document->dirty()) emit tab_.contentChanged();
}

void TabBaseFingerprint::wait(int milliseconds) {
    if (!pending_ || !latch_) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    if (!latch_->wait_until(deadline)) return;  // the watcher takes the later result
    future_.waitForFinished();                  // the result is set before the latch opens
    take(future_.result());
}

}  // namespace zun_app
