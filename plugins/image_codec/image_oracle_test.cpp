// The plug-in's pixels against ImageMagick's decode of the same file
// (`convert FILE -depth 8 rgba:-`): equal bytes for the lossless formats,
// within two levels a channel for JPEG, whose decoders may round apart.
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "image_fixtures.h"

namespace {

using image_test::Decoded;
using image_test::magick;

TEST(ImageOracleTest, PixelsMatchImageMagicksDecode) {
    QTemporaryDir dir;
    // Odd sizes, so that a row copied with the wrong length shows; colour
    // noise, so that a channel swapped or a row flipped shows.
    const QStringList opaque = {"-size", "97x61", "-seed", "3", "plasma:", "-depth", "8"};
    const QStringList translucent = {"-size", "97x61", "-seed", "4", "plasma:", "(", "-size", "97x61",
                                     "gradient:#ffffff10-#ffffffe0", "-channel", "A", "-separate", ")",
                                     "-compose", "CopyOpacity", "-composite", "-depth", "8"};
    struct Case {
        QString file;
        QStringList arguments;
        int tolerance;
    };
    const Case cases[] = {
        {"alpha.png", translucent, 0},
        {"opaque.png", opaque, 0},
        {"a.bmp", opaque, 0},
        {"a.gif", opaque, 0},
        {"a.tiff", QStringList(opaque) << "-compress" << "lzw", 0},
        {"lossless.webp", translucent, 0},
        {"a.jpg", QStringList(opaque) << "-quality" << "92", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString path = dir.filePath(c.file);
        if (c.file.endsWith(".webp")) {
            magick(dir, "webp-source.png", c.arguments);
            ASSERT_EQ(zun_test::run_program("cwebp", {"-quiet", "-lossless", "-exact", dir.filePath("webp-source.png"),
                                                   "-o", path}),
                      0);
        } else {
            magick(dir, c.file, c.arguments);
        }
        const QByteArray expected = image_test::magick_rgba(path);
        ASSERT_EQ(expected.size(), 97 * 61 * 4);
        const Decoded decoded(image_test::read_file(path), 32'000'000);
        ASSERT_EQ(decoded.code, EDITOR_OK);
        ASSERT_EQ(decoded.image.width, 97u);
        ASSERT_EQ(decoded.image.height, 61u);
        const QByteArray got = decoded.pixels();
        ASSERT_EQ(got.size(), expected.size());
        if (c.tolerance == 0) {
            EXPECT_TRUE(got == expected) << "first difference at byte "
                                         << std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
            continue;
        }
        int worst = 0;
        for (qsizetype i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(uchar(got[i])) - int(uchar(expected[i]))));
        EXPECT_LE(worst, c.tolerance);
    }
}

}  // namespace
