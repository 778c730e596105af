#include "app/text_view/background/layout_worker.h"

#include <optional>
#include <utility>

namespace zun_app {

LayoutWorker::LayoutWorker(QObject* parent) : QObject(parent) {}

LayoutWorker::~LayoutWorker() {
    if (scheduler_) scheduler_->drain_to_quiescent(TaskClass::Layout);
}

void LayoutWorker::enqueue(Request request) {
    if (!scheduler_) return;
    static const int type_id = qRegisterMetaType<Result>();
    (void)type_id;

    BackgroundScheduler::TaskSpec spec = wrap_task_spec(TaskClass::Layout, request);
    spec.body = [this, request = std::move(request)](const CancelFlag& cancel) {
        std::optional<std::vector<editor::layout::ParagraphLayout>> layouts =
            layout_paragraphs(request.texts, wrap_params_of(request), *cancel);
        if (!layouts) return;
        Result result;
        static_cast<WrapResultStamps&>(result) = stamps_of(request);
        result.layouts = std::move(*layouts);
        emit ready(result);
    };
    scheduler_->submit(std::move(spec));
}

}  // namespace zun_app
