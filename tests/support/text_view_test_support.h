// Small helpers for tests of the text view: generated documents and waiting
// on the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>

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

// The monospace font the view tests measure with: fixed pixels, so that
// expectations computed from the metrics stay small integers.
inline QFont view_test_font(int pixel_size = 14) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(pixel_size);
    return font;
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
