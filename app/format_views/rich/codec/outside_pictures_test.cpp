// No picture or style sheet named by a document's HTML is read from disk:
// not through the builder (a whole body or chapters), not through a paste
// into the paper sheet, not through HTML set on the sheet directly. The page
// names /dev/zero (endless), a FIFO named pic.png (blocks forever; the ctest
// time limit guards the hang) and red local files; nothing in the folder is
// opened and no red pixel is painted, while the book's own picture shows.
#include <sys/stat.h>

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTextDocument>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/rich_document_builder.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "book_script.h"
#include "open_watch.h"
#include "pixel_probe.h"
#include "scratch_dir.h"

namespace {

class OpenPaper : public zun_app::PaperTextEdit {
public:
    using zun_app::PaperTextEdit::insertFromMimeData;
};

class OutsidePictures : public ::testing::Test {
protected:
    void SetUp() override {
        const QByteArray red = zun_test::encoded_picture(zun_test::solid_picture(40, 40, Qt::red), "PNG");
        dir.write("red.png", red.toStdString());
        dir.write("style.css", "p { color: #ff0000; background-color: #ff0000; }");
        ASSERT_EQ(::mkfifo(dir.path("pic.png").c_str(), 0600), 0);
        green = zun_test::encoded_picture(zun_test::solid_picture(30, 30, Qt::green), "PNG");
        const QString folder = QString::fromStdString(dir.path().string());
        head = QStringLiteral("<html><head><link rel='stylesheet' type='text/css' href='%1/style.css'>"
                              "<style>@import url(%1/style.css);</style></head><body background='%1/red.png'>")
                   .arg(folder);
        pictures = QStringLiteral("<p style='background-image:url(%1/red.png)'>Текст и картинки</p>"
                                  "<p><img src='/dev/zero'><img src='%1/pic.png'><img src='file://%1/red.png'>"
                                  "<img src='%1/red.png' width='40' height='40'>"
                                  "<img src='data:image/png;base64,%2'></p>")
                       .arg(folder, QString::fromLatin1(green.toBase64()));
        own = QStringLiteral("<p><img src='fb2:cover.png'></p>");
    }

    // The result of a plug-in that named the pages' pictures.
    EditorRichResult result(const QByteArray& body, std::vector<EditorRichChapter>& chapters) {
        cover = EditorRichImage{"cover.png", "image/png", reinterpret_cast<const unsigned char*>(green.constData()),
                                static_cast<uint64_t>(green.size())};
        EditorRichResult r{};
        r.kind = EDITOR_RICH_KIND_HTML;
        r.text = body.constData();
        r.text_len = static_cast<uint64_t>(body.size());
        r.format_key = "fb2";
        r.images = &cover;
        r.image_count = 1;
        r.chapters = chapters.empty() ? nullptr : chapters.data();
        r.chapter_count = chapters.size();
        return r;
    }

    static QImage rendered(QTextDocument& document) {
        document.setTextWidth(700);
        QImage image(700, static_cast<int>(document.size().height()) + 1, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter);
        return image;
    }

    static int count(const QImage& image, QColor color) {
        return zun_test::count_near(image, image.rect(), color, 40);
    }

    ScratchDir dir;
    QByteArray green;
    EditorRichImage cover{};
    QString head;
    QString pictures;
    QString own;
};

TEST_F(OutsidePictures, TheBuilderNeverReadsThem) {
    const QByteArray whole = (head + pictures + own + QStringLiteral("</body></html>")).toUtf8();
    const QByteArray first = (head + pictures + QStringLiteral("</body></html>")).toUtf8();
    const QByteArray body = first + (head + own + QStringLiteral("</body></html>")).toUtf8();
    std::vector<EditorRichChapter> none;
    std::vector<EditorRichChapter> two{{0, "one"}, {static_cast<uint32_t>(first.size()), "two"}};
    const struct {
        const char* what;
        const QByteArray* body;
        std::vector<EditorRichChapter>* chapters;
        bool on_sheet;  // a shown sheet's document, which parses a whole body in place
    } cases[] = {{"whole body", &whole, &none, false},
                 {"chapters", &body, &two, false},
                 {"whole body on the sheet", &whole, &none, true},
                 {"chapters on the sheet", &body, &two, true}};
    for (const auto& c : cases) {
        zun_test::OpenWatch watch(dir.path());
        ASSERT_TRUE(watch.valid());
        QTextDocument plain;
        OpenPaper paper;
        if (c.on_sheet) {
            paper.resize(900, 700);
            paper.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&paper));
        }
        QTextDocument& document = c.on_sheet ? *paper.document() : plain;
        ASSERT_TRUE(zun_app::assemble_rich_document(result(*c.body, *c.chapters), document)) << c.what;
        const QImage image = c.on_sheet ? zun_test::grab_image(paper) : rendered(document);
        EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("Текст и картинки"))) << c.what;
        EXPECT_EQ(count(image, Qt::red), 0) << c.what;
        EXPECT_GT(count(image, Qt::green), 2 * 30 * 30 - 100) << c.what << ": the book's picture and the data: one";
        EXPECT_EQ(watch.opened(), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(OutsidePictures, PastedAndSetHtmlNeverReadsThem) {
    for (const bool paste : {true, false}) {
        zun_test::OpenWatch watch(dir.path());
        OpenPaper paper;
        paper.resize(900, 700);
        paper.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&paper));
        const QString html = head + pictures + QStringLiteral("</body></html>");
        if (paste) {
            QMimeData data;
            data.setHtml(html);
            paper.insertFromMimeData(&data);
        } else {
            // Not sealed: the sheet's own resource loader is what holds.
            paper.setHtml(html);
        }
        const QImage image = zun_test::grab_image(paper);
        EXPECT_TRUE(paper.toPlainText().contains(QStringLiteral("Текст и картинки"))) << paste;
        EXPECT_EQ(count(image, Qt::red), 0) << paste;
        if (paste) EXPECT_GT(count(image, Qt::green), 30 * 30 - 50) << "the data: picture is decoded";
        EXPECT_EQ(watch.opened(), std::vector<std::string>{}) << paste;
    }
}

}  // namespace
