#include "svg_input.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "richtext/svg_references.h"

namespace image_codec {
namespace {

bool is_gzip(const QByteArray& bytes) {
    return bytes.size() >= 2 && uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b;
}

// The gzip member in `bytes`, inflated; empty on a broken stream or one
// that would pass kMaxInflatedSvg.
QByteArray gunzip(const QByteArray& bytes) {
    if (bytes.size() > qsizetype(UINT_MAX)) return {};
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
    QByteArray plain;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        const qsizetype have = plain.size();
        const qsizetype room = std::min<qsizetype>(256 * 1024, kMaxInflatedSvg + 1 - have);
        if (room <= 0) break;
        plain.resize(have + room);
        stream.next_out = reinterpret_cast<Bytef*>(plain.data() + have);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        plain.resize(have + room - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // truncated
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || plain.size() > kMaxInflatedSvg) return {};
    return plain;
}

}  // namespace

QByteArray svg_without_outside_files(const QByteArray& svg) {
    const QByteArray plain = is_gzip(svg) ? gunzip(svg) : svg;
    if (plain.isEmpty()) return {};
    return richtext::svg_without_outside_references(plain);
}

}  // namespace image_codec
