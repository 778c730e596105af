// Counts how many wrapped rows each line of a run of lines takes, as one
// task of the editor's scheduler per request, and reports the counts to the
// GUI thread with the request's stamps so that stale results can be refused.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/background/wrap_job.h"

namespace zun_app {

class RowCountWorker : public QObject {
    Q_OBJECT

public:
    struct Request : WrapRequestFields {
        uint64_t sweep_epoch = 0;
        bool viewport = false;  // a viewport batch rather than a step of the sweep
    };

    struct Result : WrapResultStamps {
        uint64_t sweep_epoch = 0;
        bool viewport = false;
        std::vector<int> counts;  // one per text, in order
    };

    explicit RowCountWorker(QObject* parent = nullptr);
    // Drains the row-count class of a scheduler that is still alive.
    ~RowCountWorker() override;

    void set_scheduler(BackgroundScheduler* scheduler) { scheduler_ = scheduler; }
    BackgroundScheduler* scheduler() const { return scheduler_; }

    // Submits one task for `request`; nothing without a scheduler.
    void enqueue(Request request);


signals:
    // Emitted on a pool thread; a task cancelled by a drain emits nothing.
    void ready(const zun_app::RowCountWorker::Result& result);

private:
    QPointer<BackgroundScheduler> scheduler_;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::RowCountWorker::Result)
