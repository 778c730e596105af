// Any bytes handed to the image reader within a budget of four million
// pixels, as the program's limit on Qt's allocations stands: a refusal, or
// a record whose rows fit its buffer and whose release frees it.
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image_codec.h"
#include "tests/support/fuzz_gui_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zun_test::fuzz_gui_application("image_read_fuzz");  // SVG text needs fonts
    static const bool limited = (QImageReader::setAllocationLimit(1024), true);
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
