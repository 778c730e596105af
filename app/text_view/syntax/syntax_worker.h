// Moves the syntax plug-in's work off the GUI thread: highlighting a piece of
// the document (tokens, plus fold structure for the whole document) and
// selection chains for expanding the selection by syntax. Each request is one
// exclusive task of the editor's scheduler (class Syntax); results come back
// as queued signals that carry everything the receiver needs to recognise
// stale ones.
//
// A plug-in that ignores its cancel callback must not freeze the editor: the
// plug-in is called on a thread of its own, and the scheduler task waiting
// for it gives up as soon as its class is cancelled (a newer request, a drain
// or the scheduler's end). Requests share ownership of the highlighter, so an
// abandoned call keeps its state alive until it returns, and calls on one
// highlighter still never overlap (they take its turn). The result of an
// abandoned call reaches the worker only while the worker exists.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/syntax/syntax_highlighter.h"
#include "editor/folding/fold_range.h"

namespace zun_app {

class SyntaxWorker : public QObject {
    Q_OBJECT

public:
    // How long one tokenize call may run before it is asked to stop.
    static constexpr int kTokenizeBudgetMs = 1000;

    struct Request {
        uint64_t generation = 0;  // the editor tab's request number, growing with each request
        std::shared_ptr<SyntaxHighlighter> highlighter;
        std::string text;  // UTF-8
        uint64_t base = 0;  // offset of `text` in the document
        int32_t band = 0;
        int32_t distance = 0;
        uint64_t line = 0;  // the document line the task concerns
        bool want_folds = false;  // also compute structure folds (whole document, folding on)
        uint64_t view_serial = 0;  // passed through to the result
    };

    struct Result {
        uint64_t generation = 0;
        uint64_t base = 0;
        std::vector<EditorTokenSpan> spans;  // starts relative to the request's text
        bool has_folds = false;  // `folds` was computed
        bool want_folds = false;
        uint64_t view_serial = 0;
        bool timed_out = false;  // the time budget, not a newer request, stopped the tokenizer
        std::vector<editor::FoldRange> folds;
    };

    struct ChainRequest {
        uint64_t serial = 0;  // the text view's request number
        uint64_t document_version = 0;  // the piece table's version when asked
        std::shared_ptr<SyntaxHighlighter> highlighter;
        std::vector<uint64_t> points;  // one byte offset per caret
        uint64_t max_depth = 0;
        int32_t band = 0;
        int32_t distance = 0;
        uint64_t line = 0;
    };

    struct ChainResult {
        uint64_t serial = 0;
        uint64_t document_version = 0;
        std::vector<uint64_t> points;
        // One vector per point, innermost range first; empty when the
        // plug-in gave none.
        std::vector<std::vector<EditorByteRange>> chains;
    };

    // Registers Result and ChainResult as meta-types for queued connections.
    explicit SyntaxWorker(QObject* parent = nullptr);
    // Results of calls still running afterwards are dropped.
    ~SyntaxWorker() override;

    // Not owned; while null (or once it is gone), requests are dropped.
    void set_scheduler(BackgroundScheduler* scheduler) { scheduler_ = scheduler; }
    BackgroundScheduler* scheduler() const { return scheduler_; }

    // Starts a new generation of syntax work (a running task is cancelled,
    // older queued ones are dropped) and submits one task.
    void enqueue(Request request);
    // Submits one chains task that no generation bump drops.
    void request_chains(ChainRequest request);
    // Cancels and drops the Syntax class's work; returns once no task of it
    // runs, which is soon even when a plug-in call goes on (see above).
    void cancel_and_drain();

    // Tasks that started running.
    uint64_t syntax_jobs() const;
    uint64_t chain_jobs() const;

    struct Channel;

signals:
    // Emitted on a background thread; connect with a receiver on the GUI
    // thread (queued).
    void ready(const zun_app::SyntaxWorker::Result& result);
    void chains_ready(const zun_app::SyntaxWorker::ChainResult& result);

private:
    QPointer<BackgroundScheduler> scheduler_;
    std::shared_ptr<Channel> channel_;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::SyntaxWorker::Result)
Q_DECLARE_METATYPE(zun_app::SyntaxWorker::ChainResult)
