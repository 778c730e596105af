#include "app/text_view/background/row_count_worker.h"

#include <optional>
#include <utility>

namespace zun_app {

RowCountWorker::RowCountWorker(QObject* parent) : QObject(parent) {}

RowCountWorker::~RowCountWorker() {
    if (scheduler_) scheduler_->drain_to_quiescent(TaskClass::RowCount);
}

void RowCountWorker::enqueue(Request request) {
    if (!scheduler_) return;
    static const int type_id = qRegisterMetaType<Result>();
    (void)type_id;

    BackgroundScheduler::TaskSpec spec = wrap_task_spec(TaskClass::RowCount, request);
    spec.body = [this, request = std::move(request)](const CancelFlag& cancel) {
        std::optional<std::vector<int>> counts = count_rows(request.texts, wrap_params_of(request), *cancel);
        if (!counts) return;
        Result result;
        static_cast<WrapResultStamps&>(result) = stamps_of(request);
        result.sweep_epoch = request.sweep_epoch;
        result.viewport = request.viewport;
        result.counts = std::move(*counts);
        emit ready(result);
    };
    scheduler_->submit(std::move(spec));
}

}  // namespace zun_app
