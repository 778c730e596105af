// Small helpers for tests of the text view: generated documents and waiting
// on the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <string>

namespace zun_test {

// `n` lines "line <i>" padded with 'x' to `width` bytes, joined by LF.
inline std::string numbered_lines(int n, int width = 10) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i > 0) text += '\n';
        std::string line = "line " + std::to_string(i);
        line.resize(static_cast<size_t>(width), 'x');
        text += line;
    }
    return text;
}

// Runs the event loop until `done` holds or `timeout_ms` pass.
template <class F>
bool wait_until(F done, int timeout_ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeout_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace zun_test
