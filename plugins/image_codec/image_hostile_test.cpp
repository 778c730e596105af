// Pictures made to hurt: a header that claims ten billion pixels, files cut
// short, and SVG documents that name files outside themselves (a picture,
// /dev/zero, a FIFO that would block whoever opens it). A hang on the FIFO
// ends at the test's ctest timeout.
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>

#include "image_fixtures.h"
#include "svg_input.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (declared here: GCC ships no
// header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

using image_test::Decoded;
using image_test::magick;

constexpr int kProgramAllocationLimit = 1024;

std::atomic<size_t> g_largest_block{0};

// The largest block the heap handed out since the last call (0 where the
// sanitizer's hooks are not there to tell).
size_t largest_block_since_last() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t size) {
            size_t seen = g_largest_block.load(std::memory_order_relaxed);
            while (size > seen && !g_largest_block.compare_exchange_weak(seen, size)) {
            }
        },
        [](const volatile void*) {});
    (void)installed;
#endif
    return g_largest_block.exchange(0);
}

QByteArray gzip(const QByteArray& plain) {
    z_stream stream{};
    deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

class ImageHostileTest : public testing::Test {
protected:
    void SetUp() override { QImageReader::setAllocationLimit(kProgramAllocationLimit); }
    QTemporaryDir dir;
};

TEST_F(ImageHostileTest, AHeaderClaimingTenBillionPixelsIsRefusedBeforeDecoding) {
    QByteArray png = image_test::png_header(100'000, 100'000);
    image_test::append_chunk(png, "IDAT", QByteArray::fromHex("789c636000000002000100"));
    image_test::append_chunk(png, "IEND", {});
    for (const std::optional<uint64_t> budget : {std::optional<uint64_t>(32'000'000), std::optional<uint64_t>()}) {
        SCOPED_TRACE(budget.value_or(0));
        largest_block_since_last();
        {
            const Decoded decoded(png, budget);
            EXPECT_EQ(decoded.code, EDITOR_ERR_NO_MEMORY);
            EXPECT_TRUE(decoded.zeroed());
        }
        EXPECT_LT(largest_block_since_last(), size_t{16} << 20);
    }
}

TEST_F(ImageHostileTest, FilesCutShortAreRefusedOrGiveAWholeRecord) {
    const QStringList picture = {"-size", "64x48", "-seed", "2", "plasma:", "-depth", "8"};
    for (const QString name : {"a.png", "a.jpg", "a.gif", "a.bmp", "a.tiff", "a.ico"}) {
        const QByteArray whole = magick(dir, name, picture);
        ASSERT_FALSE(whole.isEmpty());
        for (const int percent : {3, 25, 50, 75, 99}) {
            SCOPED_TRACE(name.toStdString() + " cut at " + std::to_string(percent) + "%");
            const Decoded decoded(whole.left(whole.size() * percent / 100), 32'000'000);
            if (decoded.code != EDITOR_OK) {
                EXPECT_EQ(decoded.code, EDITOR_ERR_INVALID);
                EXPECT_TRUE(decoded.zeroed());
                continue;
            }
            // A decoder may fill what is missing; the record is whole then.
            EXPECT_EQ(decoded.image.width, 64u);
            EXPECT_EQ(decoded.image.height, 48u);
            EXPECT_EQ(decoded.image.pixels_size, 64u * 48u * 4u);
            EXPECT_NE(decoded.image.pixels, nullptr);
        }
    }
}

TEST_F(ImageHostileTest, AnSvgReadsNoFileItNames) {
    // A red picture beside it, a FIFO nobody writes to, and /dev/zero.
    magick(dir, "red.png", {"-size", "8x8", "xc:#ff0000"});
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString red = dir.filePath("red.png");
    const QStringList references = {red, "file://" + red, fifo, "file://" + fifo, "/dev/zero", "file:///dev/zero"};
    for (const QString& reference : references) {
        for (const char* attribute : {"xlink:href", "href"}) {
            SCOPED_TRACE(reference.toStdString() + " in " + attribute);
            const QByteArray svg = QStringLiteral(
                "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                "width=\"16\" height=\"16\">"
                "<image x=\"0\" y=\"0\" width=\"16\" height=\"16\" %1=\"%2\"/></svg>")
                                       .arg(QString::fromLatin1(attribute), reference)
                                       .toUtf8();
            for (const QByteArray& bytes : {svg, gzip(svg)}) {
                const Decoded decoded(bytes, 32'000'000);
                ASSERT_EQ(decoded.code, EDITOR_OK);
                EXPECT_EQ(decoded.format(), "SVG");
                const QByteArray pixels = decoded.pixels();
                ASSERT_EQ(pixels.size(), 16 * 16 * 4);
                EXPECT_EQ(pixels, QByteArray(pixels.size(), '\0')) << "the named picture was drawn";
            }
        }
    }
}

// Qt's SVG reader reads the style sheet an xml-stylesheet instruction names.
TEST_F(ImageHostileTest, AnSvgReadsNoStyleSheetItNames) {
    const QString fifo = dir.filePath("sheet.css");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString sheet = dir.filePath("red.css");
    ASSERT_TRUE(image_test::write_file(sheet, "rect { fill: #ff0000; }"));
    for (const QString& reference : {sheet, fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(reference.toStdString());
        const QByteArray svg = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/css\" href=\"%1\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
            "<rect width=\"8\" height=\"8\"/></svg>")
                                   .arg(reference)
                                   .toUtf8();
        const Decoded decoded(svg, 32'000'000);
        ASSERT_EQ(decoded.code, EDITOR_OK);
        // Black, as a rect without a fill is.
        EXPECT_EQ(decoded.pixels().left(4), QByteArray("\x00\x00\x00\xff", 4)) << "the style sheet was applied";
    }
}

TEST_F(ImageHostileTest, ACompressedSvgThatInflatesPastTheCapIsRefused) {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)";
    svg += QByteArray(image_codec::kMaxInflatedSvg, ' ');
    svg += "</svg>";
    const Decoded refused(gzip(svg), 32'000'000);
    EXPECT_EQ(refused.code, EDITOR_ERR_INVALID);
    EXPECT_TRUE(refused.zeroed());

    // Within the cap the same picture decodes.
    svg.remove(100, 1024);
    const Decoded read(gzip(svg), 32'000'000);
    EXPECT_EQ(read.code, EDITOR_OK);
    EXPECT_EQ(read.image.width, 4u);
}

}  // namespace
