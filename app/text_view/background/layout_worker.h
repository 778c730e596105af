// Lays out a run of lines into paragraph layouts, as one task of the
// editor's scheduler per request, and reports them to the GUI thread with
// the request's stamps so that the layout manager can refuse stale ones.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/background/wrap_job.h"
#include "editor/layout/paragraph_layout.h"

namespace zun_app {

class LayoutWorker : public QObject {
    Q_OBJECT

public:
    using Request = WrapRequestFields;

    struct Result : WrapResultStamps {
        std::vector<editor::layout::ParagraphLayout> layouts;  // one per text, in order
    };

    explicit LayoutWorker(QObject* parent = nullptr);
    // Drains the layout class of a scheduler that is still alive.
    ~LayoutWorker() override;

    void set_scheduler(BackgroundScheduler* scheduler) { scheduler_ = scheduler; }
    BackgroundScheduler* scheduler() const { return scheduler_; }

    void enqueue(Request request);


signals:
    void ready(const zun_app::LayoutWorker::Result& result);

private:
    QPointer<BackgroundScheduler> scheduler_;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::LayoutWorker::Result)
