#include "app/text_view/syntax/syntax_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "editor/buffer/location.h"

namespace zun_app {

// What the worker shares with its running calls: the way back to the worker
// (cleared when it goes) and the job counters.
struct SyntaxWorker::Channel {
    std::mutex mutex;
    SyntaxWorker* owner = nullptr;
    std::atomic<uint64_t> syntax_jobs{0};
    std::atomic<uint64_t> chain_jobs{0};

    template <typename Emit>
    void deliver(Emit&& emit_on) {
        std::lock_guard<std::mutex> lock(mutex);
        if (owner != nullptr) emit_on(*owner);
    }
};

namespace {

// How often a waiting task looks at its cancel flag.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

bool is_set(const CancelFlag& flag) { return flag && flag->load(); }

int64_t task_line(uint64_t line) {
    return static_cast<int64_t>(std::min<uint64_t>(line, std::numeric_limits<int64_t>::max()));
}

// Runs `call` on a thread of its own and waits for it; gives up waiting as
// soon as `cancel` is set (the call then finishes alone). Without a thread to
// spare the call runs here.
void run_abandonable(std::function<void()> call, const CancelFlag& cancel) {
    struct Done {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    auto task = std::make_shared<std::function<void()>>([done, call = std::move(call)]() mutable {
        call();
        // Drop the call's references (the highlighter among them) before the
        // waiter hears of the end, so that its owner is the last one.
        call = nullptr;
        {
            std::lock_guard<std::mutex> lock(done->mutex);
            done->done = true;
        }
        done->finished.notify_all();
    });
    try {
        std::thread([task] { (*task)(); }).detach();
    } catch (const std::system_error&) {
        (*task)();
        return;
    }
    std::unique_lock<std::mutex> lock(done->mutex);
    while (!done->done) {
        if (is_set(cancel)) return;
        done->finished.wait_for(lock, kPollInterval);
    }
}

SyntaxWorker::Result run_syntax_job(const SyntaxWorker::Request& request, const CancelFlag& cancel) {
    SyntaxWorker::Result result;
    result.generation = request.generation;
    result.base = request.base;
    result.want_folds = request.want_folds;
    result.view_serial = request.view_serial;
    if (!request.highlighter) return result;

    SyntaxHighlighter& highlighter = *request.highlighter;
    if (!highlighter.turn().acquire([&] { return is_set(cancel); }, kPollInterval)) return result;
    const CallTurn::Held turn(&highlighter.turn());

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SyntaxWorker::kTokenizeBudgetMs);
    bool stopped = false;
    const std::function<bool()> predicate = [&] {
        if (is_set(cancel) || std::chrono::steady_clock::now() >= deadline) {
            stopped = true;
            return true;
        }
        return false;
    };
    result.spans = highlighter.tokenize(request.text, request.base, predicate);
    const bool cancelled = is_set(cancel);
    result.timed_out = stopped && !cancelled;

    if (request.want_folds && !stopped && !cancelled && highlighter.has_structure()) {
        if (auto nodes = highlighter.structure_nodes()) {
            result.has_folds = true;
            result.folds.reserve(nodes->size());
            for (const StructureNode& node : *nodes)
                result.folds.push_back({editor::saturate_u32(node.start_line), editor::saturate_u32(node.end_line)});
        }
    }
    return result;
}

SyntaxWorker::ChainResult run_chains_job(const SyntaxWorker::ChainRequest& request) {
    SyntaxWorker::ChainResult result;
    result.serial = request.serial;
    result.document_version = request.document_version;
    result.points = request.points;
    if (request.highlighter) {
        request.highlighter->turn().acquire();
        const CallTurn::Held turn(&request.highlighter->turn());
        result.chains = request.highlighter->structure_chains(request.points, request.max_depth);
    }
    return result;
}

}  // namespace

SyntaxWorker::SyntaxWorker(QObject* parent) : QObject(parent), channel_(std::make_shared<Channel>()) {
    qRegisterMetaType<Result>();
    qRegisterMetaType<ChainResult>();
    channel_->owner = this;
}

SyntaxWorker::~SyntaxWorker() {
    std::lock_guard<std::mutex> lock(channel_->mutex);
    channel_->owner = nullptr;
}

uint64_t SyntaxWorker::syntax_jobs() const { return channel_->syntax_jobs.load(); }
uint64_t SyntaxWorker::chain_jobs() const { return channel_->chain_jobs.load(); }

void SyntaxWorker::enqueue(Request request) {
    if (scheduler_ == nullptr) return;
    scheduler_->bump_generation(TaskClass::Syntax, request.generation);

    BackgroundScheduler::TaskSpec spec;
    spec.task_class = TaskClass::Syntax;
    spec.band = request.band;
    spec.distance = request.distance;
    spec.generation = request.generation;
    spec.exclusive = true;
    spec.line = task_line(request.line);
    auto shared = std::make_shared<Request>(std::move(request));
    spec.body = [channel = channel_, shared](const CancelFlag& cancel) {
        channel->syntax_jobs.fetch_add(1);
        run_abandonable(
            [channel, shared, cancel] {
                Result result = run_syntax_job(*shared, cancel);
                channel->deliver([&](SyntaxWorker& worker) { emit worker.ready(result); });
            },
            cancel);
    };
    scheduler_->submit(std::move(spec));
}

void SyntaxWorker::request_chains(ChainRequest request) {
    if (scheduler_ == nullptr) return;

    BackgroundScheduler::TaskSpec spec;
    spec.task_class = TaskClass::Syntax;
    spec.band = request.band;
    spec.distance = request.distance;
    spec.generation = std::numeric_limits<uint64_t>::max();
    spec.exclusive = true;
    spec.line = task_line(request.line);
    auto shared = std::make_shared<ChainRequest>(std::move(request));
    // The job itself never looks at the flag; only the wait for it does.
    spec.body = [channel = channel_, shared](const CancelFlag& cancel) {
        channel->chain_jobs.fetch_add(1);
        run_abandonable(
            [channel, shared] {
                ChainResult result = run_chains_job(*shared);
                channel->deliver([&](SyntaxWorker& worker) { emit worker.chains_ready(result); });
            },
            cancel);
    };
    scheduler_->submit(std::move(spec));
}

void SyntaxWorker::cancel_and_drain() {
    if (scheduler_ != nullptr) scheduler_->drain_to_quiescent(TaskClass::Syntax);
}

}  // namespace zun_app
