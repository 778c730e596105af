// Event-loop helpers for the benchmark programs that drive widgets: running
// the loop until a condition holds, counting a widget's paint events, and the
// longest gap of a 10 ms probe timer on the GUI thread.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>

#include "bench_support.h"

namespace bench {

// Runs the event loop until `done` holds or `timeout_ms` passed; a 2 ms
// timer keeps the loop waking. True when `done` held.
template <class Done>
bool pump_until(Done done, double timeout_ms) {
    QTimer keep_awake;
    keep_awake.start(2);
    Stopwatch clock;
    while (!done()) {
        if (clock.ms() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Counts the paint events of the objects it is installed on.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Gaps between the ticks of a 10 ms timer on the GUI thread, from its
// construction: how long the thread was kept from its events.
class GapProbe {
public:
    GapProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            largest_ = std::max(largest_, clock_.ms());
            clock_.restart();
        });
        timer_.start(10);
    }
    // The largest gap so far, the last one (up to now) included.
    double largest() const { return std::max(largest_, clock_.ms()); }

private:
    QTimer timer_;
    Stopwatch clock_;
    double largest_ = 0;
};

}  // namespace bench
