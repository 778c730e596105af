// Event-loop helpers for the benchmark programs that drive widgets: running
// the loop until a condition holds, and counting a widget's paint events.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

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

}  // namespace bench
