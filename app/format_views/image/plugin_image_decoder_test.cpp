// Decoding picture files through an image plug-in: which answers are read
// (only rows that lie within the block the plug-in claims, so that the
// hostile answers run clean under AddressSanitizer), that the plug-in's
// memory is released whenever it handed over a release function, what is
// read of the file, and the pixels against ImageMagick's reading of the same
// file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "allocation_tracker.h"
#include "book_script.h"
#include "app/format_views/image/plugin_image_decoder.h"
#include "editor/plugins/loaded_plugin.h"
#include "image_reader_fixture.h"
#include "scratch_dir.h"

namespace {

using zun_app::decode_picture_file;
using zun_app::DecodedPicture;
using zun_app::image_answer_sound;
using zun_test::image_case;
using zun_test::ImageReaderFixture;

EditorImageResult answer(uint32_t width, uint32_t height, uint64_t stride, uint64_t size) {
    static unsigned char byte = 0;
    EditorImageResult result{};
    result.width = width;
    result.height = height;
    result.stride = stride;
    result.pixels = &byte;
    result.pixels_size = size;
    return result;
}

TEST(ImageAnswer, IsSoundOnlyWhenEveryRowLiesInItsBlock) {
    constexpr uint64_t kHuge = uint64_t{1} << 63;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const struct {
        const char* name;
        EditorImageResult result;
        bool sound;
    } cases[] = {
        {"tight rows", answer(3, 2, 12, 24), true},
        {"padded rows, the last one short", answer(3, 2, 16, 28), true},
        {"padded rows, one byte short", answer(3, 2, 16, 27), false},
        {"tight rows, one byte short", answer(3, 2, 12, 23), false},
        {"a stride below 4 x width", answer(4, 3, 12, 1000), false},
        {"no columns", answer(0, 2, 0, 8), false},
        {"no rows", answer(2, 0, 8, 8), false},
        {"one pixel", answer(1, 1, 4, 4), true},
        {"32,000,000 pixels", answer(8000, 4000, 32000, uint64_t{32000} * 4000), true},
        {"32,008,000 pixels", answer(8000, 4001, 32000, uint64_t{32000} * 4001), false},
        {"the most columns and rows", answer(UINT32_MAX, UINT32_MAX, kMax, kMax), false},
        {"stride x rows wraps 64 bits", answer(1, 3, kHuge, 4), false},
        {"the last row's end wraps 64 bits", answer(4, 2, kMax - 8, kMax), false},
        {"one row of a huge stride", answer(1, 1, kHuge, 4), true},
        {"a stride above 32 bits, taken whole", answer(4, 2, (uint64_t{1} << 32) + 16, (uint64_t{1} << 32) + 31),
         false},
        {"a stride above 32 bits, covered", answer(4, 2, (uint64_t{1} << 32) + 16, (uint64_t{1} << 32) + 32), true},
    };
    for (const auto& c : cases) EXPECT_EQ(image_answer_sound(c.result), c.sound) << c.name;

    EditorImageResult no_pixels = answer(1, 1, 4, 4);
    no_pixels.pixels = nullptr;
    EXPECT_FALSE(image_answer_sound(no_pixels));
}

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(fixture().plugin(), nullptr); }
    static ImageReaderFixture& fixture() { return ImageReaderFixture::instance(); }
    DecodedPicture decode(const std::string& name, const std::string& bytes) {
        return decode_picture_file(fixture().plugin(), dir.write(name, bytes));
    }
    ScratchDir dir;
};

TEST_F(PictureFiles, HostileAnswersAreRefusedAndStillReleased) {
    const struct {
        const char* name;
        int releases;
    } cases[] = {
        {"8000x4001", 1},     {"short", 1}, {"width0", 1}, {"height0", 1}, {"narrow-stride", 1},
        {"stride-overflow", 1}, {"fail", 1},  {"fail-clean", 0},
    };
    for (const auto& c : cases) {
        const int releases = fixture().releases();
        const DecodedPicture decoded = decode("case.png", image_case(c.name));
        EXPECT_TRUE(decoded.image.isNull()) << c.name;
        EXPECT_EQ(decoded.source_size, QSize(-1, -1)) << c.name;
        EXPECT_FALSE(decoded.failure.empty()) << c.name;
        EXPECT_EQ(fixture().releases() - releases, c.releases) << c.name;
    }
}

TEST_F(PictureFiles, TheMostPixelsAreTakenAndTheRequestAsksForThem) {
    const int releases = fixture().releases();
    const DecodedPicture decoded = decode("big.png", image_case("8000x4000"));
    EXPECT_EQ(fixture().last_max_pixels(), 32'000'000u);
    ASSERT_FALSE(decoded.image.isNull()) << decoded.failure;
    EXPECT_EQ(decoded.image.size(), QSize(8000, 4000));
    EXPECT_EQ(decoded.image.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(decoded.image.pixel(7999, 3999), qRgba(0x7F, 0x7F, 0x7F, 0x7F));
    EXPECT_EQ(fixture().releases() - releases, 1);
}

TEST_F(PictureFiles, TheSourceSizeIsTheOneTheReaderReports) {
    const DecodedPicture decoded = decode("thumb.png", image_case("source-640x480"));
    ASSERT_FALSE(decoded.image.isNull()) << decoded.failure;
    EXPECT_EQ(decoded.image.size(), QSize(4, 3));
    EXPECT_EQ(decoded.source_size, QSize(640, 480));
}

TEST_F(PictureFiles, WhatIsReadOfTheFile) {
    // Empty: handed over as a valid empty buffer, which the reader refuses.
    int reads = fixture().reads();
    EXPECT_TRUE(decode("empty.png", "").image.isNull());
    EXPECT_EQ(fixture().reads() - reads, 1);
    EXPECT_EQ(fixture().last_size(), 0u);
    EXPECT_FALSE(fixture().last_data_null());

    // At the cap: read whole (sparse, so cheap on disk).
    const auto sparse = [&](const char* name, off_t size) {
        const std::filesystem::path path = dir.path(name);
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    };
    reads = fixture().reads();
    const std::filesystem::path at_cap = sparse("at-cap.png", 128'000'000);
    EXPECT_TRUE(decode_picture_file(fixture().plugin(), at_cap).image.isNull());
    EXPECT_EQ(fixture().reads() - reads, 1);
    EXPECT_EQ(fixture().last_size(), 128'000'000u);

    // One byte over: refused before a byte is read.
    const std::filesystem::path over = sparse("over-cap.png", 128'000'001);
    reads = fixture().reads();
    {
        test_support::AllocationTracker allocations;
        const DecodedPicture decoded = decode_picture_file(fixture().plugin(), over);
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_NE(decoded.failure.find("128,000,000"), std::string::npos) << decoded.failure;
        EXPECT_LT(allocations.largest(), size_t{1} << 20) << "nothing of the file was read";
    }
    EXPECT_EQ(fixture().reads(), reads);

    // A FIFO fails at once (without a writer, opening it to read would block).
    const std::filesystem::path fifo = dir.path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const DecodedPicture from_fifo = decode_picture_file(fixture().plugin(), fifo);
    EXPECT_TRUE(from_fifo.image.isNull());
    EXPECT_EQ(from_fifo.failure, "not a regular file");
    EXPECT_EQ(fixture().reads(), reads);

    EXPECT_TRUE(decode_picture_file(fixture().plugin(), dir.path("missing.png")).image.isNull());
    EXPECT_EQ(fixture().reads(), reads);
}

TEST_F(PictureFiles, OpacityIsToldFromEveryAlphaByte) {
    const struct {
        const char* name;
        int width;
        QPoint translucent;  // a pixel of alpha 254, or none
        bool opaque;
    } cases[] = {
        {"even width, opaque", 6, {-1, -1}, true},
        {"odd width, opaque", 5, {-1, -1}, true},
        {"odd width, the last pixel", 5, {4, 2}, false},
        {"even width, the first pixel", 6, {0, 0}, false},
        {"one column", 1, {0, 1}, false},
    };
    for (const auto& c : cases) {
        QImage picture(c.width, 3, QImage::Format_ARGB32);
        picture.fill(QColor(12, 200, 77));
        if (c.translucent.x() >= 0) picture.setPixelColor(c.translucent, QColor(12, 200, 77, 254));
        const DecodedPicture decoded =
            decode("alpha.png", zun_test::encoded_picture(picture, "PNG").toStdString());
        ASSERT_FALSE(decoded.image.isNull()) << c.name;
        EXPECT_EQ(decoded.opaque, c.opaque) << c.name;
    }
}

int g_entry_calls = 0;
int counting_read(const unsigned char*, size_t, const EditorImageRequest*, EditorImageResult*) {
    ++g_entry_calls;
    return EDITOR_ERR_FAILED;
}

TEST_F(PictureFiles, AnEntryIsCalledOnlyWithItsCapability) {
    const std::filesystem::path file = dir.write("any.png", "bytes");
    EditorPluginInfo info{};
    info.image_read = counting_read;
    editor::LoadedPlugin plugin;
    plugin.info = &info;
    EXPECT_EQ(decode_picture_file(&plugin, file).failure, "no image reader") << "no capability bit";
    info.capabilities = EDITOR_CAP_IMAGE_READER;
    info.image_read = nullptr;
    EXPECT_EQ(decode_picture_file(&plugin, file).failure, "no image reader") << "no entry";
    plugin.info = nullptr;
    EXPECT_EQ(decode_picture_file(&plugin, file).failure, "no image reader") << "no descriptor";
    EXPECT_EQ(decode_picture_file(nullptr, file).failure, "no image reader") << "no plug-in";
    EXPECT_EQ(g_entry_calls, 0);

    plugin.info = &info;
    info.image_read = counting_read;
    EXPECT_FALSE(decode_picture_file(&plugin, file).failure.empty());
    EXPECT_EQ(g_entry_calls, 1);
}

// ImageMagick makes the pictures and reads them back; the decoded pixels
// must be its pixels.
class MagickOracle : public PictureFiles {
protected:
    void SetUp() override {
        PictureFiles::SetUp();
        if (zun_test::magick_tool("convert").isEmpty() || zun_test::magick_tool("identify").isEmpty()) {
            GTEST_SKIP() << "ImageMagick is not installed";
        }
    }
    // A picture ImageMagick draws: `spec` names its pixels.
    std::filesystem::path make(const std::string& name, const QStringList& spec) {
        const std::filesystem::path path = dir.path(name);
        QStringList arguments = spec;
        arguments << zun_test::local_path(path);
        EXPECT_TRUE(zun_test::run_tool(zun_test::magick_tool("convert"), arguments)) << name;
        return path;
    }
    static QByteArray bytes_of(const QImage& image) {
        QByteArray bytes;
        const qsizetype row = qsizetype{image.width()} * 4;
        for (int y = 0; y < image.height(); ++y) bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
        return bytes;
    }
    // A 203 x 97 plasma (an odd width, so rows are not a multiple of 8
    // bytes) with alpha rising from 0 at the left edge, 8 bits a channel.
    const QStringList plasma_with_alpha{QStringLiteral("-size"),    QStringLiteral("203x97"),
                                        QStringLiteral("-seed"),    QStringLiteral("7"),
                                        QStringLiteral("plasma:fractal"), QStringLiteral("-alpha"),
                                        QStringLiteral("set"),      QStringLiteral("-channel"),
                                        QStringLiteral("A"),        QStringLiteral("-fx"),
                                        QStringLiteral("i/w"),      QStringLiteral("+channel"),
                                        QStringLiteral("-depth"),   QStringLiteral("8")};
};

TEST_F(MagickOracle, PngWithAlphaMatchesExactlyAlsoThroughPaddedRows) {
    const std::filesystem::path png = make("plasma.png", plasma_with_alpha);
    const auto expected = zun_test::magick_rgba(png);
    const auto size = zun_test::magick_size(png);
    ASSERT_TRUE(expected && size);
    ASSERT_EQ(*size, QSize(203, 97));
    ASSERT_EQ(expected->size(), 203 * 97 * 4);

    const DecodedPicture whole = decode_picture_file(fixture().plugin(), png);
    ASSERT_FALSE(whole.image.isNull()) << whole.failure;
    EXPECT_EQ(whole.source_size, *size);
    EXPECT_TRUE(bytes_of(whole.image) == *expected) << "the pixels differ from ImageMagick's";

    const QByteArray file_bytes = QByteArray::fromStdString(ScratchDir::read(png));
    const int releases = fixture().releases();
    const DecodedPicture padded = decode("padded.png", image_case("padded", file_bytes));
    ASSERT_FALSE(padded.image.isNull()) << padded.failure;
    EXPECT_EQ(fixture().releases() - releases, 1);
    EXPECT_EQ(padded.source_size, *size);
    EXPECT_TRUE(bytes_of(padded.image) == *expected) << "the padded rows differ from ImageMagick's";
}

TEST_F(MagickOracle, JpegIsWithinTwoLevels) {
    const std::filesystem::path jpeg =
        make("plasma.jpg", {QStringLiteral("-size"), QStringLiteral("203x97"), QStringLiteral("-seed"),
                            QStringLiteral("11"), QStringLiteral("plasma:fractal"), QStringLiteral("-quality"),
                            QStringLiteral("90")});
    const auto expected = zun_test::magick_rgba(jpeg);
    ASSERT_TRUE(expected);
    const DecodedPicture decoded = decode_picture_file(fixture().plugin(), jpeg);
    ASSERT_FALSE(decoded.image.isNull()) << decoded.failure;
    ASSERT_EQ(decoded.image.size(), QSize(203, 97));
    ASSERT_EQ(expected->size(), 203 * 97 * 4);
    const QByteArray got = bytes_of(decoded.image);
    int worst = 0;
    for (qsizetype i = 0; i < got.size(); ++i) {
        worst = std::max(worst, std::abs(int(uint8_t(got[i])) - int(uint8_t(expected->at(i)))));
    }
    EXPECT_LE(worst, 2);
}

TEST_F(MagickOracle, APictureOverTheBudgetArrivesScaledWithItsSourceSize) {
    const std::filesystem::path jpeg =
        make("wide.jpg", {QStringLiteral("-size"), QStringLiteral("6000x5400"), QStringLiteral("gradient:navy-gold")});
    const auto size = zun_test::magick_size(jpeg);
    ASSERT_TRUE(size);
    const DecodedPicture decoded = decode_picture_file(fixture().plugin(), jpeg);
    ASSERT_FALSE(decoded.image.isNull()) << decoded.failure;
    EXPECT_EQ(decoded.source_size, *size);
    const QSize shown = decoded.image.size();
    EXPECT_LE(uint64_t(shown.width()) * uint64_t(shown.height()), 32'000'000u);
    EXPECT_GT(uint64_t(shown.width()) * uint64_t(shown.height()), 31'000'000u);
    EXPECT_NEAR(double(shown.width()) / shown.height(), 6000.0 / 5400.0, 0.001);
}

}  // namespace
