// Any bytes handed to the image reader within a budget of four million
// pixels, as the program's limit on Qt's allocations stands: a refusal, or
// a record whose rows fit its buffer and whose release frees it.
#include <QGuiApplication>
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "image_read_fuzz";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);  // destroyed at exit; SVG text needs fonts
    static const bool limited = (QImageReader::setAllocationLimit(1024), true);
    (void)platform;
    (void)limited;
    const EditorImageRequest request{4'000'000};
    EditorImageResult image;
    if (image_codec::image_read(data, size, &request, &image) == EDITOR_OK) {
        if (uint64_t(image.width) * image.height > request.max_pixels) std::abort();
        if (image.stride != uint64_t(image.width) * 4 || image.pixels_size != image.stride * image.height) std::abort();
        if (image.pixels_size > 0) {
            volatile unsigned char last = image.pixels[image.pixels_size - 1];
            (void)last;
        }
        image.free_image(&image);
    }
    return 0;
}
