// Bytes in the gzip format without compressing them (stored deflate
// blocks), for tests of readers that must recognise gzip data.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace zun_test {

inline uint32_t crc32_of(const QByteArray& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put_le(QByteArray& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline QByteArray gzip_stored(const QByteArray& data) {
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    qsizetype at = 0;
    do {
        const qsizetype chunk = std::min<qsizetype>(data.size() - at, 0xFFFF);
        const bool last = at + chunk >= data.size();
        out.append(static_cast<char>(last ? 1 : 0));
        put_le(out, static_cast<uint32_t>(chunk), 2);
        put_le(out, static_cast<uint32_t>(~chunk & 0xFFFF), 2);
        out.append(data.mid(at, chunk));
        at += chunk;
    } while (at < data.size());
    put_le(out, crc32_of(data), 4);
    put_le(out, static_cast<uint32_t>(data.size()), 4);
    return out;
}

}  // namespace zun_test
