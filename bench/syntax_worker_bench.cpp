// What the syntax worker adds to each request besides the plug-in's own
// work: the scheduler task, the call's own thread (which lets teardown
// abandon a plug-in that ignores cancellation) and the queued result. Target:
// well under a millisecond per request, small beside a tokenize call.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QEventLoop>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/syntax/syntax_worker.h"
#include "bench_support.h"
#include "qt_bench_app.h"

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    zun_app::BackgroundScheduler scheduler;
    zun_app::SyntaxWorker worker;
    worker.set_scheduler(&scheduler);

    constexpr int kRequests = 2000;
    uint64_t received = 0;
    QEventLoop loop;
    QObject::connect(&worker, &zun_app::SyntaxWorker::ready, &loop, [&](const zun_app::SyntaxWorker::Result&) {
        if (++received == kRequests) loop.quit();
    });

    // One request at a time, each waiting for its result: the round trip.
    bench::Stopwatch watch;
    for (uint64_t g = 1; g <= kRequests; ++g) {
        zun_app::SyntaxWorker::Request request;
        request.generation = g;
        request.text.assign(1, 'x');
        const uint64_t before = received;
        worker.enqueue(std::move(request));
        while (received == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    bench::figure("syntax_request_round_trip_us", watch.us() / kRequests, "us");
    worker.cancel_and_drain();
    return 0;
}
