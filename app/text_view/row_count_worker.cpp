#include "app/text_view/row_count_worker.h"

#include <utility>

#include "app/text_view/wrap_job.h"

namespace zun_app {

RowCountWorker::RowCountWorker(QObject* parent) : QObject(parent) {}

RowCountWorker::~RowCountWorker() {
    if (scheduler_) scheduler_->drain_to_quiescent(TaskClass::RowCount);
}

void RowCountWorker::enqueue(Request request) {
    if (!scheduler_) return;
    static const int type_id = qRegisterMetaType<Result>();
    (void)type_id;

    BackgroundScheduler::TaskSpec spec;
    spec.task_class = TaskClass::RowCount;
    spec.band = request.band;
    spec.distance = request.distance;
    spec.generation = 0;
    spec.exclusive = false;
    spec.line = request.line;
    spec.body = [this, request = std::move(request)](const CancelFlag& cancel) {
        std::optional<std::vector<int>> counts = count_rows(request.texts, wrap_params_of(request), *cancel);
        if (!counts) return;
        Result result;
        result.sweep_epoch = request.sweep_epoch;
        result.revision = request.revision;
        result.measurer_generation = request.measurer_generation;
        result.width = request.width;
        result.indent_generation = request.indent_generation;
        result.first_line = request.first_line;
        result.viewport = request.viewport;
        result.counts = std::move(*counts);
        emit ready(result);
    };
    scheduler_->submit(std::move(spec));
}

}  // namespace zun_app
