// Links: image_codec_core
// The image plug-in's image_read over 20-megapixel pictures (5472 x 3648, a
// JPEG and a PNG that ImageMagick makes in the run) beside ImageMagick's own
// decode to raw RGBA (`convert FILE -depth 8 rgba:/dev/null`) in the same
// run, medians of three, with the shares of Qt's decode, the conversion to
// RGBA8888 and the copy into the answer; and the heap at its peak during a
// read against the answer's pixels and the file, for the same pictures and
// for an 8000 x 6000 JPEG read within the image tab's budget of 32 MP.
// Targets: image_read <= 1.0 x convert; heap peak <= 2.2 x the pixels + the
// file.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "image_codec.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kTabBudget = 32'000'000;

bool run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A photograph-like picture: a plasma with fine noise, so that neither
// format compresses it to nothing (the image tab's benchmark makes the same
// files).
fs::path make_picture(const QString& convert, const char* name, const char* size) {
    const fs::path path = bench::data_dir() / name;
    std::error_code error;
    if (fs::file_size(path, error) > 0 && !error) return path;
    if (!run(convert, {"-size", size, "-seed", "5", "plasma:fractal", "-attenuate", "0.3", "+noise", "Gaussian",
                       "-depth", "8", "-quality", "92", QString::fromStdString(path.string())}))
        return {};
    return path;
}

QByteArray read_file(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int decode(const QByteArray& bytes, uint64_t budget, EditorImageResult& out) {
    const EditorImageRequest request{budget};
    return image_codec::image_read(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                                   &request, &out);
}

void measure(const QString& convert, const fs::path& file, const char* tag) {
    const QByteArray bytes = read_file(file);
    const QString path = QString::fromStdString(file.string());
    std::vector<double> magick, plugin, decoding, conversion, copying;
    for (int round = 0; round < 3; ++round) {
        bench::Stopwatch clock;
        if (!run(convert, {path, "-depth", "8", "rgba:/dev/null"})) {
            std::printf("# convert could not decode %s\n", file.c_str());
            return;
        }
        magick.push_back(clock.seconds());

        clock.restart();
        EditorImageResult image{};
        if (decode(bytes, kTabBudget, image) != EDITOR_OK) {
            std::printf("# image_read refused %s\n", file.c_str());
            return;
        }
        plugin.push_back(clock.seconds());
        image.free_image(&image);

        // The same steps one by one, for their shares.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        clock.restart();
        QImage decoded = reader.read();
        decoding.push_back(clock.seconds());
        clock.restart();
        decoded.convertTo(QImage::Format_RGBA8888);
        conversion.push_back(clock.seconds());
        clock.restart();
        std::vector<unsigned char> pixels(size_t(decoded.sizeInBytes()));
        std::memcpy(pixels.data(), decoded.constBits(), pixels.size());
        copying.push_back(clock.seconds());
    }
    const std::string name = std::string("image_read_20mp_") + tag;
    const double steps = bench::median(decoding) + bench::median(conversion) + bench::median(copying);
    bench::figure((name + "_s").c_str(), bench::median(plugin), "s");
    bench::figure((name + "_convert_s").c_str(), bench::median(magick), "s");
    bench::figure((name + "_vs_convert").c_str(), bench::median(plugin) / bench::median(magick), "x (target <= 1.0)");
    bench::figure((name + "_decode_share").c_str(), 100 * bench::median(decoding) / steps, "%");
    bench::figure((name + "_conversion_share").c_str(), 100 * bench::median(conversion) / steps, "%");
    bench::figure((name + "_copy_share").c_str(), 100 * bench::median(copying) / steps, "%");
}

void measure_heap(const fs::path& file, const char* name) {
    const QByteArray bytes = read_file(file);
    uint64_t peak = 0;
    uint64_t pixels = 0;
    {
        bench::PeakHeap heap;
        const uint64_t before = bench::heap_in_use();
        EditorImageResult image{};
        if (decode(bytes, kTabBudget, image) != EDITOR_OK) {
            std::printf("# image_read refused %s\n", file.c_str());
            return;
        }
        pixels = image.pixels_size;
        image.free_image(&image);
        peak = heap.stop() - before;
    }
    bench::figure(name, double(peak) / double(pixels + uint64_t(bytes.size())), "x the pixels and the file");
    bench::figure((std::string(name) + "_over_file").c_str(), double(peak - uint64_t(bytes.size())) / double(pixels),
                  "x the pixels, beside the file (target <= 2.2)");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);  // as the program sets it
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::printf("# ImageMagick's convert is not installed: no figures\n");
        return 0;
    }
    const fs::path jpeg = make_picture(convert, "image_20mp.jpg", "5472x3648");
    const fs::path png = make_picture(convert, "image_20mp.png", "5472x3648");
    const fs::path photo = make_picture(convert, "image_48mp.jpg", "8000x6000");
    if (jpeg.empty() || png.empty() || photo.empty()) {
        std::printf("# ImageMagick could not make the pictures\n");
        return 1;
    }
    measure(convert, jpeg, "jpeg");
    measure(convert, png, "png");
    measure_heap(jpeg, "image_read_heap_peak_20mp_jpeg");
    measure_heap(png, "image_read_heap_peak_20mp_png");
    measure_heap(photo, "image_read_heap_peak_8000x6000_jpeg_at_32mp");
    return 0;
}
