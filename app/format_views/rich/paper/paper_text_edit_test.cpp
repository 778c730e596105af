// The paper sheet: where the sheet and its text lie for a width and a zoom,
// what zooming and relayout leave in the document (nothing in its undo
// history, no modified flag), pictures kept within the sheet, Ctrl+wheel
// notches, links on Ctrl+click, and what drops and pastes turn into.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QWheelEvent>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/image_resources.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/paper/reading_colors.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "book_script.h"
#include "pixel_probe.h"
#include "scratch_dir.h"

namespace {

using zun_app::PaperTextEdit;

class OpenPaper : public PaperTextEdit {
public:
    using PaperTextEdit::canInsertFromMimeData;
    using PaperTextEdit::insertFromMimeData;
};

std::unique_ptr<OpenPaper> shown_paper(int width, int height) {
    auto paper = std::make_unique<OpenPaper>();
    paper->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paper->resize(width, height);
    paper->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(paper.get()));
    return paper;
}

// The x of the document's first character in the widget.
int text_left(PaperTextEdit& paper) {
    QTextCursor start(paper.document());
    return paper.viewport()->geometry().left() + paper.cursorRect(start).left();
}

TEST(PaperTextEdit, SheetGeometryForWidthsAndZooms) {
    const struct {
        int width;
        int zoom;
        int sheet_left;
        int sheet_width;
    } cases[] = {
        {1000, 100, 160, 680}, {1001, 100, 160, 680}, {600, 100, 0, 600},
        {1000, 50, 330, 340},  {1000, 200, 0, 1000},  {1000, 150, 0, 1000},
    };
    const zun_app::ReadingColors colors = zun_app::reading_colors(zun_app::ThemeManager::instance().tokens());
    for (const auto& c : cases) {
        auto paper = shown_paper(c.width, 500);
        paper->setPlainText(QStringLiteral("Лист бумаги"));
        paper->set_zoom_percent(c.zoom);
        EXPECT_EQ(paper->paper_width(), c.zoom * 680 / 100) << c.width << "@" << c.zoom;
        EXPECT_EQ(paper->sheet_rect(), QRect(c.sheet_left, 0, c.sheet_width, 500)) << c.width << "@" << c.zoom;
        // The text starts 56 px into the sheet, below a 40 px top margin.
        EXPECT_NEAR(text_left(*paper), c.sheet_left + 56, 1) << c.width << "@" << c.zoom;
        EXPECT_NEAR(paper->cursorRect(QTextCursor(paper->document())).top(), 40, 1);

        const QImage image = zun_test::grab_image(*paper);
        EXPECT_TRUE(zun_test::near_color(image.pixelColor(c.sheet_left, 10), colors.paper)) << c.width;
        EXPECT_TRUE(zun_test::near_color(image.pixelColor(c.sheet_left + c.sheet_width - 1, 10), colors.paper));
        if (c.sheet_left > 0) {
            EXPECT_TRUE(zun_test::near_color(image.pixelColor(c.sheet_left - 1, 10), colors.canvas)) << c.width;
            EXPECT_TRUE(zun_test::near_color(image.pixelColor(c.sheet_left + c.sheet_width, 10), colors.canvas));
        }
    }
}

TEST(PaperTextEdit, ZoomClampsScalesTheDefaultFontOnlyAndSignalsChanges) {
    auto paper = shown_paper(900, 600);
    paper->setHtml(QStringLiteral("<p>обычный <span style='font-size:20pt'>крупный</span></p>"));
    const double base = paper->document()->defaultFont().pointSizeF();
    QSignalSpy zoomed(paper.get(), &PaperTextEdit::zoomChanged);
    const struct {
        int asked;
        int zoom;
        int emitted;
    } steps[] = {{30, 50, 1}, {50, 50, 0}, {1000, 400, 1}, {400, 400, 0}, {200, 200, 1}};
    for (const auto& s : steps) {
        zoomed.clear();
        paper->set_zoom_percent(s.asked);
        EXPECT_EQ(paper->zoom_percent(), s.zoom) << s.asked;
        EXPECT_EQ(zoomed.count(), s.emitted) << s.asked;
        if (s.emitted > 0) EXPECT_EQ(zoomed.takeFirst().at(0).toInt(), s.zoom);
    }
    EXPECT_DOUBLE_EQ(paper->document()->defaultFont().pointSizeF(), base * 2);
    QTextCursor big(paper->document());
    big.setPosition(paper->toPlainText().indexOf(QStringLiteral("крупный")) + 1);
    EXPECT_DOUBLE_EQ(big.charFormat().fontPointSize(), 20) << "text with its own size keeps it";

    // A new widget font is the new base, scaled by the zoom.
    QFont font = paper->font();
    font.setPointSizeF(15);
    paper->setFont(font);
    EXPECT_DOUBLE_EQ(paper->document()->defaultFont().pointSizeF(), 30);
}

TEST(PaperTextEdit, FittingPercentages) {
    const struct {
        int width;
        int height;
        int fit_width;
        int fit_page;
    } cases[] = {
        {1020, 700, 150, 73}, {680, 2000, 100, 100}, {200, 200, 50, 50}, {6000, 6000, 400, 400}, {1361, 963, 200, 100},
    };
    for (const auto& c : cases) {
        auto paper = shown_paper(c.width, c.height);
        paper->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int zoom : {100, 250}) {
            paper->set_zoom_percent(zoom);
            EXPECT_EQ(paper->fit_width_percent(), c.fit_width) << c.width << "x" << c.height << "@" << zoom;
            EXPECT_EQ(paper->fit_page_percent(), c.fit_page) << c.width << "x" << c.height << "@" << zoom;
        }
    }
}

TEST(PaperTextEdit, PicturesAreKeptWithinTheSheet) {
    auto paper = shown_paper(1000, 700);
    QTextDocument& document = *paper->document();
    zun_app::add_image_resource(document, QStringLiteral("fb2:wide.png"), zun_test::solid_picture(1200, 600, Qt::red));
    zun_app::add_image_resource(document, QStringLiteral("fb2:small.png"), zun_test::solid_picture(300, 200, Qt::blue));
    paper->setHtml(QStringLiteral("<p>Иллюстрации <img src='fb2:wide.png'> и <img src='fb2:small.png'> "
                                  "<img src='fb2:missing.png'></p>"));
    document.setModified(false);

    const auto sizes = [&] {
        std::vector<std::pair<QString, QSizeF>> out;
        for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QTextImageFormat image = format.toImageFormat();
            out.push_back({image.name(), image.hasProperty(QTextFormat::ImageWidth)
                                             ? QSizeF(image.width(), image.height())
                                             : QSizeF()});
        }
        return out;
    };
    const struct {
        int zoom;
        QSizeF wide;
        QSizeF small;
    } cases[] = {
        {100, {568, 284}, {300, 200}},
        {200, {1200, 600}, {300, 200}},
        {50, {228, 114}, {228, 152}},
    };
    for (const auto& c : cases) {
        paper->set_zoom_percent(c.zoom);
        paper->constrain_images();
        const auto seen = sizes();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].second, c.wide) << c.zoom;
        EXPECT_EQ(seen[1].second, c.small) << c.zoom;
        EXPECT_FALSE(seen[2].second.isValid()) << "a picture without a resource keeps its format";
        EXPECT_FALSE(document.isModified());
        EXPECT_EQ(document.availableUndoSteps(), 0);
    }
}

TEST(PaperTextEdit, ZoomAndRelayoutLeaveTheDocumentAndItsHistoryAlone) {
    enum State { Fresh, SavedWithHistory, Modified };
    for (const State state : {Fresh, SavedWithHistory, Modified}) {
        auto paper = shown_paper(1000, 600);
        paper->setPlainText(QStringLiteral("Первая строка\nвторая строка 🙂"));
        if (state != Fresh) {
            QTextCursor cursor(paper->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral(" правка"));
        }
        if (state != Modified) paper->document()->setModified(false);
        const int steps = paper->document()->availableUndoSteps();
        const bool modified = paper->document()->isModified();

        for (int zoom : {150, 75, 400}) paper->set_zoom_percent(zoom);
        for (int width : {700, 1300, 640}) {
            paper->resize(width, 600);
            paper->relayout_paper();
        }
        paper->relayout_paper();
        EXPECT_EQ(paper->document()->isModified(), modified) << state;
        EXPECT_EQ(paper->document()->availableUndoSteps(), steps) << state;
        if (state != Fresh) {
            paper->document()->undo();
            EXPECT_FALSE(paper->toPlainText().contains(QStringLiteral("правка"))) << "the edit is still undoable";
        }
    }
}

TEST(PaperTextEdit, CtrlWheelNotches) {
    auto paper = shown_paper(800, 300);
    QString lines;
    for (int i = 0; i < 400; ++i) lines += QStringLiteral("строка %1\n").arg(i);
    paper->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    paper->setPlainText(lines);
    QSignalSpy notches(paper.get(), &PaperTextEdit::ctrlWheelZoomed);
    const auto wheel = [&](int dy, Qt::KeyboardModifiers modifiers) {
        const QPointF at(200, 100);
        QWheelEvent event(at, paper->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(paper->viewport(), &event);
        return event.isAccepted();
    };
    const struct {
        int dy;
        int notches;  // 0: no signal
    } cases[] = {{240, 2}, {-360, -3}, {15, 1}, {-15, -1}, {119, 1}, {121, 1}, {0, 0}};
    for (const auto& c : cases) {
        notches.clear();
        const int scroll = paper->verticalScrollBar()->value();
        EXPECT_TRUE(wheel(c.dy, Qt::ControlModifier)) << c.dy;
        EXPECT_EQ(paper->verticalScrollBar()->value(), scroll) << "Ctrl+wheel does not scroll";
        ASSERT_EQ(notches.count(), c.notches != 0 ? 1 : 0) << c.dy;
        if (c.notches != 0) EXPECT_EQ(notches.at(0).at(0).toInt(), c.notches) << c.dy;
    }
    notches.clear();
    wheel(-240, Qt::NoModifier);
    EXPECT_EQ(notches.count(), 0);
    EXPECT_GT(paper->verticalScrollBar()->value(), 0) << "a plain wheel scrolls";
}

TEST(PaperTextEdit, CtrlClickOpensLinksAndPlacesTheCaretElsewhere) {
    auto paper = shown_paper(1000, 400);
    paper->setHtml(QStringLiteral("<p>Смотрите <a href='https://example.org/путь'>ссылку</a> и текст дальше</p>"));
    QSignalSpy links(paper.get(), &PaperTextEdit::linkActivated);
    const QString text = paper->toPlainText();
    QTextCursor in_link(paper->document());
    in_link.setPosition(text.indexOf(QStringLiteral("ссылку")) + 2);
    const QPoint on_link = paper->cursorRect(in_link).center();
    QTextCursor after(paper->document());
    after.setPosition(text.indexOf(QStringLiteral("дальше")) + 2);
    const QPoint on_text = paper->cursorRect(after).center();

    QTest::mouseMove(paper->viewport(), on_link);
    QMouseEvent move(QEvent::MouseMove, on_link, paper->viewport()->mapToGlobal(on_link), Qt::NoButton, Qt::NoButton,
                     Qt::ControlModifier);
    QCoreApplication::sendEvent(paper->viewport(), &move);
    EXPECT_EQ(paper->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::keyRelease(paper.get(), Qt::Key_Control);
    EXPECT_EQ(paper->viewport()->cursor().shape(), Qt::IBeamCursor);

    QTest::mouseClick(paper->viewport(), Qt::LeftButton, Qt::ControlModifier, on_link);
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("https://example.org/путь"));
    QTest::mouseClick(paper->viewport(), Qt::LeftButton, Qt::NoModifier, on_link);
    EXPECT_EQ(links.count(), 1) << "a plain click on a link is a click";

    QTest::mouseClick(paper->viewport(), Qt::LeftButton, Qt::ControlModifier, on_text);
    EXPECT_EQ(links.count(), 1);
    const int ctrl_position = paper->textCursor().position();
    QTest::mouseClick(paper->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(paper->viewport(), Qt::LeftButton, Qt::NoModifier, on_text);
    EXPECT_EQ(ctrl_position, paper->textCursor().position()) << "Ctrl+click outside a link places the caret";
}

TEST(PaperTextEdit, AClickOnTheCanvasReachesTheNearestPointOfTheSheet) {
    auto paper = shown_paper(1000, 400);
    paper->setPlainText(QStringLiteral("первая строка\nвторая строка"));
    QTextCursor end(paper->document());
    end.movePosition(QTextCursor::End);
    paper->setTextCursor(end);
    QTextCursor second(paper->document());
    second.setPosition(paper->toPlainText().indexOf(QStringLiteral("вторая")));
    const int y = paper->viewport()->geometry().top() + paper->cursorRect(second).center().y();
    QTest::mouseClick(paper.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
    EXPECT_EQ(paper->textCursor().position(), second.position()) << "left of the sheet: the line's start";
}

class Drops : public ::testing::Test {
protected:
    QUrl file(const std::string& name, const QByteArray& bytes) {
        return QUrl::fromLocalFile(QString::fromStdString(dir.write(name, bytes.toStdString()).string()));
    }
    static QMimeData* urls(const QList<QUrl>& list) {
        auto* data = new QMimeData;
        data->setUrls(list);
        return data;
    }

    ScratchDir dir;
    OpenPaper paper;
};

TEST_F(Drops, WhatIsAccepted) {
    const QByteArray png = zun_test::encoded_picture(zun_test::solid_picture(3, 3, Qt::red), "PNG");
    const QUrl a = file("a.png", png), b = file("Обложка.JPG", png), text = file("notes.txt", "текст");
    const QUrl bmp = file("old.bmp", png), remote(QStringLiteral("https://example.org/x.png"));
    const struct {
        const char* what;
        QList<QUrl> list;
        bool accepted;
    } cases[] = {
        {"two pictures", {a, b}, true},       {"a text file and a picture", {text, a}, false},
        {"bmp", {bmp}, false},                {"a remote picture", {remote}, false},
        {"svg, webp, gif, jpeg by suffix", {file("x.svg", "<svg/>"), file("x.webp", "w"), file("x.gif", "g"),
                                            file("x.jpeg", "j")}, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMimeData> data(urls(c.list));
        EXPECT_EQ(paper.canInsertFromMimeData(data.get()), c.accepted) << c.what;
    }
    QMimeData image;
    image.setImageData(zun_test::solid_picture(4, 4, Qt::blue));
    EXPECT_TRUE(paper.canInsertFromMimeData(&image));
    QMimeData plain;
    plain.setText(QStringLiteral("просто текст"));
    EXPECT_TRUE(paper.canInsertFromMimeData(&plain));
}

TEST_F(Drops, PicturesBecomeInsertionRequests) {
    QSignalSpy requests(&paper, &PaperTextEdit::imageInsertRequested);
    QSignalSpy status(&paper, &PaperTextEdit::statusMessage);
    const QByteArray png = zun_test::encoded_picture(zun_test::solid_picture(3, 3, Qt::red), "PNG");
    const QByteArray jpeg = zun_test::encoded_picture(zun_test::solid_picture(5, 2, Qt::green), "JPEG");
    const struct {
        const char* what;
        QList<QUrl> list;
        QStringList mimes;
    } cases[] = {
        {"two pictures", {file("a.png", png), file("б.JPEG", jpeg)}, {"image/png", "image/jpeg"}},
        {"a text file and a picture", {file("notes.txt", "текст"), file("c.png", png)}, {"image/png"}},
        {"a missing picture", {QUrl::fromLocalFile(QString::fromStdString(dir.path("gone.png").string()))}, {}},
        {"every suffix", {file("x.webp", "w"), file("x.svg", "s"), file("x.gif", "g"), file("x.jpg", "j")},
         {"image/webp", "image/svg+xml", "image/gif", "image/jpeg"}},
    };
    for (const auto& c : cases) {
        requests.clear();
        paper.clear();
        std::unique_ptr<QMimeData> data(urls(c.list));
        paper.insertFromMimeData(data.get());
        QStringList mimes;
        for (const QList<QVariant>& args : requests) mimes << args.at(1).toString();
        EXPECT_EQ(mimes, c.mimes) << c.what;
        EXPECT_TRUE(paper.toPlainText().isEmpty()) << c.what << ": nothing else is inserted";
    }
    requests.clear();
    std::unique_ptr<QMimeData> again(urls({file("a.png", png)}));
    paper.insertFromMimeData(again.get());
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toByteArray(), png) << "the file's bytes as they are";
    EXPECT_EQ(status.count(), 0);

    // Image data (a copied picture) arrives as PNG.
    requests.clear();
    QMimeData image;
    image.setImageData(zun_test::solid_picture(7, 4, Qt::blue));
    paper.insertFromMimeData(&image);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(1).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(QImage::fromData(requests.at(0).at(0).toByteArray()).size(), QSize(7, 4));
}

TEST_F(Drops, AFifoAndAnOversizedPictureAreSkippedAtOnceWithAMessage) {
    QSignalSpy requests(&paper, &PaperTextEdit::imageInsertRequested);
    QSignalSpy status(&paper, &PaperTextEdit::statusMessage);
    ASSERT_EQ(::mkfifo(dir.path("pipe.png").c_str(), 0600), 0);
    const std::filesystem::path big = dir.path("huge.png");
    {
        const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, PaperTextEdit::kMaxPictureFileBytes + 1), 0);  // sparse
        ::close(fd);
    }
    const QByteArray png = zun_test::encoded_picture(zun_test::solid_picture(3, 3, Qt::red), "PNG");
    std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(QString::fromStdString(dir.path("pipe.png").string())),
                                          QUrl::fromLocalFile(QString::fromStdString(big.string())),
                                          file("fine.png", png)}));
    const auto start = std::chrono::steady_clock::now();
    paper.insertFromMimeData(data.get());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "nothing waited on the FIFO";
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toByteArray(), png);
    ASSERT_EQ(status.count(), 2);
    EXPECT_TRUE(status.at(0).at(0).toString().contains(QStringLiteral("pipe.png")));
    EXPECT_TRUE(status.at(0).at(0).toString().contains(QStringLiteral("not a regular file")));
    EXPECT_TRUE(status.at(1).at(0).toString().contains(QStringLiteral("huge.png")));
    EXPECT_TRUE(status.at(1).at(0).toString().contains(QStringLiteral("64 MiB")));
}

TEST_F(Drops, PastedLinksAndTextStayText) {
    QSignalSpy requests(&paper, &PaperTextEdit::imageInsertRequested);
    // A list without a picture file is pasted as its text, as a copied link
    // or file is.
    const QUrl bmp = file("old.bmp", "BM");
    std::unique_ptr<QMimeData> file_list(urls({bmp}));
    paper.insertFromMimeData(file_list.get());
    EXPECT_EQ(paper.toPlainText(), bmp.toString());
    paper.clear();
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/страница"))});
    link.setText(QStringLiteral("https://example.org/страница"));
    paper.insertFromMimeData(&link);
    EXPECT_EQ(paper.toPlainText(), QStringLiteral("https://example.org/страница"));
    QMimeData html;
    html.setHtml(QStringLiteral("<p> и <b>жирный</b> 漢字</p>"));
    paper.insertFromMimeData(&html);
    EXPECT_TRUE(paper.toPlainText().endsWith(QStringLiteral("и жирный 漢字")));
    EXPECT_EQ(requests.count(), 0);
}

TEST(PaperTextEdit, ReadingPalette) {
    OpenPaper paper;
    const zun_app::ReadingColors colors = zun_app::reading_colors(zun_app::ThemeManager::instance().tokens());
    const zun_app::ThemeTokens& t = zun_app::ThemeManager::instance().tokens();
    EXPECT_EQ(colors.paper, t.sheet);
    EXPECT_EQ(colors.ink, t.sheetInk);
    EXPECT_EQ(colors.ink_dim, t.sheetInkDim);
    EXPECT_EQ(colors.canvas, t.sheetCanvas);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(paper.palette().color(group, QPalette::Base).alpha(), 0);
        EXPECT_EQ(paper.palette().color(group, QPalette::Text), t.sheetInk);
    }
}

}  // namespace
