#include "image_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

#include <cstdint>

#include "image_budget.h"
#include "plugin_descriptor.h"
#include "plugin_guard.h"
#include "plugin_output.h"
#include "rich_result_fill.h"
#include "svg_input.h"

namespace image_codec {
namespace {

constexpr const char* kImageExtensions[] = {"png", "jpg", "jpeg", "webp", "bmp", "gif",
                                            "svg", "ico", "tif", "tiff", nullptr};

constexpr EditorPluginInfo make_descriptor() {
    EditorPluginInfo info = zun_plugin::described({"com.editor.format.image", "Images", "1.0.0", nullptr,
                                                   "Decodes raster and SVG images for the image viewer tab"});
    info.capabilities = EDITOR_CAP_IMAGE_READER;
    info.image_extensions = kImageExtensions;
    info.image_read = image_read;
    return info;
}

constexpr EditorPluginInfo kDescriptor = make_descriptor();

// Whether Qt's image allocation limit refuses a picture of `size` at four
// bytes a pixel, the depth the answer has.
bool over_allocation_limit(QSize size) {
    const int limit_mb = QImageReader::allocationLimit();
    if (limit_mb <= 0) return false;
    const uint64_t bytes = uint64_t(size.width()) * uint64_t(size.height()) * 4;
    return bytes > uint64_t(limit_mb) * 1024 * 1024;
}

// The reader's name for the format, in upper case. Qt's icon reader leaves
// its name out when it was found by the content.
QByteArray format_name(QImageReader& reader, const QByteArray& bytes) {
    QByteArray name = reader.format();
    if (name.isEmpty() && bytes.startsWith(QByteArray("\0\0\1\0", 4))) name = "ico";
    return name.toUpper();
}

int decode(const QByteArray& file, uint64_t max_pixels, EditorImageResult* out) {
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return EDITOR_ERR_IO;
    QImageReader reader(&buffer);
    // SVG is read from a copy without its outside references; the reader
    // only peeks at the bytes to tell the format.
    if (reader.format().startsWith("svg")) {
        reader.setDevice(nullptr);
        buffer.close();
        bytes = svg_without_outside_files(file);
        if (bytes.isEmpty()) return EDITOR_ERR_INVALID;
        if (!buffer.open(QIODevice::ReadOnly)) return EDITOR_ERR_IO;
        reader.setDevice(&buffer);
    }
    reader.setAutoTransform(true);

    const QSize size = reader.size();
    if (size.width() < 0 || size.height() < 0) return EDITOR_ERR_INVALID;
    const QByteArray format = format_name(reader, bytes);
    const bool turned = (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
    const QSize full = turned ? size.transposed() : size;

    const Extent fitted = fit_to_budget({size.width(), size.height()}, max_pixels);
    const QSize scaled(int(fitted.width), int(fitted.height));
    if (scaled != size) reader.setScaledSize(scaled);
    // A reader that cannot scale while decoding decodes the whole picture
    // first; what the limit refuses is refused here before anything is
    // decoded.
    const bool scales_itself = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (over_allocation_limit(scales_itself ? scaled : size)) return EDITOR_ERR_NO_MEMORY;

    QImage image = reader.read();
    if (image.isNull()) return over_allocation_limit(size) ? EDITOR_ERR_NO_MEMORY : EDITOR_ERR_INVALID;
    if (image.format() != QImage::Format_RGBA8888) {
        image.convertTo(QImage::Format_RGBA8888);  // in place where the depth stays
        if (image.isNull() || image.format() != QImage::Format_RGBA8888) return EDITOR_ERR_NO_MEMORY;
    }
    // RGBA8888 rows are 4-byte aligned, so they are packed as they stand.
    if (image.bytesPerLine() != qsizetype(image.width()) * 4) return EDITOR_ERR_FAILED;
    return zun_plugin::fill_image_result(uint32_t(image.width()), uint32_t(image.height()), image.constBits(),
                                         full.width(), full.height(), format.toStdString(), out);
}

}  // namespace

int image_read(const unsigned char* data, size_t len, const EditorImageRequest* request, EditorImageResult* out) {
    if (!out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    if (!data || len == 0 || len > size_t(INT32_MAX)) return EDITOR_ERR_INVALID;
    const uint64_t max_pixels = request ? request->max_pixels : 0;
    return zun_plugin::guarded([&] {
        const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(len));
        return decode(file, max_pixels, out);
    });
}

const EditorPluginInfo& descriptor() { return kDescriptor; }

}  // namespace image_codec
