// The image tab over 20-megapixel pictures (5472 x 3648, a JPEG and a PNG
// that ImageMagick makes in the run), decoded by the image plug-in the
// program ships, shown at 1920 x 1080 on the offscreen platform:
// - the open: read, decode, copy, pixmap and the first frame painted, beside
//   ImageMagick's own decode of the file ("convert FILE null:") in the same
//   run, each open next to one of ImageMagick's (medians of five), and the
//   open's parts;
// - the heap at its peak during the open and after it, against the decoded
//   bytes (width x height x 4) and the file;
// - wheel zoom from fit through 1:1 to 800 % and back, one notch a frame,
//   each frame the wheel event and one synchronous paint of the viewport.
// Links: zun_app_format_views
#include <QApplication>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/format_views/image/checker_view.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/image/plugin_image_decoder.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "frame_times.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 5472;
constexpr int kHeight = 3648;

bool run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A photograph-like picture: a plasma with fine noise, so that neither
// format compresses it to nothing.
fs::path make_picture(const QString& convert, const char* name) {
    const fs::path path = bench::data_dir() / name;
    std::error_code error;
    if (fs::file_size(path, error) > 0 && !error) return path;
    const QString size = QStringLiteral("%1x%2").arg(kWidth).arg(kHeight);
    if (!run(convert, {QStringLiteral("-size"), size, QStringLiteral("-seed"), QStringLiteral("5"),
                       QStringLiteral("plasma:fractal"), QStringLiteral("-attenuate"), QStringLiteral("0.3"),
                       QStringLiteral("+noise"), QStringLiteral("Gaussian"), QStringLiteral("-depth"),
                       QStringLiteral("8"), QStringLiteral("-quality"),
                       QStringLiteral("92"), QString::fromStdString(path.string())})) {
        return {};
    }
    return path;
}

void wheel(QWidget* viewport, int delta) {
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

void measure(const editor::LoadedPlugin* reader, const QString& convert, const fs::path& file, const std::string& tag) {
    const double decoded_bytes = double(kWidth) * kHeight * 4;
    const double file_bytes = double(fs::file_size(file));

    // The open's parts, one by one: Qt's own decode, the file read and
    // decoded through the plug-in with the host's copy, the pixmap.
    std::vector<double> qt_decodes;
    std::vector<double> decodes;
    std::vector<double> pixmaps;
    for (int i = 0; i < 3; ++i) {
        bench::Stopwatch clock;
        QImageReader qt_reader(QString::fromStdString(file.string()));
        if (qt_reader.read().isNull()) std::printf("# Qt could not read %s\n", file.c_str());
        qt_decodes.push_back(clock.seconds());
        clock.restart();
        const zun_app::DecodedPicture decoded = zun_app::decode_picture_file(reader, file);
        decodes.push_back(clock.seconds());
        clock.restart();
        const QImage& rows = decoded.image;
        const QPixmap pixmap = decoded.opaque ? QPixmap::fromImage(QImage(rows.constBits(), rows.width(), rows.height(),
                                                                          rows.bytesPerLine(), QImage::Format_RGBX8888))
                                              : QPixmap::fromImage(rows);
        pixmaps.push_back(clock.seconds());
    }
    bench::figure(("image_qt_decode_" + tag + "_s").c_str(), bench::median(qt_decodes), "s");
    bench::figure(("image_decode_and_copy_" + tag + "_s").c_str(), bench::median(decodes), "s");
    bench::figure(("image_pixmap_" + tag + "_s").c_str(), bench::median(pixmaps), "s");

    // The whole open, each run next to one of ImageMagick's (the machine's
    // load changes within a run).
    std::vector<double> magick;
    std::vector<double> opens;
    std::vector<double> firsts;
    double peak = 0;
    double after = 0;
    std::unique_ptr<zun_app::ImageViewerWidget> tab;
    for (int i = 0; i < 5; ++i) {
        bench::Stopwatch reference;
        if (!run(convert, {QString::fromStdString(file.string()), QStringLiteral("null:")})) return;
        magick.push_back(reference.seconds());

        tab.reset();
        QCoreApplication::processEvents();
        const double before = double(bench::heap_in_use());
        bench::PeakHeap heap;
        bench::Stopwatch clock;
        tab = std::make_unique<zun_app::ImageViewerWidget>();
        tab->resize(1920, 1080);
        tab->show();
        if (!tab->load_file(reader, file)) {
            std::printf("# %s: the picture did not open\n", file.c_str());
            return;
        }
        // The first frame: the window shown and the viewport painted once.
        bench::Stopwatch first;
        bench::PaintCounter painted;
        tab->view()->viewport()->installEventFilter(&painted);
        if (!bench::pump_until([&] { return painted.paints > 0; }, 60000)) {
            std::printf("# %s: no frame was painted\n", file.c_str());
            return;
        }
        tab->view()->viewport()->removeEventFilter(&painted);
        firsts.push_back(first.seconds());
        opens.push_back(clock.seconds());
        peak = std::max(peak, double(heap.stop()) - before);
        after = double(bench::heap_in_use()) - before;
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < opens.size(); ++i) ratios.push_back(opens[i] / magick[i]);
    bench::figure(("image_open_" + tag + "_s").c_str(), bench::median(opens), "s");
    bench::figure(("image_first_frame_" + tag + "_s").c_str(), bench::median(firsts), "s");
    bench::figure(("image_magick_decode_" + tag + "_s").c_str(), bench::median(magick), "s");
    bench::figure(("image_open_" + tag + "_over_magick").c_str(), bench::median(ratios), "x");
    bench::figure(("image_open_" + tag + "_peak_over_decoded_plus_file").c_str(), peak / (decoded_bytes + file_bytes),
                  "x");
    bench::figure(("image_open_" + tag + "_peak_mb").c_str(), peak / 1e6, "MB");
    bench::figure(("image_after_open_" + tag + "_over_decoded").c_str(), after / decoded_bytes, "x");

    // Fit (about 0.3 here) to 800 % is some 19 notches; there and back
    // three times.
    QWidget* viewport = tab->view()->viewport();
    bench::Frames frames;
    bench::Frames below;  // frames drawn smaller than 1:1, smoothed
    for (int round = 0; round < 3; ++round) {
        tab->fit_to_window();
        viewport->repaint();
        for (const int delta : {120, -120}) {
            for (int step = 0; step < 40; ++step) {
                if (delta > 0 && tab->zoom() >= 8.0) break;
                if (delta < 0 && tab->zoom() <= 0.25) break;
                const double cpu = bench::thread_cpu_ms();
                bench::Stopwatch clock;
                wheel(viewport, delta);
                viewport->repaint();
                frames.add(clock.ms(), bench::thread_cpu_ms() - cpu);
                if (tab->zoom() < 1.0) below.add(frames.wall.back(), frames.cpu.back());
            }
        }
    }
    frames.print("image_wheel_zoom_" + tag);
    below.print("image_wheel_zoom_below_1_" + tag);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    QImageReader::setAllocationLimit(1024);  // as the program sets it
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::printf("# ImageMagick's convert is not installed: no figures\n");
        return 0;
    }
#ifndef ZUN_IMAGE_CODEC_PLUGIN
    std::printf("# built without the image plug-in: no figures\n");
    return 0;
#else
    // Staged the way plug-ins are installed: a file of its own, not writable
    // by others.
    const fs::path dir = bench::data_dir() / "image-tab" / "plugins";
    fs::create_directories(dir);
    const fs::path module = dir / "image_codec.so";
    fs::copy_file(ZUN_IMAGE_CODEC_PLUGIN, module, fs::copy_options::overwrite_existing);
    fs::permissions(module, fs::perms(0644));
    editor::PluginManager plugins;
    const editor::LoadedPlugin* reader = plugins.load_one(module);
    if (reader == nullptr) {
        std::printf("# the image reader plug-in did not load\n");
        return 1;
    }
    for (const auto& [name, tag] : {std::pair{"image_20mp.jpg", "jpeg"}, std::pair{"image_20mp.png", "png"}}) {
        const fs::path file = make_picture(convert, name);
        if (file.empty()) {
            std::printf("# ImageMagick could not make %s\n", name);
            return 1;
        }
        measure(reader, convert, file, tag);
    }
    return 0;
#endif
}
