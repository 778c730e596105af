// The fingerprint of the file the tab's document was loaded from or saved
// to: taken in the background after every load and save, kept only while it
// still matches the file's stamp taken at the job's start, and waited for
// (up to a deadline) by a recovery capture that needs it. Each job has a
// generation that only grows; a result of an older job is dropped.
#pragma once

#include <QFuture>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "editor/recovery/fingerprint.h"

namespace editor {
class Document;
}

namespace zun_app {

class BaseJobLatch;
class EditorWidget;

class TabBaseFingerprint {
public:
    // The background job; tests replace it.
    using Job = std::function<std::optional<editor::recovery::Fingerprint>(const std::filesystem::path&)>;

    explicit TabBaseFingerprint(EditorWidget& tab);

    void set_job(Job job) { job_ = std::move(job); }
    // Starts (or restarts) the job for `document`'s file; nothing for a
    // document without a file or in the HugeSlice mode.
    void capture(const editor::Document* document);
    // A job's result: the base when it matches the stamp taken at its start.
    void take(std::optional<editor::recovery::Fingerprint> result);
    // Waits up to `milliseconds` for a pending job and takes its result.
    void wait(int milliseconds);

    const std::optional<editor::recovery::Fingerprint>& base() const { return base_; }
    bool pending() const { return pending_; }

private:
    EditorWidget& tab_;
    Job job_;
    std::optional<editor::recovery::Fingerprint> base_;
    uint64_t expected_size_ = 0;
    int64_t expected_mtime_ms_ = 0;
    bool pending_ = false;
    uint64_t generation_ = 0;
    QFuture<std::optional<editor::recovery::Fingerprint>> future_;
    std::shared_ptr<BaseJobLatch> latch_;  // opened when future_ ends
};

}  // namespace zun_app
