// Lays out a run of lines into paragraph layouts, as one task of the
// editor's scheduler per request, and reports them to the GUI thread with
// the request's stamps so that the layout manager can refuse stale ones.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "app/text_view/background_scheduler.h"
#include "editor/layout/paragraph_layout.h"

namespace zun_app {

class LayoutWorker : public QObject {
    Q_OBJECT

public:
    struct Request {
        uint64_t revision = 0;
        uint64_t measurer_generation = 0;
        float width = 0;
        QString font;
        int tab_width = 4;
        bool ligatures = true;
        bool cell_grid = true;
        editor::layout::WrapIndentMode wrap_indent_mode = editor::layout::WrapIndentMode::None;
        uint64_t indent_generation = 0;
        uint32_t first_line = 0;
        int32_t band = 0;
        int32_t distance = 0;
        int64_t line = 0;
        std::vector<std::string> texts;
    };

    struct Result {
        uint64_t revision = 0;
        uint64_t measurer_generation = 0;
        float width = 0;
        uint64_t indent_generation = 0;
        uint32_t first_line = 0;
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
