#include "app/text_view/layout_worker.h"

#include <utility>

#include "app/text_view/wrap_job.h"

namespace zun_app {

LayoutWorker::LayoutWorker(QObject* parent) : QObject(parent) {}

LayoutWorker::~LayoutWorker() {
    if (scheduler_) scheduler_->drain_to_quiescent(TaskClass::Layout);
}

void LayoutWorker::enqueue(Request request) {
    if (!scheduler_) return;
    static const int type_id = qRegisterMetaType<Result>();
    (void)type_id;

    BackgroundScheduler::TaskSpec spec;
    spec.task_class = TaskClass::Layout;
    spec.band = request.band;
    spec.distance = request.distance;
    spec.generation = 0;
    spec.exclusive = false;
    spec.line = request.line;
    spec.body = [this, request = std::move(request)](const CancelFlag& cancel) {
        std::optional<std::vector<editor::layout::ParagraphLayout>> layouts =
            layout_paragraphs(request.texts, wrap_params_of(request), *cancel);
        if (!layouts) return;
        Result result;
        result.revision = request.revision;
        result.measurer_generation = request.measurer_generation;
        result.width = request.width;
        result.indent_generation = request.indent_generation;
        result.first_line = request.first_line;
        result.layouts = std::move(*layouts);
        emit ready(result);
    };
    scheduler_->submit(std::move(spec));
}

}  // namespace zun_app
