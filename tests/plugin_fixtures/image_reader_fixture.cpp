// An image reader over Qt's image reader, built as a module that links Qt Gui
// the way a shipped image plug-in does, for the image tab's tests and
// benchmark. A picture in any format Qt reads decodes to tightly packed
// RGBA8888 rows; a picture over the request's max_pixels is decoded scaled
// down into it, keeping its aspect ratio, and reported with its full size.
//
// Data that begins with "ZUNIMG <case>\n" answers as the case says (the
// bytes after the line are the picture, where the case decodes one). Every
// block handed out is allocated to exactly the size the answer claims
// covers, so that a host reading past it shows under AddressSanitizer:
//   padded          the picture, each row followed by 12 filler bytes; the
//                   last row ends the block
//   source-640x480  a 4 x 3 picture reported as 640 x 480 in the file
//   8000x4001       a transparent 8000 x 4001 picture (32,008,000 pixels)
//   8000x4000       a transparent 8000 x 4000 picture (32,000,000 pixels)
//   short           3 x 2, one byte short of its last row
//   width0, height0 no columns, no rows (over a small block)
//   narrow-stride   4 x 3 with 12 bytes per row (a row needs 16)
//   stride-overflow 1 x 3 with 2^63 bytes per row
//   fail            code -5 with a block and free_image set
//   fail-clean      code -5 with the record untouched
// Anything Qt cannot decode gives -3 with the record untouched.
//
// Counters for the tests (the entry is reentrant; these are atomics):
//   fixture_image_reads(), fixture_image_releases(),
//   fixture_image_last_size(), fixture_image_last_data_null(),
//   fixture_image_last_max_pixels()
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "editor_plugin_api.h"

namespace {

std::atomic<int> g_reads{0};
std::atomic<int> g_releases{0};
std::atomic<uint64_t> g_last_size{0};
std::atomic<int> g_last_data_null{0};
std::atomic<uint64_t> g_last_max_pixels{0};

// Decoded pictures whose rows are handed out in place, by their rows.
std::mutex g_images_lock;
std::unordered_map<const unsigned char*, QImage>& images() {
    static auto* held = new std::unordered_map<const unsigned char*, QImage>;
    return *held;
}

void release(EditorImageResult* self) {
    g_releases.fetch_add(1);
    {
        const std::lock_guard<std::mutex> lock(g_images_lock);
        if (images().erase(self->pixels) == 0) std::free(self->pixels);
    }
    std::memset(self, 0, sizeof *self);
}

// A block of exactly `size` bytes (at least one), filled with `fill`.
unsigned char* block(uint64_t size, int fill) {
    auto* bytes = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (bytes != nullptr) std::memset(bytes, fill, size == 0 ? 1 : size);
    return bytes;
}

void answer(EditorImageResult* out, uint32_t width, uint32_t height, uint64_t stride, unsigned char* pixels,
            uint64_t size) {
    out->width = width;
    out->height = height;
    out->stride = stride;
    out->pixels = pixels;
    out->pixels_size = size;
    out->full_width = static_cast<int32_t>(width);
    out->full_height = static_cast<int32_t>(height);
    out->format = "TEST";
    out->free_image = release;
}

// The picture in `bytes` as RGBA8888, decoded within `max_pixels` (0: no
// limit); `full` gets its size as displayed. Null when Qt cannot read it.
QImage decode(const QByteArray& bytes, uint64_t max_pixels, QSize& full) {
    QBuffer device;
    device.setData(bytes);
    if (!device.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // Formats that cannot tell their size before decoding decode whole.
    const QSize size = reader.size();
    const bool turned = (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
    full = turned ? size.transposed() : size;
    const uint64_t pixels = size.isValid() ? uint64_t(size.width()) * uint64_t(size.height()) : 0;
    if (max_pixels > 0 && pixels > max_pixels) {
        const double factor = std::sqrt(double(max_pixels) / double(pixels));
        const QSize scaled(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
        if (scaled != size) reader.setScaledSize(scaled);
    }
    QImage image;
    if (!reader.read(&image)) return {};
    if (!full.isValid()) full = image.size();
    return std::move(image).convertToFormat(QImage::Format_RGBA8888);
}

int read_picture(const QByteArray& bytes, uint64_t max_pixels, bool padded, EditorImageResult* out) {
    QSize full;
    QImage image = decode(bytes, max_pixels, full);
    if (image.isNull()) return EDITOR_ERR_INVALID;
    const auto width = static_cast<uint32_t>(image.width());
    const auto height = static_cast<uint32_t>(image.height());
    const uint64_t row = uint64_t{width} * 4;
    if (padded) {
        const uint64_t stride = row + 12;
        const uint64_t size = stride * (height - 1) + row;
        unsigned char* pixels = block(size, 0xCD);
        if (pixels == nullptr) return EDITOR_ERR_NO_MEMORY;
        for (uint32_t y = 0; y < height; ++y) std::memcpy(pixels + stride * y, image.constScanLine(int(y)), row);
        answer(out, width, height, stride, pixels, size);
    } else {
        auto* pixels = image.bits();
        const auto stride = static_cast<uint64_t>(image.bytesPerLine());
        const auto size = static_cast<uint64_t>(image.sizeInBytes());
        {
            const std::lock_guard<std::mutex> lock(g_images_lock);
            images().emplace(pixels, std::move(image));
        }
        answer(out, width, height, stride, pixels, size);
    }
    out->full_width = full.width();
    out->full_height = full.height();
    return EDITOR_OK;
}

// A made-up answer of `width` x `height` with `stride` bytes per row over a
// block of `size` bytes.
int made_up(EditorImageResult* out, uint32_t width, uint32_t height, uint64_t stride, uint64_t size) {
    unsigned char* pixels = block(size, 0x7F);
    if (pixels == nullptr) return EDITOR_ERR_NO_MEMORY;
    answer(out, width, height, stride, pixels, size);
    return EDITOR_OK;
}

int image_read(const unsigned char* data, size_t len, const EditorImageRequest* request, EditorImageResult* out) {
    g_reads.fetch_add(1);
    g_last_size.store(len);
    g_last_data_null.store(data == nullptr ? 1 : 0);
    const uint64_t max_pixels = request != nullptr ? request->max_pixels : 0;
    g_last_max_pixels.store(max_pixels);
    if (out == nullptr || data == nullptr || len == 0) return EDITOR_ERR_INVALID;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(len));
    static const QByteArray kMagic("ZUNIMG ");
    if (!bytes.startsWith(kMagic)) return read_picture(bytes, max_pixels, false, out);
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0) return EDITOR_ERR_INVALID;
    const QByteArray name = bytes.mid(kMagic.size(), end - kMagic.size());
    const QByteArray picture = bytes.mid(end + 1);

    if (name == "padded") return read_picture(picture, max_pixels, true, out);
    if (name == "source-640x480") {
        const int code = made_up(out, 4, 3, 16, 48);
        out->full_width = 640;
        out->full_height = 480;
        return code;
    }
    if (name == "8000x4001") return made_up(out, 8000, 4001, 32000, uint64_t{32000} * 4001);
    if (name == "8000x4000") return made_up(out, 8000, 4000, 32000, uint64_t{32000} * 4000);
    if (name == "short") return made_up(out, 3, 2, 12, 23);
    if (name == "width0") return made_up(out, 0, 2, 0, 8);
    if (name == "height0") return made_up(out, 2, 0, 8, 8);
    if (name == "narrow-stride") return made_up(out, 4, 3, 12, 36);
    if (name == "stride-overflow") return made_up(out, 1, 3, uint64_t{1} << 63, 4);
    if (name == "fail") {
        made_up(out, 2, 2, 8, 16);
        return EDITOR_ERR_FAILED;
    }
    if (name == "fail-clean") return EDITOR_ERR_FAILED;
    return EDITOR_ERR_INVALID;
}

const char* const kImageExtensions[] = {"png", "jpg", "jpeg", "gif", "bmp", nullptr};

EditorPluginInfo make_info() {
    EditorPluginInfo info{};
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = "org.zun.test.image_reader";
    info.name = "Image reader fixture";
    info.capabilities = EDITOR_CAP_IMAGE_READER;
    info.image_extensions = kImageExtensions;
    info.image_read = image_read;
    return info;
}

}  // namespace

extern "C" {

EDITOR_PLUGIN_EXPORT int fixture_image_reads(void) { return g_reads.load(); }
EDITOR_PLUGIN_EXPORT int fixture_image_releases(void) { return g_releases.load(); }
EDITOR_PLUGIN_EXPORT uint64_t fixture_image_last_size(void) { return g_last_size.load(); }
EDITOR_PLUGIN_EXPORT int fixture_image_last_data_null(void) { return g_last_data_null.load(); }
EDITOR_PLUGIN_EXPORT uint64_t fixture_image_last_max_pixels(void) { return g_last_max_pixels.load(); }

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    static const EditorPluginInfo info = make_info();
    return &info;
}

}  // extern "C"
