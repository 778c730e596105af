#include "app/format_views/image/plugin_image_decoder.h"

#include <QtGlobal>

#include <cstring>
#include <string_view>

#include "editor/io/regular_file.h"
#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

bool image_answer_sound(const EditorImageResult& answer) {
    if (answer.pixels == nullptr || answer.width < 1 || answer.height < 1) return false;
    const uint64_t width = answer.width;
    const uint64_t height = answer.height;
    if (width * height > kMaxImagePixels) return false;  // both below 2^32: no wrap
    const uint64_t row = width * 4;
    if (answer.stride < row) return false;
    uint64_t before_last = 0;
    uint64_t needed = 0;
    if (__builtin_mul_overflow(answer.stride, height - 1, &before_last) ||
        __builtin_add_overflow(before_last, row, &needed)) {
        return false;
    }
    return answer.pixels_size >= needed;
}

namespace {

// Every fourth byte of `row` (the alpha of RGBA pixels, `bytes` a multiple
// of 4) is 255. Eight bytes at a time, whatever the byte order.
bool row_opaque(const uchar* row, size_t bytes) {
    const auto word_at = [](const uchar* eight) {
        uint64_t word;
        std::memcpy(&word, eight, 8);
        return word;
    };
    static const uchar kAlphaBytes[8] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    const uint64_t alpha = word_at(kAlphaBytes);
    uint64_t all = ~uint64_t{0};
    size_t at = 0;
    for (; at + 8 <= bytes; at += 8) all &= word_at(row + at);
    if (at < bytes) {
        // The last pixel of an odd width, twice.
        uchar last[8];
        std::memcpy(last, row + at, 4);
        std::memcpy(last + 4, row + at, 4);
        all &= word_at(last);
    }
    return (all & alpha) == alpha;
}

// The rows of a sound answer in an image of our own; null when there is no
// memory for it. `opaque` tells whether every alpha byte is 255, read from
// each row while it is still in the cache.
QImage copy_rows(const EditorImageResult& answer, bool& opaque) {
    QImage image(static_cast<int>(answer.width), static_cast<int>(answer.height), QImage::Format_RGBA8888);
    if (image.isNull()) return image;
    const size_t row = size_t{answer.width} * 4;
    opaque = true;
    for (uint32_t y = 0; y < answer.height; ++y) {
        uchar* line = image.scanLine(static_cast<int>(y));
        std::memcpy(line, answer.pixels + answer.stride * y, row);
        if (opaque) opaque = row_opaque(line, row);
    }
    return image;
}

}  // namespace

DecodedPicture decode_picture_file(const editor::LoadedPlugin* plugin, const std::filesystem::path& path) {
    DecodedPicture decoded;
    if (plugin == nullptr || plugin->info == nullptr || plugin->info->image_read == nullptr ||
        (plugin->info->capabilities & EDITOR_CAP_IMAGE_READER) == 0) {
        decoded.failure = "no image reader";
        return decoded;
    }
    std::string bytes;
    {
        editor::RegularFile file;
        if (!file.open(path, &decoded.failure)) return decoded;
        if (file.size() > kMaxImageFileBytes) {
            decoded.failure = "the file is larger than 128,000,000 bytes";
            return decoded;
        }
        if (!file.read_all(bytes, &decoded.failure)) return decoded;
    }
    // It may have grown since it was opened.
    if (bytes.size() > kMaxImageFileBytes) {
        decoded.failure = "the file is larger than 128,000,000 bytes";
        return decoded;
    }

    const EditorImageRequest request{kMaxImagePixels};
    EditorImageResult answer;
    std::memset(&answer, 0, sizeof answer);
    // An empty file is passed too, as a valid empty buffer of size 0.
    const int code = plugin->info->image_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                              &request, &answer);
    // The file's bytes are not needed any more: they go before the copy.
    std::string().swap(bytes);

    if (code != EDITOR_OK) {
        decoded.failure = "the image reader could not decode the picture";
    } else if (!image_answer_sound(answer)) {
        const std::string_view area = editor::plugin_log_area(plugin->info);
        qWarning("image: %.*s answered with a picture its rows do not fit (%u x %u, %llu bytes per row, %llu bytes); "
                 "refused",
                 static_cast<int>(area.size()), area.data(), answer.width, answer.height,
                 static_cast<unsigned long long>(answer.stride), static_cast<unsigned long long>(answer.pixels_size));
        decoded.failure = "the image reader's answer does not fit its rows";
    } else {
        decoded.image = copy_rows(answer, decoded.opaque);
        if (decoded.image.isNull()) {
            decoded.failure = "not enough memory for the picture";
        } else {
            // A reader that leaves the full size out scaled nothing.
            const bool full_given = answer.full_width > 0 && answer.full_height > 0;
            decoded.source_size = full_given ? QSize(answer.full_width, answer.full_height) : decoded.image.size();
        }
    }
    if (answer.free_image != nullptr) answer.free_image(&answer);
    return decoded;
}

}  // namespace zun_app
