// Books for the rich-format book fixture (tests/plugin_fixtures/
// rich_book_fixture.c), written as its script of records: a tag byte, a
// 32-bit little-endian length, the payload. A test writes the book it needs
// and hands the bytes to the fixture's rich_read.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace zun_test {

class BookScript {
public:
    BookScript& kind(uint32_t kind) { return record('k', le32(kind)); }
    BookScript& text(const QByteArray& bytes) { return record('t', bytes); }
    BookScript& text(const QString& html) { return text(html.toUtf8()); }
    // A chapter starting where the body ends now.
    BookScript& chapter(const QString& title) { return record('c', QByteArray(1, '\1') + title.toUtf8()); }
    BookScript& untitled_chapter() { return record('c', QByteArray(1, '\0')); }
    BookScript& picture(const QString& name, const QString& mime, const QByteArray& data) {
        return record('i', QByteArray(1, '\0') + name.toUtf8() + '\0' + mime.toUtf8() + '\0' + data);
    }
    BookScript& picture_without_mime(const QString& name, const QByteArray& data) {
        return record('i', QByteArray(1, '\2') + name.toUtf8() + '\0' + '\0' + data);
    }
    BookScript& metadata(const QByteArray& bytes) { return record('m', bytes); }
    BookScript& archive(const QByteArray& bytes) { return record('a', bytes); }
    BookScript& package_path(const QByteArray& bytes) { return record('p', bytes); }
    BookScript& fail(int32_t code) { return record('f', le32(static_cast<uint32_t>(code))); }

    const QByteArray& bytes() const { return bytes_; }
    operator const QByteArray&() const { return bytes_; }

private:
    static QByteArray le32(uint32_t value) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    }
    BookScript& record(char tag, const QByteArray& payload) {
        bytes_.append(tag);
        bytes_.append(le32(static_cast<uint32_t>(payload.size())));
        bytes_.append(payload);
        return *this;
    }

    QByteArray bytes_;
};

// `image` encoded in `format` ("PNG", "JPEG", "WEBP").
inline QByteArray encoded_picture(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage solid_picture(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

}  // namespace zun_test
