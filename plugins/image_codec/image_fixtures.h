// Pictures for the image plug-in's tests: files made by ImageMagick (and
// cwebp for lossless WebP) in a temporary folder, its own decode of them as
// the oracle, PNG files written byte by byte for sizes no tool would make,
// and a decode whose answer is released when it goes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "external_tool.h"
#include "file_bytes.h"
#include "image_codec.h"

namespace image_test {

using zun_test::read_file;
using zun_test::write_file;

// `convert ARGS... DIR/NAME` (the last argument is the output); the file's
// bytes, empty (with a failure) when ImageMagick could not make it.
inline QByteArray magick(const QTemporaryDir& dir, const QString& name, QStringList arguments) {
    const QString path = dir.filePath(name);
    arguments << path;
    QByteArray err;
    const int code = zun_test::run_program(QStringLiteral("convert"), arguments, nullptr, &err);
    if (code != 0) ADD_FAILURE() << "convert " << arguments.join(' ').toStdString() << ": " << err.toStdString();
    return read_file(path);
}

// ImageMagick's own decode of a file: 8-bit RGBA rows, top to bottom.
inline QByteArray magick_rgba(const QString& path) {
    QByteArray out;
    QByteArray err;
    if (zun_test::run_program(QStringLiteral("convert"), {path, QStringLiteral("-depth"), QStringLiteral("8"),
                                                       QStringLiteral("rgba:-")},
                           &out, &err) != 0)
        ADD_FAILURE() << "convert " << path.toStdString() << " rgba:-: " << err.toStdString();
    return out;
}

// A JPEG with an Exif block whose orientation tag says `orientation`,
// placed right after the start-of-image marker.
inline QByteArray with_exif_orientation(const QByteArray& jpeg, uint16_t orientation) {
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("II\x2a\x00\x08\x00\x00\x00", 8);            // little-endian TIFF, IFD at 8
    exif += QByteArray("\x01\x00", 2);                               // one entry
    exif += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);       // Orientation, SHORT, 1
    exif += char(orientation & 0xff);
    exif += char(orientation >> 8);
    exif += QByteArray("\x00\x00\x00\x00\x00\x00", 6);               // padding, no next IFD
    QByteArray segment("\xff\xe1", 2);
    const uint16_t length = uint16_t(exif.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

inline void append_chunk(QByteArray& png, const char* type, const QByteArray& data) {
    char length[4];
    qToBigEndian(uint32_t(data.size()), length);
    png.append(length, 4);
    QByteArray body(type, 4);
    body += data;
    png += body;
    char crc[4];
    qToBigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
    png.append(crc, 4);
}

inline QByteArray png_header(uint32_t width, uint32_t height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr(13, '\0');
    qToBigEndian(width, ihdr.data());
    qToBigEndian(height, ihdr.data() + 4);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 0;  // greyscale
    append_chunk(png, "IHDR", ihdr);
    return png;
}

// A black 8-bit greyscale PNG of `width` x `height`, deflated as it is made,
// so even a picture of a hundred million pixels is a small file.
inline QByteArray black_png(uint32_t width, uint32_t height) {
    QByteArray png = png_header(width, height);
    z_stream stream{};
    deflateInit(&stream, 9);
    const QByteArray row(qsizetype(width) + 1, '\0');  // filter byte, then the pixels
    QByteArray idat;
    char chunk[1 << 16];
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    append_chunk(png, "IDAT", idat);
    append_chunk(png, "IEND", {});
    return png;
}

// image_read's answer for `bytes`, released when it goes out of scope.
struct Decoded {
    int code = 0;
    EditorImageResult image{};

    explicit Decoded(const QByteArray& bytes, std::optional<uint64_t> max_pixels = std::nullopt) {
        std::memset(&image, 0x5a, sizeof image);  // the plug-in must zero it
        const EditorImageRequest request{max_pixels.value_or(0)};
        code = image_codec::image_read(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                                       max_pixels ? &request : nullptr, &image);
    }
    ~Decoded() {
        if (image.free_image) image.free_image(&image);
    }
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    bool zeroed() const {
        static const EditorImageResult zero{};
        return std::memcmp(&image, &zero, sizeof image) == 0;
    }
    QByteArray pixels() const {
        return QByteArray(reinterpret_cast<const char*>(image.pixels), qsizetype(image.pixels_size));
    }
    std::string format() const { return image.format ? image.format : "(null)"; }
};

}  // namespace image_test
