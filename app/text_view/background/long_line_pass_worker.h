// Walks one very long line on the editor's scheduler for the layout
// manager's checkpoints (rows with wrap on, the pen x every piece with wrap
// off), so that the GUI thread answers from exact positions instead of
// estimates. The line's bytes are read where they lie: slices of the file's
// original buffer in place (under the mapping guard), edited slices from a
// copy taken when the job starts. Progress comes back every few MiB.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "editor/layout/layout_manager.h"
#include "editor/layout/long_line_rows.h"

namespace editor {
class PieceTable;
}

namespace zun_app {

// A line's bytes as a list of slices, readable on any thread while the
// table's original buffer lives.
class LineSlices final : public editor::layout::IParagraphBytes {
public:
    // Nothing (null) when the line's edited bytes exceed `copy_limit`.
    static std::shared_ptr<const LineSlices> of_line(const editor::PieceTable& table, uint64_t start,
                                                     uint64_t length, uint64_t copy_limit);
    bool read(uint64_t from, uint64_t length, std::string& out) const override;
    uint64_t length() const { return length_; }

private:
    struct Slice {
        uint64_t offset = 0;  // in the line
        std::string_view view;  // into the original buffer, or into `copy`
        std::shared_ptr<const std::string> copy;
    };
    std::vector<Slice> slices_;
    uint64_t length_ = 0;
};

class LongLinePassWorker : public QObject {
    Q_OBJECT

public:
    struct Job {
        uint64_t serial = 0;
        uint32_t line = 0;
        editor::layout::LayoutStamps stamps;
        QString font;  // QFont's string form, as the view's measurer has it
        editor::layout::LongLineSettings settings;
        editor::layout::LongLineLimits limits;
        std::shared_ptr<const LineSlices> bytes;
        uint64_t step_bytes = uint64_t{16} << 20;  // progress comes after each step
    };

    struct Progress {
        uint64_t serial = 0;
        uint32_t line = 0;
        editor::layout::LayoutStamps stamps;
        std::shared_ptr<const editor::layout::LongLineRows::PassState> pass;
    };

    explicit LongLinePassWorker(QObject* parent = nullptr);
    ~LongLinePassWorker() override;

    void set_scheduler(BackgroundScheduler* scheduler) { scheduler_ = scheduler; }
    // Supersedes any running or queued pass.
    void start(Job job);
    // Returns when no pass runs any more.
    void cancel_and_drain();
    // The serial of the job started last (0: none).
    uint64_t serial() const { return serial_; }

signals:
    // Emitted on a pool thread after each step and at the end.
    void progressed(const zun_app::LongLinePassWorker::Progress& progress);

private:
    void run(const Job& job, const CancelFlag& cancel);

    QPointer<BackgroundScheduler> scheduler_;
    uint64_t serial_ = 0;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::LongLinePassWorker::Progress)
