// Decoding through image_read: photos scaled to the budget with their full
// size kept, every format of the plug-in's list, the orientation a JPEG
// stores, refusals that leave the record zeroed, and reads from several
// threads at once.
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "image_fixtures.h"

namespace {

using image_test::Decoded;
using image_test::magick;

// The limit the program raises Qt's to at start-up, in megabytes.
constexpr int kProgramAllocationLimit = 1024;

class ImageReadTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QImageReader::setAllocationLimit(kProgramAllocationLimit);
        dir_ = new QTemporaryDir;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A 8000 x 6000 photo, made once for the whole program.
    static const QByteArray& photo(const QString& extension) {
        static std::map<QString, QByteArray> made;
        QByteArray& bytes = made[extension];
        if (bytes.isEmpty()) {
            bytes = magick(*dir_, "photo." + extension,
                           {"-size", "8000x6000", "gradient:#d03010-#1040e0", "-depth", "8", "-quality", "90"});
        }
        return bytes;
    }
    static QTemporaryDir* dir_;
};

QTemporaryDir* ImageReadTest::dir_ = nullptr;

TEST_F(ImageReadTest, PhotosDecodeWithinTheBudgetAndKeepTheirFullSize) {
    struct Case {
        QString extension;
        std::optional<uint64_t> budget;  // none: no request
        int limit_mb;
        int code;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"jpg", 32'000'000, kProgramAllocationLimit, EDITOR_OK, 6531, 4898},
        {"png", 32'000'000, kProgramAllocationLimit, EDITOR_OK, 6531, 4898},
        {"jpg", std::nullopt, kProgramAllocationLimit, EDITOR_OK, 8000, 6000},
        {"png", 0, kProgramAllocationLimit, EDITOR_OK, 8000, 6000},
        // Qt's own limit of 128 MB refuses the JPEG, which is decoded whole
        // before it is scaled: out of memory, not a broken file.
        {"jpg", 32'000'000, 128, EDITOR_ERR_NO_MEMORY, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension.toStdString() + " within " + std::to_string(c.budget.value_or(0)) + " at " +
                     std::to_string(c.limit_mb) + " MB");
        QImageReader::setAllocationLimit(c.limit_mb);
        const Decoded decoded(photo(c.extension), c.budget);
        QImageReader::setAllocationLimit(kProgramAllocationLimit);
        ASSERT_EQ(decoded.code, c.code);
        if (c.code != EDITOR_OK) {
            EXPECT_TRUE(decoded.zeroed());
            continue;
        }
        EXPECT_EQ(decoded.image.width, c.width);
        EXPECT_EQ(decoded.image.height, c.height);
        EXPECT_EQ(decoded.image.stride, uint64_t{c.width} * 4);
        EXPECT_EQ(decoded.image.pixels_size, decoded.image.stride * c.height);
        EXPECT_EQ(decoded.image.full_width, 8000);
        EXPECT_EQ(decoded.image.full_height, 6000);
        EXPECT_EQ(decoded.format(), c.extension == "jpg" ? "JPEG" : "PNG");
        // The gradient runs from red at the top to blue at the bottom.
        const uchar* first = decoded.image.pixels;
        const uchar* last = decoded.image.pixels + decoded.image.pixels_size - 4;
        EXPECT_GT(first[0], first[2]);
        EXPECT_LT(last[0], last[2]);
        EXPECT_EQ(first[3], 255);
    }
}

TEST_F(ImageReadTest, EveryListedFormatDecodesWithItsName) {
    const QByteArray svg = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80">
  <rect width="120" height="80" fill="#00ff00"/>
  <text x="4" y="40" font-size="14">Привет שלום 漢字 😀</text>
</svg>)";
    magick(*dir_, "source.png", {"-size", "120x80", "-seed", "5", "plasma:", "-depth", "8"});
    struct Case {
        QString file;
        QStringList arguments;  // ImageMagick's, from the source picture
        std::string format;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"a.webp", {}, "WEBP", 120, 80},
        {"a.tiff", {"-compress", "lzw"}, "TIFF", 120, 80},
        {"a.tif", {}, "TIFF", 120, 80},
        {"a.ico", {"-resize", "48x32!"}, "ICO", 48, 32},
        {"a.bmp", {}, "BMP", 120, 80},
        {"a.gif", {}, "GIF", 120, 80},
        {"a.jpeg", {}, "JPEG", 120, 80},
        {"a.png", {}, "PNG", 120, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QByteArray bytes;
        if (c.file.endsWith(".webp")) {
            ASSERT_EQ(zun_test::run_program("cwebp", {"-quiet", dir_->filePath("source.png"), "-o", dir_->filePath(c.file)}),
                      0);
            bytes = image_test::read_file(dir_->filePath(c.file));
        } else {
            bytes = magick(*dir_, c.file, QStringList{dir_->filePath("source.png")} + c.arguments);
        }
        const Decoded decoded(bytes, 32'000'000);
        ASSERT_EQ(decoded.code, EDITOR_OK);
        EXPECT_EQ(decoded.format(), c.format);
        EXPECT_EQ(decoded.image.width, c.width);
        EXPECT_EQ(decoded.image.height, c.height);
        EXPECT_EQ(decoded.image.full_width, int32_t(c.width));
        EXPECT_EQ(decoded.image.full_height, int32_t(c.height));
    }

    // An SVG is drawn at its own size, or at the budget's.
    const Decoded drawn(svg);
    ASSERT_EQ(drawn.code, EDITOR_OK);
    EXPECT_EQ(drawn.format(), "SVG");
    EXPECT_EQ(drawn.image.width, 120u);
    EXPECT_EQ(drawn.image.height, 80u);
    EXPECT_EQ(drawn.pixels().left(4), QByteArray("\x00\xff\x00\xff", 4));
    const Decoded small(svg, 2400);
    ASSERT_EQ(small.code, EDITOR_OK);
    EXPECT_EQ(small.image.width, 60u);
    EXPECT_EQ(small.image.height, 40u);
    EXPECT_EQ(small.image.full_width, 120);

    // A sliver of a hundred million rows within a budget of a thousand
    // pixels: one pixel wide and a thousand high.
    const Decoded sliver(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="100000000">)"
                         R"(<rect width="1" height="100000000" fill="red"/></svg>)",
                         1000);
    ASSERT_EQ(sliver.code, EDITOR_OK);
    EXPECT_EQ(sliver.image.width, 1u);
    EXPECT_EQ(sliver.image.height, 1000u);
    EXPECT_EQ(sliver.image.full_height, 100'000'000);
}

TEST_F(ImageReadTest, AnAnimatedGifGivesItsFirstFrame) {
    const QByteArray gif = magick(*dir_, "anim.gif",
                                  {"-size", "40x30", "-delay", "10", "xc:#ff0000", "xc:#0000ff", "xc:#00ff00"});
    const Decoded decoded(gif);
    ASSERT_EQ(decoded.code, EDITOR_OK);
    EXPECT_EQ(decoded.format(), "GIF");
    ASSERT_EQ(decoded.image.pixels_size, 40u * 30u * 4u);
    EXPECT_EQ(decoded.pixels().left(4), QByteArray("\xff\x00\x00\xff", 4));
    EXPECT_EQ(decoded.pixels().right(4), QByteArray("\xff\x00\x00\xff", 4));
}

TEST_F(ImageReadTest, AJpegTurnedByItsExifComesBackUpright) {
    // 300 x 200, red on the left half and blue on the right; orientation 6
    // means the stored picture is shown turned a quarter clockwise, so the
    // red half ends on top.
    const QByteArray stored = magick(*dir_, "landscape.jpg",
                                     {"-size", "150x200", "xc:#ff0000", "-size", "150x200", "xc:#0000ff", "+append",
                                      "-quality", "95"});
    const QByteArray turned = image_test::with_exif_orientation(stored, 6);
    struct Case {
        std::optional<uint64_t> budget;
        uint32_t width, height;
    };
    for (const Case& c : {Case{std::nullopt, 200, 300}, Case{15'000, 100, 150}}) {
        SCOPED_TRACE(c.budget.value_or(0));
        const Decoded decoded(turned, c.budget);
        ASSERT_EQ(decoded.code, EDITOR_OK);
        EXPECT_EQ(decoded.image.width, c.width);
        EXPECT_EQ(decoded.image.height, c.height);
        EXPECT_EQ(decoded.image.full_width, 200);
        EXPECT_EQ(decoded.image.full_height, 300);
        const uchar* top = decoded.image.pixels + decoded.image.stride * 2 + 4 * (c.width / 2);
        const uchar* bottom = decoded.image.pixels + decoded.image.stride * (c.height - 3) + 4 * (c.width / 2);
        EXPECT_GT(top[0], 200);
        EXPECT_LT(top[2], 60);
        EXPECT_LT(bottom[0], 60);
        EXPECT_GT(bottom[2], 200);
    }
    const Decoded plain(stored);
    ASSERT_EQ(plain.code, EDITOR_OK);
    EXPECT_EQ(plain.image.width, 300u);
    EXPECT_EQ(plain.image.full_width, 300);
}

TEST_F(ImageReadTest, RefusalsLeaveTheRecordZeroed) {
    const QByteArray png = magick(*dir_, "small.png", {"-size", "16x16", "xc:#336699"});
    EXPECT_EQ(image_codec::image_read(reinterpret_cast<const unsigned char*>(png.constData()), size_t(png.size()),
                                      nullptr, nullptr),
              EDITOR_ERR_INVALID);
    EditorImageResult record;
    std::memset(&record, 0x5a, sizeof record);
    EXPECT_EQ(image_codec::image_read(nullptr, 10, nullptr, &record), EDITOR_ERR_INVALID);
    EXPECT_EQ(record.pixels, nullptr);
    EXPECT_EQ(record.free_image, nullptr);
    std::memset(&record, 0x5a, sizeof record);
    EXPECT_EQ(image_codec::image_read(reinterpret_cast<const unsigned char*>(png.constData()), 0, nullptr, &record),
              EDITOR_ERR_INVALID);
    EXPECT_EQ(record.format, nullptr);

    const QByteArray cases[] = {
        QByteArray("\x13\x37garbage!", 10),
        png.left(8),                       // the signature alone
        png.left(30),                      // cut inside the header
        QByteArray("GIF89a", 6),
        QByteArray("<svg", 4),             // no SVG document
        QByteArray("\x1f\x8b\x08\x00junk", 8),  // gzip that does not inflate
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const Decoded decoded(bytes, 32'000'000);
        EXPECT_EQ(decoded.code, EDITOR_ERR_INVALID);
        EXPECT_TRUE(decoded.zeroed());
    }
}

TEST_F(ImageReadTest, ReleasingTwiceIsHarmless) {
    const QByteArray png = magick(*dir_, "twice.png", {"-size", "7x5", "xc:#102030"});
    EditorImageResult record{};
    ASSERT_EQ(image_codec::image_read(reinterpret_cast<const unsigned char*>(png.constData()), size_t(png.size()),
                                      nullptr, &record),
              EDITOR_OK);
    ASSERT_NE(record.free_image, nullptr);
    auto* release = record.free_image;
    release(&record);
    const EditorImageResult zero{};
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
    release(&record);
    release(nullptr);
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
}

TEST_F(ImageReadTest, ReadsFromSeveralThreadsAgreeWithOne) {
    const QByteArray inputs[] = {
        magick(*dir_, "t.png", {"-size", "300x200", "-seed", "9", "plasma:", "-depth", "8"}),
        magick(*dir_, "t.jpg", {"-size", "300x200", "-seed", "9", "plasma:"}),
        QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><circle cx="32" cy="32" r="20"/></svg>)"),
    };
    std::vector<QByteArray> alone;
    for (const QByteArray& input : inputs) {
        const Decoded decoded(input, 40'000);
        ASSERT_EQ(decoded.code, EDITOR_OK);
        alone.push_back(decoded.pixels());
    }
    std::atomic<int> disagreements{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                const size_t which = size_t(t + round) % alone.size();
                const Decoded decoded(inputs[which], 40'000);
                if (decoded.code != EDITOR_OK || decoded.pixels() != alone[which]) ++disagreements;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(disagreements.load(), 0);
}

}  // namespace
