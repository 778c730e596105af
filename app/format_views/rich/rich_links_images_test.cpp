// Links and pictures in the rich-document tab: the link under the caret,
// the popover and the link dialog from Ctrl+K and the Link button, editing
// and removing links, which addresses are followed, and pictures named for
// each format's writer, kept in the document's properties, captioned, and
// written and read back through the book fixture.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVariantHash>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/image_resources.h"
#include "app/format_views/rich/dialogs/image_dialog.h"
#include "app/format_views/rich/dialogs/link_dialog.h"
#include "app/format_views/rich/link/link_popover.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "rich_tab_test_support.h"
#include "url_catcher.h"

namespace {

using zun_app::LinkDialog;
using zun_app::LinkPopover;
using zun_app::PaperTextEdit;
using zun_app::RichEditorWidget;
using zun_test::book_plugins;
using zun_test::BookScript;

constexpr int kWaitMs = 30000;

// Runs `act` once on the modal dialog of type Dialog as soon as one is
// shown, while the returned watch lives.
template <typename Dialog>
std::unique_ptr<QTimer> when_shown(std::function<void(Dialog&)> act) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QTimer* watch = timer.get();
    QObject::connect(watch, &QTimer::timeout, [watch, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        watch->stop();
        act(*dialog);
    });
    timer->start();
    return timer;
}

// A key press to whatever holds the focus, as a user's would go.
void press(QKeyCombination key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

struct TextRun {
    QString text;
    QString href;  // empty: plain text
};

class RichLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        tab = std::make_unique<RichEditorWidget>(book_plugins().rtf.get(), book_plugins().manager);
        tab->resize(1000, 700);
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        focus_paper();
    }
    void focus_paper() {
        tab->activateWindow();
        paper()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return paper()->hasFocus(); }, kWaitMs));
    }
    PaperTextEdit* paper() const { return zun_test::paper_of(*tab); }
    QTextDocument* doc() const { return tab->document(); }

    // Fills the paper with `runs`; gives each run's (start, end).
    std::vector<std::pair<int, int>> fill(const std::vector<TextRun>& runs) {
        doc()->clear();
        QTextCursor cursor(doc());
        std::vector<std::pair<int, int>> spans;
        for (const TextRun& run : runs) {
            QTextCharFormat format;
            if (!run.href.isEmpty()) {
                format.setAnchor(true);
                format.setAnchorHref(run.href);
                format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
                format.setForeground(QColor(10, 120, 220));
            }
            const int start = cursor.position();
            cursor.insertText(run.text, format);
            spans.emplace_back(start, cursor.position());
        }
        return spans;
    }
    void put_caret(int position, int anchor = -1) {
        QTextCursor cursor(doc());
        cursor.setPosition(anchor >= 0 ? anchor : position);
        if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
        paper()->setTextCursor(cursor);
    }
    // The href of the character at `position`, empty when it is no link.
    QString href_at(int position) const {
        QTextCursor cursor(doc());
        cursor.setPosition(position + 1);
        const QTextCharFormat format = cursor.charFormat();
        return format.isAnchor() ? format.anchorHref() : QString();
    }
    QTextCharFormat format_at(int position) const {
        QTextCursor cursor(doc());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }
    QToolButton* link_button() const { return zun_test::button_of(*tab, QStringLiteral("link")); }

    std::unique_ptr<RichEditorWidget> tab;
};

const std::vector<TextRun> kLinks = {
    {QStringLiteral("Начало "), {}},
    {QStringLiteral("ссылка 😀"), QStringLiteral("https://example.org/путь")},
    {QStringLiteral(" середина "), {}},
    {QStringLiteral("漢字"), QStringLiteral("#глава-2")},
    {QStringLiteral("שלום"), QStringLiteral("mailto:adam@example.org")},
    {QStringLiteral(" конец"), {}},
};

TEST_F(RichLinksTest, TheLinkUnderTheCaretIsTheWholeRunAlsoJustAfterIt) {
    const auto spans = fill(kLinks);
    const auto [web_start, web_end] = spans[1];
    const auto [anchor_start, anchor_end] = spans[3];
    const auto [mail_start, mail_end] = spans[4];
    const struct {
        const char* where;
        int caret;
        int start, end;  // -1: not in a link
    } cases[] = {
        {"document start", 0, -1, -1},
        {"before a link", web_start - 1, -1, -1},
        {"at a link's first character", web_start, web_start, web_end},
        {"inside, beside the emoji", web_end - 1, web_start, web_end},
        {"just after a link's last character", web_end, web_start, web_end},
        {"one further", web_end + 1, -1, -1},
        {"between two links: the one after", anchor_end, mail_start, mail_end},
        {"inside the first of two", anchor_start + 1, anchor_start, anchor_end},
        {"just after the second", mail_end, mail_start, mail_end},
        {"document end", doc()->characterCount() - 1, -1, -1},
    };
    for (const auto& c : cases) {
        QTextCursor caret(doc());
        caret.setPosition(c.caret);
        const QTextCursor run = tab->find_anchor_run(caret);
        if (c.start < 0) {
            EXPECT_FALSE(run.hasSelection()) << c.where;
            EXPECT_EQ(run.position(), c.caret) << c.where;
        } else {
            EXPECT_EQ(run.selectionStart(), c.start) << c.where;
            EXPECT_EQ(run.selectionEnd(), c.end) << c.where;
        }
    }

    // A link of 100,000 characters in a line of Cyrillic text.
    const QString long_text = QString(100000, QChar(0x0416));
    const auto long_spans = fill({{QStringLiteral("а"), {}}, {long_text, QStringLiteral("https://example.org/long")},
                                  {QStringLiteral("б"), {}}});
    QTextCursor caret(doc());
    caret.setPosition(long_spans[1].second);
    const QTextCursor run = tab->find_anchor_run(caret);
    EXPECT_EQ(run.selectionStart(), 1);
    EXPECT_EQ(run.selectionEnd(), 100001);
}

TEST_F(RichLinksTest, CtrlKOpensAndClosesThePopoverAndTheLinkButtonDoesNotReopenIt) {
    const auto spans = fill(kLinks);
    put_caret(spans[1].second);
    ASSERT_NE(link_button(), nullptr);

    press(Qt::CTRL | Qt::Key_K);
    LinkPopover* popover = tab->link_popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_EQ(popover->current_url(), QStringLiteral("https://example.org/путь"));
    EXPECT_EQ(popover->pos(), link_button()->mapToGlobal(QPoint(0, link_button()->height() + 4)));
    EXPECT_TRUE(link_button()->isChecked());

    // The popover holds the focus; Ctrl+K there closes it.
    QTRY_VERIFY_WITH_TIMEOUT(popover->isAncestorOf(QApplication::focusWidget()), kWaitMs);
    press(Qt::CTRL | Qt::Key_K);
    EXPECT_FALSE(popover->isVisible());
    focus_paper();

    // Open again, then click the Link button: the press dismisses the
    // popover, and the click that follows does not bring it back.
    press(Qt::CTRL | Qt::Key_K);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QSignalSpy dismissed(popover, &LinkPopover::dismissed);
    QTest::mouseClick(link_button(), Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(tab->link_popover(), popover) << "one popover for the tab's lifetime";
    EXPECT_TRUE(link_button()->isChecked()) << "the button shows the caret is in a link";
}

TEST_F(RichLinksTest, ThePopoversActionsActOnTheLinkUnderTheCaret) {
    const auto spans = fill(kLinks);
    put_caret(spans[1].first + 2);
    tab->open_link_popover();
    LinkPopover* popover = tab->link_popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));

    // Copy.
    QApplication::clipboard()->clear();
    emit popover->copyRequested(QStringLiteral("https://example.org/путь"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://example.org/путь"));
    emit popover->copyRequested(QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://example.org/путь"));

    // Return in the address field retargets the whole run.
    QLineEdit* address = popover->findChild<QLineEdit*>();
    ASSERT_NE(address, nullptr);
    address->setText(QStringLiteral("  https://example.org/新しい  "));
    QTest::keyClick(address, Qt::Key_Return);
    for (int p = spans[1].first; p < spans[1].second; ++p)
        EXPECT_EQ(href_at(p), QStringLiteral("https://example.org/新しい")) << p;
    EXPECT_EQ(doc()->toPlainText().mid(spans[1].first, spans[1].second - spans[1].first), kLinks[1].text);

    // Break link.
    put_caret(spans[1].second);
    emit popover->breakRequested();
    for (int p = spans[1].first; p < spans[1].second; ++p) EXPECT_TRUE(href_at(p).isEmpty()) << p;
    EXPECT_EQ(href_at(spans[3].first), QStringLiteral("#глава-2"));

    // An address that is markup is shown as the characters it is made of.
    fill({{QStringLiteral("x"), QStringLiteral("<b>жирный</b>")}});
    put_caret(1);
    tab->open_link_popover();
    EXPECT_EQ(popover->current_url(), QStringLiteral("<b>жирный</b>"));
}

TEST_F(RichLinksTest, TheLinkDialogInsertsAndEditsLinks) {
    struct Case {
        const char* what;
        std::vector<TextRun> runs;
        int caret, anchor;  // anchor -1: no selection
        // What the dialog shows, and what is typed into it.
        QString shown_text, shown_href;
        bool editing;
        QString typed_text, typed_href;
        bool accept;
        QString expected_text;                  // the whole plain text afterwards
        int link_start, link_end;               // the link afterwards
        QString expected_href;
    };
    const QString plain = QStringLiteral("Слово мир 世界 конец");
    const std::vector<Case> cases = {
        {"a selection outside links, accepted with an anchor and no text",
         {{plain, {}}}, 9, 6, QStringLiteral("мир"), QString(), false, QString(), QStringLiteral("#глава-2"), true,
         QStringLiteral("Слово #глава-2 世界 конец"), 6, 14, QStringLiteral("#глава-2")},
        {"a caret outside links, with text",
         {{plain, {}}}, 6, -1, QString(), QString(), false, QStringLiteral("ссылка "), QStringLiteral(" https://example.org "),
         true, QStringLiteral("Слово ссылка мир 世界 конец"), 6, 13, QStringLiteral("https://example.org")},
        {"an empty address changes nothing",
         {{plain, {}}}, 9, 6, QStringLiteral("мир"), QString(), false, QStringLiteral("мир"), QStringLiteral("   "), true,
         plain, -1, -1, QString()},
        {"cancelled",
         {{plain, {}}}, 9, 6, QStringLiteral("мир"), QString(), false, QStringLiteral("x"), QStringLiteral("https://a.org"),
         false, plain, -1, -1, QString()},
        {"editing a link's address keeps its characters",
         {{QStringLiteral("До "), {}}, {QStringLiteral("שלום עולם"), QStringLiteral("https://old.org")},
          {QStringLiteral(" после"), {}}},
         5, -1, QStringLiteral("שלום עולם"), QStringLiteral("https://old.org"), true, QStringLiteral("שלום עולם"),
         QStringLiteral("https://new.org/מסמך"), true, QStringLiteral("До שלום עולם после"), 3, 12,
         QStringLiteral("https://new.org/מסמך")},
        {"editing a link's text replaces the run",
         {{QStringLiteral("До "), {}}, {QStringLiteral("שלום עולם"), QStringLiteral("https://old.org")},
          {QStringLiteral(" после"), {}}},
         12, -1, QStringLiteral("שלום עולם"), QStringLiteral("https://old.org"), true, QStringLiteral("😀 новый"),
         QStringLiteral("https://old.org"), true, QStringLiteral("До 😀 новый после"), 3, 11,
         QStringLiteral("https://old.org")},
    };
    for (const Case& c : cases) {
        fill(c.runs);
        // Bold inside the link, to see that characters and their other
        // formatting stay when only the address changes.
        QTextCursor bold(doc());
        bold.setPosition(4);
        bold.setPosition(6, QTextCursor::KeepAnchor);
        QTextCharFormat weight;
        weight.setFontWeight(700);
        bold.mergeCharFormat(weight);
        put_caret(c.caret, c.anchor);

        focus_paper();
        bool shown = false;
        const auto watch = when_shown<LinkDialog>([&](LinkDialog& dialog) {
            shown = true;
            EXPECT_EQ(dialog.text(), c.shown_text) << c.what;
            EXPECT_EQ(dialog.href(), c.shown_href) << c.what;
            EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("cardTitle"))->text(),
                      c.editing ? QStringLiteral("Edit link") : QStringLiteral("Insert link"))
                << c.what;
            dialog.text_field()->setText(c.typed_text);
            dialog.address_field()->setText(c.typed_href);
            if (c.accept) dialog.accept();
            else dialog.reject();
        });
        // Ctrl+K in a link opens the popover; the dialog edits it.
        if (c.editing) tab->edit_link();
        else press(Qt::CTRL | Qt::Key_K);
        EXPECT_TRUE(shown) << c.what;
        EXPECT_EQ(doc()->toPlainText(), c.expected_text) << c.what;
        if (c.link_start < 0) {
            for (int p = 0; p < doc()->characterCount() - 1; ++p) EXPECT_TRUE(href_at(p).isEmpty()) << c.what << " " << p;
            continue;
        }
        EXPECT_TRUE(href_at(c.link_start - 1).isEmpty()) << c.what;
        for (int p = c.link_start; p < c.link_end; ++p) EXPECT_EQ(href_at(p), c.expected_href) << c.what << " " << p;
        EXPECT_TRUE(href_at(c.link_end).isEmpty()) << c.what;
        const QTextCharFormat link = format_at(c.link_start);
        EXPECT_EQ(link.underlineStyle(), QTextCharFormat::SingleUnderline) << c.what;
        EXPECT_EQ(link.foreground().color(), zun_app::ThemeManager::instance().tokens().accent) << c.what;
        if (c.editing && c.typed_text == c.shown_text) {
            EXPECT_EQ(format_at(4).fontWeight(), 700) << c.what << ": the characters stay";
        } else {
            // Typing right after the new link is not linked.
            EXPECT_EQ(paper()->textCursor().position(), c.link_end) << c.what;
            zun_test::type_into(paper(), QStringLiteral("ж"));
            EXPECT_TRUE(href_at(c.link_end).isEmpty()) << c.what;
            EXPECT_EQ(format_at(c.link_end).underlineStyle(), QTextCharFormat::NoUnderline) << c.what;
        }
    }
}

TEST_F(RichLinksTest, RemovingALinkTakesOnlyTheRangeItCovers) {
    const QString text = QStringLiteral("ссылка на 漢字 и 😀");
    const struct {
        const char* what;
        int caret, anchor;
        std::vector<std::pair<int, int>> linked;  // what stays linked
    } cases[] = {
        {"the first half selected", 7, 1, {{7, 17}}},
        {"the second half selected", 17, 7, {{1, 7}}},
        {"the middle selected", 10, 5, {{1, 5}, {10, 17}}},
        {"a caret in the link", 4, -1, {}},
        {"a caret just after it", 17, -1, {}},
        {"a selection covering all and more", 19, 0, {}},
    };
    for (const auto& c : cases) {
        fill({{QStringLiteral("а"), {}}, {text, QStringLiteral("https://example.org/путь")}, {QStringLiteral("бв"), {}}});
        QTextCursor underline(doc());
        underline.setPosition(17);
        underline.setPosition(18, QTextCursor::KeepAnchor);
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        underline.mergeCharFormat(underlined);
        put_caret(c.caret, c.anchor);
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_K);
        for (int p = 1; p < 17; ++p) {
            const bool linked = std::any_of(c.linked.begin(), c.linked.end(),
                                            [p](const auto& span) { return p >= span.first && p < span.second; });
            EXPECT_EQ(!href_at(p).isEmpty(), linked) << c.what << " " << p;
            const QTextCharFormat format = format_at(p);
            if (!linked) {
                EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << c.what << " " << p;
                EXPECT_EQ(format.underlineStyle(), QTextCharFormat::NoUnderline) << c.what << " " << p;
            }
        }
        EXPECT_EQ(doc()->toPlainText(), QStringLiteral("а") + text + QStringLiteral("бв")) << c.what;
    }
    // Only one undo step.
    fill({{QStringLiteral("а"), {}}, {text, QStringLiteral("https://example.org")}});
    doc()->clearUndoRedoStacks();
    put_caret(17, 1);
    ASSERT_FALSE(doc()->isUndoAvailable());
    tab->remove_link();
    ASSERT_TRUE(doc()->isUndoAvailable());
    doc()->undo();
    for (int p = 1; p < 17; ++p) EXPECT_EQ(href_at(p), QStringLiteral("https://example.org")) << p;
    EXPECT_FALSE(doc()->isUndoAvailable()) << "one step";
}

TEST_F(RichLinksTest, OnlyWebFtpAndMailAddressesAndAnchorsAreFollowed) {
    zun_test::UrlCatcher catcher({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                  QStringLiteral("mailto"), QStringLiteral("httpx"), QStringLiteral("http-evil"),
                                  QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("data"),
                                  QStringLiteral("smb")});
    const struct {
        QString href;
        const char* opened;  // null: nothing opens
    } cases[] = {
        {QStringLiteral("http://example.org/a"), "http://example.org/a"},
        {QStringLiteral("https://пример.рф/путь"), "https://xn--e1afmkfd.xn--p1ai/путь"},
        {QStringLiteral("HTTPS://EXAMPLE.org"), "https://example.org"},
        {QStringLiteral("ftp://ftp.example.org/файл.txt"), "ftp://ftp.example.org/файл.txt"},
        {QStringLiteral("mailto:אדם@example.org"), "mailto:אדם@example.org"},
        {QStringLiteral("httpx://example.org"), nullptr},
        {QStringLiteral("http-evil://example.org"), nullptr},
        {QStringLiteral("file:///etc/passwd"), nullptr},
        {QStringLiteral("javascript:alert(1)"), nullptr},
        {QStringLiteral("data:text/html,<b>x</b>"), nullptr},
        {QStringLiteral("smb://server/share"), nullptr},
        {QStringLiteral("docs/глава.html"), nullptr},
        {QStringLiteral("/etc/hosts"), nullptr},
        {QString(), nullptr},
    };
    for (const auto& c : cases) {
        catcher.urls.clear();
        tab->open_link(c.href);
        if (c.opened == nullptr) {
            EXPECT_TRUE(catcher.urls.isEmpty()) << c.href.toStdString();
        } else {
            ASSERT_EQ(catcher.urls.size(), 1) << c.href.toStdString();
            EXPECT_EQ(catcher.urls.at(0), QUrl(QString::fromUtf8(c.opened))) << c.href.toStdString();
        }
    }

    // Ctrl+click on a link reaches the handler.
    const auto spans = fill(kLinks);
    catcher.urls.clear();
    QTextCursor on(doc());
    on.setPosition(spans[1].first + 2);
    QTest::mouseClick(paper()->viewport(), Qt::LeftButton, Qt::ControlModifier, paper()->cursorRect(on).center());
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.at(0), QUrl(QStringLiteral("https://example.org/путь")));
}

TEST_F(RichLinksTest, AnAnchorAddressScrollsToItsAnchor) {
    QString html = QStringLiteral("<p><a href='#конец'>к концу</a></p>");
    for (int i = 0; i < 300; ++i) html += QStringLiteral("<p>Строка %1 שורה 行</p>").arg(i);
    html += QStringLiteral("<p><a name='конец'>Конец</a></p>");
    paper()->setHtml(html);
    ASSERT_EQ(paper()->verticalScrollBar()->value(), 0);
    ASSERT_GT(paper()->verticalScrollBar()->maximum(), 0);
    tab->open_link(QStringLiteral("#конец"));
    QTRY_VERIFY_WITH_TIMEOUT(paper()->verticalScrollBar()->value() > 0, kWaitMs);
}

// Pictures.

QByteArray png_of(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return zun_test::encoded_picture(image, "PNG");
}

const QByteArray kSvg = QByteArrayLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='#3a6'/></svg>");

// The image names of the document, in order.
QStringList image_names(const QTextDocument& document) {
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) names << it.fragment().charFormat().toImageFormat().name();
    return names;
}

class RichImagesTest : public ::testing::Test {
protected:
    std::unique_ptr<RichEditorWidget> open(const zun_app::PluginRichCodec* codec, const std::string& name,
                                           const QByteArray& book) {
        return zun_test::shown_book_tab(codec, scratch, name, book);
    }
    static void caret_to_end(RichEditorWidget& rich) { zun_test::paper_of(rich)->moveCursor(QTextCursor::End); }
    ScratchDir scratch;
};

TEST_F(RichImagesTest, PicturesAreNamedForTheFormatsWriterAndKeptForIt) {
    const struct {
        const char* what;
        const zun_app::PluginRichCodec* codec;
        const char* file;
        const char* url;
        const char* name;
        const char* data_property;  // null: nothing kept
        const char* mime_property;
        const char* other_property;
    } cases[] = {
        {"fb2", book_plugins().fb2.get(), "книга.fb2", "fb2:img_inserted_1", "img_inserted_1", "fb2.binData",
         "fb2.binMime", "epub.newImages"},
        {"rtf", book_plugins().rtf.get(), "письмо.rtf", "rtf:img_inserted_1", "img_inserted_1", "fb2.binData",
         "fb2.binMime", "epub.newImages"},
        {"epub", book_plugins().epub.get(), "книга.epub", "epub:OEBPS/images/inserted-1.png",
         "OEBPS/images/inserted-1.png", "epub.newImages", "epub.newMime", "fb2.binData"},
        {"pdf text", book_plugins().pdf.get(), "отчёт.pdf", "img:img_inserted_1", "img_inserted_1", nullptr, nullptr,
         "fb2.binData"},
    };
    const QByteArray png = png_of(64, 32, QColor(200, 40, 90));
    for (const auto& c : cases) {
        auto rich = open(c.codec, c.file, BookScript().text(QStringLiteral("<p>Текст שלום 漢字 😀</p>")));
        QTextDocument* document = rich->document();
        document->setModified(false);
        caret_to_end(*rich);
        rich->insert_image(png, QStringLiteral("image/png"), QString());
        EXPECT_EQ(image_names(*document), QStringList{QString::fromLatin1(c.url)}) << c.what;
        EXPECT_TRUE(zun_app::has_image_resource(*document, QString::fromLatin1(c.url))) << c.what;
        EXPECT_EQ(document->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(c.url))).value<QImage>().size(),
                  QSize(64, 32))
            << c.what;
        EXPECT_TRUE(document->isModified()) << c.what;
        EXPECT_FALSE(document->property(c.other_property).isValid()) << c.what;
        if (c.data_property == nullptr) {
            EXPECT_FALSE(document->property("richtext.imageScheme").isValid()) << c.what;
            EXPECT_FALSE(document->property("epub.newImages").isValid()) << c.what;
            continue;
        }
        EXPECT_EQ(document->property(c.data_property).toHash().value(QString::fromLatin1(c.name)).toByteArray(), png)
            << c.what;
        EXPECT_EQ(document->property(c.mime_property).toHash().value(QString::fromLatin1(c.name)).toString(),
                  QStringLiteral("image/png"))
            << c.what;
        EXPECT_EQ(document->property("richtext.imageScheme").toString(), c.codec->image_scheme()) << c.what;
        // The next one takes the next number.
        rich->insert_image(png, QStringLiteral("image/png"), QString());
        EXPECT_EQ(rich->next_image_index(), 3) << c.what;
    }
}

TEST_F(RichImagesTest, EpubNamesContinueAfterThePicturesTheBookHolds) {
    const QByteArray red = png_of(8, 8, Qt::red);
    QImage blue_image(8, 8, QImage::Format_RGB32);
    blue_image.fill(Qt::blue);
    const QByteArray blue = zun_test::encoded_picture(blue_image, "JPEG");
    auto rich = open(book_plugins().epub.get(), "книга.epub",
                     BookScript()
                         .picture(QStringLiteral("OEBPS/images/inserted-1.png"), QStringLiteral("image/png"), red)
                         .picture(QStringLiteral("OEBPS/images/inserted-3.jpg"), QStringLiteral("image/jpeg"), blue)
                         .text(QStringLiteral("<p>Глава <img src='epub:OEBPS/images/inserted-1.png'> и "
                                              "<img src='epub:OEBPS/images/inserted-3.jpg'></p>")));
    EXPECT_EQ(rich->next_image_index(), 4);
    caret_to_end(*rich);
    // A pasted PNG comes through the paper's request.
    emit zun_test::paper_of(*rich)->imageInsertRequested(png_of(20, 10, Qt::green), QStringLiteral("image/png"));
    const QString name = QStringLiteral("OEBPS/images/inserted-4.png");
    EXPECT_TRUE(image_names(*rich->document()).contains(QStringLiteral("epub:") + name));
    EXPECT_TRUE(rich->document()->property("epub.newImages").toHash().contains(name));
    EXPECT_EQ(rich->document()->property("epub.newImages").toHash().size(), 1);

    // Other MIME types give their extensions.
    const struct {
        QByteArray bytes;
        const char* mime;
        const char* name;
    } kinds[] = {{kSvg, "image/svg+xml", "OEBPS/images/inserted-5.svg"},
                 {blue, "image/jpeg", "OEBPS/images/inserted-6.jpg"},
                 {red, "image/x-unknown", "OEBPS/images/inserted-7.png"}};
    for (const auto& k : kinds) {
        rich->insert_image(k.bytes, QString::fromLatin1(k.mime), QString());
        EXPECT_TRUE(rich->document()->property("epub.newImages").toHash().contains(QString::fromLatin1(k.name))) << k.name;
    }
}

TEST_F(RichImagesTest, ACaptionBecomesACentredItalicParagraphAndSvgShowsAsARaster) {
    auto rich = open(book_plugins().fb2.get(), "книга.fb2", BookScript().text(QStringLiteral("<p>Начало</p>")));
    caret_to_end(*rich);
    const QString caption = QStringLiteral("Рис. 1 — מפה 地図 😀");
    rich->insert_image(kSvg, QStringLiteral("image/svg+xml"), caption);
    QTextDocument* document = rich->document();
    const QTextBlock picture_block = document->firstBlock();
    EXPECT_EQ(image_names(*document), QStringList{QStringLiteral("fb2:img_inserted_1")});
    const QTextBlock caption_block = picture_block.next();
    ASSERT_TRUE(caption_block.isValid());
    EXPECT_EQ(caption_block.text(), caption);
    EXPECT_EQ(caption_block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    for (QTextBlock::iterator it = caption_block.begin(); !it.atEnd(); ++it)
        EXPECT_TRUE(it.fragment().charFormat().fontItalic());
    EXPECT_EQ(zun_test::paper_of(*rich)->textCursor().block(), caption_block);
    // Shown as a raster, kept as SVG.
    const QVariant shown = document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("fb2:img_inserted_1")));
    EXPECT_EQ(shown.userType(), QMetaType::QImage);
    EXPECT_GE(std::max(shown.value<QImage>().width(), shown.value<QImage>().height()), 1280);
    EXPECT_EQ(document->property("fb2.binData").toHash().value(QStringLiteral("img_inserted_1")).toByteArray(), kSvg);
    EXPECT_EQ(document->property("fb2.binMime").toHash().value(QStringLiteral("img_inserted_1")).toString(),
              QStringLiteral("image/svg+xml"));
}

TEST_F(RichImagesTest, NothingChangesForUndecodableBytesOrInDescriptionMode) {
    auto rich = open(book_plugins().fb2.get(), "книга.fb2",
                     BookScript().metadata(QByteArrayLiteral("<описание/>")).text(QStringLiteral("<p>Текст</p>")));
    QTextDocument* document = rich->document();
    document->setModified(false);
    const QString before = document->toHtml();
    rich->insert_image(QByteArrayLiteral("not a picture at all"), QStringLiteral("image/png"), QStringLiteral("x"));
    rich->insert_image(QByteArray(), QStringLiteral("image/png"), QStringLiteral("x"));
    rich->insert_image(QByteArrayLiteral("<svg broken"), QStringLiteral("image/svg+xml"), QString());
    EXPECT_EQ(document->toHtml(), before);
    EXPECT_FALSE(document->isModified());
    EXPECT_FALSE(document->property("fb2.binData").toHash().contains(QStringLiteral("img_inserted_1")));

    rich->toggle_description();
    rich->insert_image(png_of(4, 4, Qt::red), QStringLiteral("image/png"), QString());
    rich->insert_image_dialog();  // returns at once: no dialog in description mode
    rich->remove_link();
    rich->edit_link();
    rich->toggle_description();
    EXPECT_TRUE(image_names(*document).isEmpty());
}

TEST_F(RichImagesTest, TheNextNumberSaturatesAndIgnoresNumbersThatDoNotFit) {
    const struct {
        QStringList names;
        int expected;
    } cases[] = {
        {{}, 1},
        {{QStringLiteral("fb2:cover.png")}, 1},
        {{QStringLiteral("fb2:img_inserted_7"), QStringLiteral("epub:OEBPS/images/inserted-2.png")}, 8},
        {{QStringLiteral("fb2:picture_inserted_12_b")}, 13},
        {{QStringLiteral("fb2:img_inserted_2147483646")}, INT_MAX},
        {{QStringLiteral("fb2:img_inserted_2147483647")}, INT_MAX},
        {{QStringLiteral("fb2:img_inserted_99999999999"), QStringLiteral("fb2:img_inserted_3")}, 4},
        {{QStringLiteral("fb2:img_inserted_٣")}, 1},
    };
    auto rich = open(book_plugins().fb2.get(), "книга.fb2", BookScript().text(QStringLiteral("<p>Текст</p>")));
    for (const auto& c : cases) {
        rich->document()->clear();
        QTextCursor cursor(rich->document());
        for (const QString& name : c.names) {
            QTextImageFormat image;
            image.setName(name);
            cursor.insertImage(image);
        }
        EXPECT_EQ(rich->next_image_index(), c.expected) << c.names.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RichImagesTest, AnInsertedPictureSurvivesSaveAndReload) {
    const struct {
        const zun_app::PluginRichCodec* codec;
        const char* file;
        const char* url;
    } cases[] = {{book_plugins().fb2.get(), "книга.fb2", "fb2:img_inserted_1"},
                 {book_plugins().rtf.get(), "письмо.rtf", "rtf:img_inserted_1"},
                 {book_plugins().epub.get(), "книга.epub", "epub:OEBPS/images/inserted-1.png"}};
    const QByteArray png = png_of(48, 24, QColor(30, 160, 90));
    for (const auto& c : cases) {
        auto rich = open(c.codec, c.file, BookScript().text(QStringLiteral("<p>Текст שלום</p>")));
        caret_to_end(*rich);
        rich->insert_image(png, QStringLiteral("image/png"), QStringLiteral("Подпись"));
        ASSERT_TRUE(rich->save()) << c.file;
        ASSERT_TRUE(rich->load_file(scratch.path(c.file))) << c.file;
        QTRY_VERIFY_WITH_TIMEOUT(!rich->loading(), kWaitMs);
        QTextDocument* document = rich->document();
        EXPECT_EQ(image_names(*document), QStringList{QString::fromLatin1(c.url)}) << c.file;
        EXPECT_TRUE(zun_app::has_image_resource(*document, QString::fromLatin1(c.url))) << c.file;
        const QImage shown = document->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(c.url))).value<QImage>();
        EXPECT_EQ(shown.size(), QSize(48, 24)) << c.file;
        EXPECT_EQ(shown.pixelColor(10, 10), QColor(30, 160, 90)) << c.file;
        EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("Подпись"))) << c.file;
        // Another picture takes the next number.
        EXPECT_EQ(rich->next_image_index(), 2) << c.file;
    }
}

TEST_F(RichImagesTest, TheImageDialogsPictureIsInsertedWithItsCaption) {
    auto rich = open(book_plugins().rtf.get(), "письмо.rtf", BookScript().text(QStringLiteral("<p>Текст</p>")));
    caret_to_end(*rich);
    const QByteArray png = png_of(30, 20, Qt::darkCyan);
    const std::string path = scratch.write("картинка.png", png.toStdString()).string();
    for (const bool accept : {false, true}) {
        bool shown = false;
        const auto watch = when_shown<zun_app::ImageDialog>([&](zun_app::ImageDialog& dialog) {
            shown = true;
            dialog.load_path(QString::fromStdString(path));
            dialog.caption_field()->setText(QStringLiteral("  Подпись 漢字  "));
            if (accept) QTest::mouseClick(dialog.primary_button(), Qt::LeftButton);
            else dialog.reject();
        });
        QTest::mouseClick(zun_test::button_of(*rich, QStringLiteral("image")), Qt::LeftButton);
        EXPECT_TRUE(shown);
        EXPECT_EQ(image_names(*rich->document()).size(), accept ? 1 : 0);
    }
    EXPECT_EQ(rich->document()->lastBlock().text(), QStringLiteral("Подпись 漢字"));
    EXPECT_EQ(rich->document()->property("fb2.binData").toHash().value(QStringLiteral("img_inserted_1")).toByteArray(), png);
}

}  // namespace

