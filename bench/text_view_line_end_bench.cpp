// The end of one very long line, at 1000x800 on the offscreen platform with a
// background scheduler attached: a one-line file of 1 MiB, 16 MiB and 1 GiB,
// wrap off and on, before the background pass over the line and after it.
// Each figure is the GUI thread's processor time of Ctrl+End and the frame
// it leaves (target: <= 50 ms), then of typing three letters there and
// their frame (target: <= 50 ms); "_painted" is 1 when that frame shows the
// caret's row with the line's last characters ending at the caret.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "editor/folding/fold_view.h"
#include "qt_bench_app.h"

namespace {

using zun_app::BackgroundScheduler;
using zun_app::TextView;

constexpr int kViewWidth = 1000;
constexpr int kViewHeight = 800;

void key(TextView& view, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(&view, &press);
}

// Whether the frame shows the end of the text at the caret: the caret's row
// is in view and its rightmost glyph ends within a cell of the caret's x.
bool end_shown(const TextView& view, const QImage& frame) {
    const std::optional<std::pair<int, int>> spot = view.caret_spot(view.carets().primary(), editor::FoldView{});
    if (!spot) return false;
    const int rh = view.row_height();
    const int row = spot->first - view.verticalScrollBar()->value();
    const int caret = spot->second;
    if (row < 0 || (row + 1) * rh > frame.height() || caret <= view.gutter_width() || caret >= frame.width())
        return false;
    const QColor base = frame.pixelColor(frame.width() - 1, frame.height() - 1);
    int last = -1;
    // Glyphs left of the caret (the caret itself is one to a few pixels wide).
    for (int x = view.gutter_width(); x < caret; ++x) {
        for (int y = row * rh; y < (row + 1) * rh; ++y) {
            if (std::abs(frame.pixelColor(x, y).lightness() - base.lightness()) > 60) {
                last = x;
                break;
            }
        }
    }
    return last >= caret - view.char_width() - 1;
}

// GUI-thread time of `action` and the frame it leaves; the frame in `shot`.
template <class Action>
double gui_ms(TextView& view, QImage& shot, Action action) {
    const double before = bench::thread_cpu_ms();
    action();
    shot = view.viewport()->grab().toImage();
    return bench::thread_cpu_ms() - before;
}

void line_end(const std::string& label, const std::filesystem::path& path, bool wrap) {
    BackgroundScheduler scheduler;
    auto doc = std::make_unique<editor::Document>();
    if (!doc->load(path)) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return;
    }
    TextView view;
    view.resize(kViewWidth, kViewHeight);
    view.set_scheduler(&scheduler);
    view.set_word_wrap(wrap);
    view.show();
    std::unique_ptr<zun_app::EditController> controller = view.make_controller(doc.get());
    view.setDocument(doc.get());
    (void)view.viewport()->grab();

    const auto measure = [&](const std::string& name) {
        QImage shot;
        const double end_ms = gui_ms(view, shot, [&] { key(view, Qt::Key_End, Qt::ControlModifier); });
        const bool end_painted = end_shown(view, shot);
        bench::figure((name + "_ctrl_end").c_str(), end_ms, "ms");  // target: <= 50 ms
        bench::figure((name + "_ctrl_end_painted").c_str(), end_painted ? 1 : 0, "bool");  // target: 1
        const double typed_ms = gui_ms(view, shot, [&] {
            key(view, Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
            key(view, Qt::Key_Y, Qt::ShiftModifier, QStringLiteral("Y"));
            key(view, Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"));
        });
        bench::figure((name + "_typed").c_str(), typed_ms, "ms");  // target: <= 50 ms
        bench::figure((name + "_typed_painted").c_str(), end_shown(view, shot) ? 1 : 0, "bool");  // target: 1
        key(view, Qt::Key_Home, Qt::ControlModifier);
        (void)view.viewport()->grab();
    };
    const std::string name = "line_end_" + label + (wrap ? "_wrap_on" : "_wrap_off");
    measure(name + "_before_pass");

    bool done = false;
    QObject::connect(&view, &TextView::longLinePassProgress,
                     [&](quint32, quint64 reached, quint64 length) { done = reached >= length; });
    scheduler.request_tick();
    const bool finished = bench::pump_until([&] { return done; }, 180000);
    if (finished) measure(name + "_after_pass");
    scheduler.drain_all();
    view.set_scheduler(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const std::string piece = "{\"id\":1234,\"name\":\"lorem ipsum\",\"tags\":[\"dolor\",\"sit\",\"amet\"],\"ok\":true},";
    const struct {
        const char* label;
        const char* file;
        uint64_t bytes;
    } sizes[] = {
        {"1m", "one_line_1m.txt", uint64_t{1} << 20},
        {"16m", "one_line_16m.txt", uint64_t{16} << 20},
        {"1g", "one_line_1g.txt", uint64_t{1} << 30},
    };
    for (const auto& size : sizes) {
        const std::filesystem::path path = bench::generated_one_line(size.file, size.bytes, piece);
        if (path.empty()) {
            std::fprintf(stderr, "cannot write %s\n", size.file);
            return 1;
        }
        bench::warm_page_cache(path);
        for (const bool wrap : {false, true}) line_end(size.label, path, wrap);
    }
    return 0;
}
