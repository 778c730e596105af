// The image dialog: what its file field says of a loaded picture, SVG bytes
// behind a raster suffix, failed loads after good ones (also files that are
// not regular, missing or too large, which must neither block nor change
// anything else), drops of files and of image data, the caption, and the
// drop zone's click.
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/format_views/rich/dialogs/image_dialog.h"
#include "app/format_views/rich/dialogs/image_drop_zone.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "book_script.h"
#include "qt_printers.h"
#include "scratch_dir.h"

namespace {

using zun_app::ImageDialog;

const QString kFailed = QStringLiteral("⚠ failed to load image");

// A picture of `width` x `height` with varied pixels, as PNG.
QByteArray png_of(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x ^ y) * 13 % 256));
    return zun_test::encoded_picture(image, "PNG");
}

// A PNG of `width` x `height` padded after its end to exactly `size` bytes.
QByteArray png_sized(int width, int height, qsizetype size) {
    QByteArray bytes = png_of(width, height);
    EXPECT_LE(bytes.size(), size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

const QByteArray kSvg = QByteArrayLiteral(
    "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
    "<circle cx='5' cy='5' r='4' fill='#c03'/></svg>");

class ImageDialogTest : public ::testing::Test {
protected:
    QString write(const std::string& name, const QByteArray& bytes) {
        return QString::fromStdString(scratch.write(name, bytes.toStdString()).string());
    }
    ScratchDir scratch;
};

TEST_F(ImageDialogTest, TheFileFieldGivesNameSizeAndPixels) {
    const struct {
        qsizetype bytes;
        int width, height;
        const char* size_text;
    } cases[] = {
        {2560, 40, 30, "2.5 KB"},
        {20480, 64, 48, "20 KB"},
        {1536000, 40, 30, "1.5 MB"},
        {1023, 4, 3, "1.0 KB"},
        {10 * 1024 - 1, 20, 10, "10.0 KB"},
        {1024 * 1024, 8, 8, "1.0 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageDialog::human_size(c.bytes), QString::fromUtf8(c.size_text)) << c.bytes;
        ImageDialog dialog;
        EXPECT_FALSE(dialog.primary_button()->isEnabled());
        const QString path = write("фото 画像 😀.png", png_sized(c.width, c.height, c.bytes));
        dialog.load_path(path);
        EXPECT_EQ(dialog.file_field()->text(), QStringLiteral("фото 画像 😀.png · %1 · %2×%3")
                                                   .arg(QString::fromUtf8(c.size_text))
                                                   .arg(c.width)
                                                   .arg(c.height));
        EXPECT_EQ(dialog.bytes().size(), c.bytes);
        EXPECT_EQ(dialog.mime(), QStringLiteral("image/png"));
        EXPECT_TRUE(dialog.primary_button()->isEnabled());
    }
}

TEST_F(ImageDialogTest, SvgBytesBehindARasterSuffixRenderAsSvgAndKeepTheSuffixsType) {
    const struct {
        const char* name;
        const char* mime;
    } cases[] = {{"рисунок.png", "image/png"}, {"рисунок.svg", "image/svg+xml"}, {"DRAWING.JPG", "image/jpeg"}};
    for (const auto& c : cases) {
        ImageDialog dialog;
        dialog.load_path(write(c.name, kSvg));
        // Without a size of its own the SVG is drawn at 1280 px.
        EXPECT_EQ(dialog.file_field()->text(),
                  QStringLiteral("%1 · %2 · 1280×1280").arg(QString::fromUtf8(c.name), ImageDialog::human_size(kSvg.size())));
        EXPECT_EQ(dialog.mime(), QString::fromLatin1(c.mime));
        EXPECT_EQ(dialog.bytes(), kSvg);
    }
}

TEST_F(ImageDialogTest, AFailedLoadClearsThePictureAndAGoodOneBringsItBack) {
    ImageDialog dialog;
    dialog.caption_field()->setText(QStringLiteral("Подпись"));
    const QByteArray good = png_of(40, 30);
    const QString good_path = write("хорошая.png", good);

    // Files that fail: corrupt bytes, a missing file, a folder, a FIFO (which
    // must not block) and a sparse file just over the picture limit.
    const std::filesystem::path fifo = scratch.path("канал.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path large = scratch.path("огромная.png");
    {
        std::string head = png_of(8, 8).toStdString();
        scratch.write("огромная.png", head);
        ASSERT_EQ(::truncate(large.c_str(), zun_app::PaperTextEdit::kMaxPictureFileBytes + 1), 0);
    }
    std::filesystem::create_directory(scratch.path("папка.png"));
    const QString failing[] = {
        write("битая.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n not really a picture")),
        write("пустая.gif", QByteArray()),
        QString::fromStdString(scratch.path("нет такой.webp").string()),
        QString::fromStdString(scratch.path("папка.png").string()),
        QString::fromStdString(fifo.string()),
        QString::fromStdString(large.string()),
    };
    for (const QString& path : failing) {
        dialog.load_path(good_path);
        ASSERT_EQ(dialog.bytes(), good);
        ASSERT_TRUE(dialog.primary_button()->isEnabled());
        dialog.load_path(path);
        EXPECT_EQ(dialog.file_field()->text(), kFailed) << path.toStdString();
        EXPECT_TRUE(dialog.bytes().isEmpty()) << path.toStdString();
        EXPECT_TRUE(dialog.mime().isEmpty()) << path.toStdString();
        EXPECT_FALSE(dialog.primary_button()->isEnabled()) << path.toStdString();
        // Nothing else changes.
        EXPECT_EQ(dialog.caption(), QStringLiteral("Подпись"));
        EXPECT_FALSE(dialog.isVisible());
    }
    dialog.load_path(good_path);
    EXPECT_TRUE(dialog.primary_button()->isEnabled());
    EXPECT_EQ(dialog.bytes(), good);

    // A file that is no picture file by its suffix is ignored.
    dialog.load_path(write("заметки.txt", good));
    dialog.load_path(write("без суффикса", good));
    EXPECT_EQ(dialog.file_field()->text(), QStringLiteral("хорошая.png · %1 · 40×30").arg(ImageDialog::human_size(good.size())));
    EXPECT_EQ(dialog.bytes(), good);
}

TEST_F(ImageDialogTest, DropsTakeTheFirstPictureFileOrTheImageData) {
    QImage jpeg_image(32, 24, QImage::Format_RGB32);
    jpeg_image.fill(QColor(20, 140, 200));
    const QByteArray jpeg = zun_test::encoded_picture(jpeg_image, "JPEG");
    const QUrl text_file = QUrl::fromLocalFile(write("письмо.txt", QByteArrayLiteral("שלום עולם")));
    const QUrl jpeg_file = QUrl::fromLocalFile(write("снимок.jpeg", jpeg));
    const QUrl png_file = QUrl::fromLocalFile(write("второй.png", png_of(10, 10)));

    const auto drag_accepted = [](ImageDialog& dialog, QMimeData& data) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(&dialog, &enter);
        return enter.isAccepted();
    };
    const auto drop = [](ImageDialog& dialog, QMimeData& data) {
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };

    {
        // A text file and a JPEG (and a PNG after it): the JPEG loads.
        ImageDialog dialog;
        QMimeData data;
        data.setUrls({text_file, QUrl(QStringLiteral("https://example.org/a.png")), jpeg_file, png_file});
        EXPECT_TRUE(drag_accepted(dialog, data));
        drop(dialog, data);
        EXPECT_EQ(dialog.bytes(), jpeg);
        EXPECT_EQ(dialog.mime(), QStringLiteral("image/jpeg"));
        EXPECT_TRUE(dialog.file_field()->text().startsWith(QStringLiteral("снимок.jpeg · ")));
        EXPECT_TRUE(dialog.primary_button()->isEnabled());
    }
    {
        // Only a text file, or only a remote picture: refused at drag enter.
        ImageDialog dialog;
        QMimeData text_only;
        text_only.setUrls({text_file});
        EXPECT_FALSE(drag_accepted(dialog, text_only));
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
        EXPECT_FALSE(drag_accepted(dialog, remote));
        QMimeData words;
        words.setText(QStringLiteral("просто текст"));
        EXPECT_FALSE(drag_accepted(dialog, words));
    }
    {
        // Image data without a file is kept as PNG.
        ImageDialog dialog;
        QImage pasted(50, 20, QImage::Format_ARGB32);
        pasted.fill(QColor(250, 10, 10, 200));
        QMimeData data;
        data.setImageData(pasted);
        EXPECT_TRUE(drag_accepted(dialog, data));
        drop(dialog, data);
        EXPECT_EQ(dialog.mime(), QStringLiteral("image/png"));
        const QImage stored = QImage::fromData(dialog.bytes(), "PNG");
        EXPECT_EQ(stored.size(), QSize(50, 20));
        EXPECT_EQ(dialog.file_field()->text(), QStringLiteral("%1 · 50×20").arg(ImageDialog::human_size(dialog.bytes().size())));
        EXPECT_TRUE(dialog.primary_button()->isEnabled());
    }
}

TEST_F(ImageDialogTest, TheCaptionIsTrimmedAndTheZoneBrowsesOnAPress) {
    ImageDialog dialog;
    dialog.caption_field()->setText(QStringLiteral("  Рис. 1 — מפה 地図 😀 \t"));
    EXPECT_EQ(dialog.caption(), QStringLiteral("Рис. 1 — מפה 地図 😀"));
    EXPECT_EQ(dialog.file_field()->placeholderText(), QStringLiteral("no file selected"));
    EXPECT_TRUE(dialog.file_field()->isReadOnly());
    EXPECT_TRUE(dialog.acceptDrops());

    // set_loaded enables Insert only for bytes.
    dialog.set_loaded(QByteArray(), QStringLiteral("image/png"), QStringLiteral("пусто"));
    EXPECT_FALSE(dialog.primary_button()->isEnabled());
    dialog.set_loaded(png_of(3, 3), QStringLiteral("image/png"), QStringLiteral("метка"));
    EXPECT_TRUE(dialog.primary_button()->isEnabled());
    EXPECT_EQ(dialog.file_field()->text(), QStringLiteral("метка"));

    zun_app::ImageDropZone zone;
    zone.resize(400, zun_app::ImageDropZone::kHeight);
    int clicks = 0;
    QTest::mouseClick(&zone, Qt::LeftButton, Qt::NoModifier, QPoint(200, 50));
    EXPECT_EQ(clicks, 0);
    zone.set_click_callback([&] { ++clicks; });
    // Also on a label: the labels let presses through.
    QTest::mouseClick(&zone, Qt::LeftButton, Qt::NoModifier, zone.text_label()->geometry().center());
    QTest::mouseClick(&zone, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(zone.text_label()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(zone.height(), zun_app::ImageDropZone::kHeight);
}

}  // namespace
