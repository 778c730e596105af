// Small EPUB archives for the tests, and ways to damage them: declared sizes
// raised, names or flags patched in both the local and the central headers.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "tests/support/book_script.h"
#include "richtext/zip_archive.h"

namespace book_fixture {

using Entries = QList<std::pair<QString, QByteArray>>;

inline QByteArray make_zip(const Entries& entries) {
    QList<richtext::ZipEntry> list;
    for (const auto& [name, data] : entries) list.append({name, data});
    return richtext::zip_write(list);
}

inline QByteArray container(const QString& package_path) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
                          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\r\n"
                          "<rootfiles><rootfile full-path=\"%1\" media-type=\"application/oebps-package+xml\"/>"
                          "</rootfiles></container>\n")
        .arg(package_path)
        .toUtf8();
}

// A package document: `items` are manifest lines, `spine` the idrefs.
inline QByteArray package(const QString& metadata, const QString& items, const QStringList& spine) {
    QString refs;
    for (const QString& id : spine) refs += QStringLiteral("<itemref idref=\"%1\"/>\r\n").arg(id);
    return (QStringLiteral("<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
                           "version=\"3.0\">\r\n") +
            metadata + QStringLiteral("\n<manifest>\n") + items + QStringLiteral("</manifest>\n<spine>\n") + refs +
            QStringLiteral("</spine></package>\n"))
        .toUtf8();
}

inline QString item(const QString& id, const QString& href, const QString& type = "application/xhtml+xml") {
    return QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"%3\"/>\n").arg(id, href, type);
}

inline QByteArray chapter(const QString& body) {
    return (QStringLiteral("<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
                           "</head><body class=\"c\">") +
            body + QStringLiteral("</body></html>\n"))
        .toUtf8();
}

// A small PNG of one colour.
inline QByteArray png(QColor color = Qt::red, int side = 3) {
    return zun_test::encoded_picture(zun_test::solid_picture(side, side, color), "PNG");
}

inline uint32_t le32(const QByteArray& bytes, qsizetype at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}
inline uint16_t le16(const QByteArray& bytes, qsizetype at) {
    uint16_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 2);
    return value;
}
inline void put32(QByteArray& bytes, qsizetype at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
inline void put16(QByteArray& bytes, qsizetype at, uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); }

// Calls `patch` with the offset of every central record and of its local
// header (the caller changes fields at their offsets).
inline void each_entry(QByteArray& archive, const std::function<void(qsizetype central, qsizetype local)>& patch) {
    const qsizetype end = archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0) return;
    qsizetype at = qsizetype(le32(archive, end + 16));
    while (at + 46 <= archive.size() && le32(archive, at) == 0x02014b50) {
        const qsizetype local = qsizetype(le32(archive, at + 42));
        patch(at, local);
        at += 46 + le16(archive, at + 28) + le16(archive, at + 30) + le16(archive, at + 32);
    }
}

// Every entry declares `size` uncompressed bytes.
inline QByteArray declaring(QByteArray archive, uint32_t size) {
    each_entry(archive, [&](qsizetype central, qsizetype local) {
        put32(archive, central + 24, size);
        put32(archive, local + 22, size);
    });
    return archive;
}

// Every occurrence of `from` in the entries' names becomes `to` (same length).
inline QByteArray renamed(QByteArray archive, const QByteArray& from, const QByteArray& to) {
    each_entry(archive, [&](qsizetype central, qsizetype local) {
        for (qsizetype name : {central + 46, local + 30}) {
            const qsizetype len = le16(archive, name == central + 46 ? central + 28 : local + 26);
            const qsizetype hit = archive.mid(name, len).indexOf(from);
            if (hit >= 0) archive.replace(name + hit, from.size(), to);
        }
    });
    return archive;
}

// Every entry marked as encrypted.
inline QByteArray encrypted(QByteArray archive) {
    each_entry(archive, [&](qsizetype central, qsizetype local) {
        put16(archive, central + 8, le16(archive, central + 8) | 1);
        put16(archive, local + 6, le16(archive, local + 6) | 1);
    });
    return archive;
}

}  // namespace book_fixture
