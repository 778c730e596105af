// Reading books through the plug-in's entry: the HTML of the body, the
// binaries that come back, the description, and the files it refuses.
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_failures.h"
#include "fb2_fixture.h"
#include "richtext/fb2_reader.h"

namespace {

using namespace fb2_fixture;

std::string P(const std::string& inner) { return "<p style=\"white-space:pre-wrap\">" + inner + "</p>"; }
std::string html(const std::string& body) { return "<html><body>" + body + "</body></html>"; }

TEST(Fb2Read, BodyMarkupBecomesTheEditorsHtml) {
    const std::string long_line(120000, 'x');
    const struct {
        const char* what;
        QByteArray body;
        std::string html;
    } cases[] = {
        {"a title outside any section is h1", "<title><p>Книга</p></title>", html("<h1>Книга</h1>")},
        {"titles by depth, three deep and more as h3",
         "<section><title><p>1</p></title><section><section><title><p>3</p></title>"
         "<section><title><p>4</p></title></section></section></section></section>",
         html("<h1>1</h1><h3>3</h3><h3>4</h3>")},
        {"a cite's paragraphs are quotations, and its end clears the quotation",
         "<section><cite><p>שלום עולם</p><p>二</p></cite><p>after</p></section>",
         html("<blockquote>שלום עולם</blockquote><blockquote>二</blockquote>" + P("after"))},
        {"subtitle, verse, empty line", "<section><subtitle>Sub</subtitle><poem><stanza><v>line 😀</v></stanza></poem>"
                                        "<empty-line/></section>",
         html("<h2>Sub</h2>" + P("line 😀") + "<p></p>")},
        {"text placed directly in a section is dropped", "<section>loose<p>kept</p>loose</section>",
         html(P("kept"))},
        {"author lines and table cells are paragraphs",
         "<section><poem><stanza><v>Мороз и солнце</v></stanza><text-author>А. Пушкин</text-author></poem>"
         "<cite><p>q</p><text-author>Автор</text-author></cite>"
         "<table><tr><th>Head</th><td>Cell &amp; more</td></tr></table></section>",
         html(P("Мороз и солнце") + P("А. Пушкин") + "<blockquote>q</blockquote><blockquote>Автор</blockquote>" +
              P("Head") + P("Cell &amp; more"))},
        {"inline formats and links, escaped",
         "<p><strong>b</strong> <emphasis>i</emphasis> <strikethrough>s</strikethrough> "
         "<a l:href=\"#n1\">note</a> 1 &lt; 2 &gt; 0 \"q\"</p>",
         html(P("<b>b</b> <i>i</i> <s>s</s> <a href=\"#n1\">note</a> 1 &lt; 2 &gt; 0 \"q\""))},
        {"the link's href: XLink first, then l:href, then a plain href",
         "<p xmlns:x=\"http://www.w3.org/1999/xlink\"><a x:href=\"A\" href=\"C\">1</a><a href=\"C\">2</a></p>"
         "<p xmlns:l=\"urn:other\"><a l:href=\"B\" href=\"C\">3</a></p>",
         html(P("<a href=\"A\">1</a><a href=\"C\">2</a>") + P("<a href=\"B\">3</a>"))},
        {"an image between paragraphs gets a paragraph, one inside stays inline",
         "<section><image l:href=\"#a\"/><p>x<image l:href=\"b\"/></p></section>",
         html("<p><img src=\"fb2:a\"></p>" + P("x<img src=\"fb2:b\">"))},
        {"a line of 120,000 characters", "<p>" + QByteArray::fromStdString(long_line) + "</p>", html(P(long_line))},
        {"CR LF inside a paragraph", "<p>one\r\ntwo</p>", html(P("one\ntwo"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(book(c.body));
        ASSERT_EQ(r.code, EDITOR_OK);
        EXPECT_EQ(r.html, c.html);
        EXPECT_TRUE(r.images.empty());
    }
}

TEST(Fb2Read, BinariesComeBackOnlyWhenReferred) {
    const QByteArray red = png(Qt::red), blue = png(Qt::blue), green = png(Qt::green);
    const QByteArray description =
        "<description><title-info><coverpage><image l:href=\"#cover\"/></coverpage></title-info></description>";
    const Read r = read(book("<section><p><image l:href=\"#b\"/><image l:href=\"b\"/><image l:href=\"#missing\"/></p>"
                             "</section>",
                             description,
                             binary("unused", green) + binary("b", red, "image/png") + binary("cover", blue, "") +
                                 binary("b", blue, "image/gif")));
    ASSERT_EQ(r.code, EDITOR_OK);
    // "#b" and "b" are one binary, the later of two with one id wins; the
    // cover, referred to from the description, comes back; a missing binary
    // keeps its reference and gives no image; an unreferred one is dropped.
    EXPECT_EQ(r.html, html(P("<img src=\"fb2:b\"><img src=\"fb2:b\"><img src=\"fb2:missing\">")));
    ASSERT_EQ(r.images.size(), 2u);
    EXPECT_EQ(r.images[0].name, "cover");
    EXPECT_EQ(r.images[0].mime, "");
    EXPECT_EQ(r.images[0].data, blue);
    EXPECT_EQ(r.images[1].name, "b");
    EXPECT_EQ(r.images[1].mime, "image/gif");
    EXPECT_EQ(r.images[1].data, blue);
}

TEST(Fb2Read, TheDescription) {
    // Kept byte for byte from a UTF-8 file, white space and CR LF included.
    const QByteArray utf8 = "<description>\r\n  <title-info><book-title>Ελληνικά &amp; 日本語</book-title>"
                            "<lang>el</lang></title-info>\r\n</description>";
    EXPECT_EQ(read(book("<p>x</p>", utf8)).metadata, utf8);

    // A book without one gets the minimal description, exactly.
    const QByteArray minimal =
        "<description><title-info><genre>prose</genre><author><nickname>Unknown</nickname></author>"
        "<book-title>Untitled</book-title><lang>und</lang></title-info></description>";
    EXPECT_EQ(read(book("<p>x</p>")).metadata, minimal);
    EXPECT_EQ(richtext::fb2_minimal_description(), minimal);

    // From a windows-1251 file it comes back as UTF-8.
    const QString title = QStringLiteral("Война и мир");
    QStringEncoder cp1251("windows-1251");
    const QByteArray legacy = book(cp1251(QStringLiteral("<p>Глава</p>")),
                                   cp1251(QStringLiteral("<description><title-info><book-title>") + title +
                                          QStringLiteral("</book-title></title-info></description>")),
                                   {}, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    const Read r = read(legacy);
    ASSERT_EQ(r.code, EDITOR_OK);
    EXPECT_EQ(r.metadata, "<description><title-info><book-title>" + title.toUtf8() + "</book-title></title-info></description>");
    EXPECT_EQ(r.html, html(P("Глава")));

    // A prefix the root declares and the description uses is declared on the
    // description, so that it stays well-formed inside the written root.
    const QByteArray xlink_book =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><description><title-info><coverpage>"
        "<image xlink:href=\"#c\"/></coverpage></title-info></description><body><p>x</p></body>"
        "<binary id=\"c\" content-type=\"image/png\">" + png().toBase64() + "</binary></FictionBook>";
    const Read x = read(xlink_book);
    ASSERT_EQ(x.code, EDITOR_OK);
    EXPECT_EQ(x.metadata, "<description xmlns:xlink=\"http://www.w3.org/1999/xlink\"><title-info><coverpage>"
                          "<image xlink:href=\"#c\"/></coverpage></title-info></description>");
    ASSERT_EQ(x.images.size(), 1u);
    EXPECT_EQ(x.images[0].name, "c");
}

TEST(Fb2Read, QuotesInReferencesStayInsideTheirAttributes) {
    const QByteArray r = png(Qt::magenta);
    const Read read_back = read(book("<p><a l:href=\"http://x.test/?q=&quot;a&quot;&lt;b\">link</a>"
                                     "<image l:href=\"#i&quot;d\"/></p>",
                                     {}, "<binary id=\"i&quot;d\" content-type=\"a&quot;&lt;b\">" + r.toBase64() +
                                             "</binary>\n"));
    ASSERT_EQ(read_back.code, EDITOR_OK);
    ASSERT_EQ(read_back.images.size(), 1u);
    EXPECT_EQ(read_back.images[0].name, "i\"d");
    EXPECT_EQ(read_back.images[0].mime, "a\"<b");

    // The HTML parses with the href and the source whole.
    QTextDocument document;
    document.setHtml(QString::fromStdString(read_back.html));
    QStringList hrefs, images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) images << format.toImageFormat().name();
            else if (format.isAnchor()) hrefs << format.anchorHref();
        }
    }
    EXPECT_EQ(hrefs, QStringList{QStringLiteral("http://x.test/?q=\"a\"<b")});
    EXPECT_EQ(images, QStringList{QStringLiteral("fb2:i\"d")});
    EXPECT_EQ(document.toPlainText(), QStringLiteral("link\uFFFC"));
}

TEST(Fb2Read, AcceptsAFictionBookMarkAnywhere) {
    // The mark may stand in a comment of another document: that document
    // reads as an almost empty book.
    const Read r = read("<?xml version=\"1.0\"?><!-- <FictionBook --><notes>text</notes>");
    ASSERT_EQ(r.code, EDITOR_OK);
    EXPECT_EQ(r.html, html(""));
}

// Whatever the input, either a refusal (the file then opens as text) or a
// whole book: never the part read before an error, which a save would turn
// into a shorter book.
TEST(Fb2Read, BadInput) {
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE FictionBook [\n<!ENTITY a0 \"ha\">\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&a" + QByteArray::number(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><body><p>&a9;</p></body></FictionBook>";

    const QByteArray whole = book("<section><p>first</p><p>second</p><p>third</p></section>");
    QStringEncoder cp1251("windows-1251");
    const QByteArray mislabelled = book(cp1251(QStringLiteral("<section><p>Привет</p></section>")));

    const struct {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"no FictionBook mark", "<?xml version=\"1.0\"?><book><body><p>x</p></body></book>"},
        {"empty", ""},
        {"a billion laughs", laughs},
        {"broken off mid-element", whole.left(whole.indexOf("second") + 3)},
        {"broken off before the root's end", whole.left(whole.size() - 6)},
        {"a UTF-8 declaration over windows-1251 bytes", mislabelled},
        {"an undeclared prefix", book("<p><a q:href=\"x\">x</a></p>")},
        {"two roots", book("<p>x</p>") + "<FictionBook/>"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.bytes).code, EDITOR_ERR_INVALID);
    }

    EditorRichResult result;
    EXPECT_EQ(fictionbook_codec::fb2_rich_read(nullptr, 5, &result), EDITOR_ERR_INVALID);
    EXPECT_EQ(fictionbook_codec::fb2_rich_read(reinterpret_cast<const unsigned char*>(whole.constData()),
                                               size_t(whole.size()), nullptr),
              EDITOR_ERR_INVALID);

    // A book without a body reads as an empty one and keeps its description.
    const QByteArray description = "<description><title-info><book-title>Пусто</book-title></title-info></description>";
    const Read empty = read("<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">" + description +
                            "</FictionBook>");
    ASSERT_EQ(empty.code, EDITOR_OK);
    EXPECT_EQ(empty.html, html(""));
    EXPECT_EQ(empty.metadata, description);

    // Characters outside the base64 alphabet are skipped; the bytes that
    // decode come back unchanged, however little they look like a picture.
    const Read garbage = read(book("<p><image l:href=\"#g\"/></p>", {},
                                   "<binary id=\"g\" content-type=\"image/png\">!!AAEC*Aw==%%</binary>"));
    ASSERT_EQ(garbage.code, EDITOR_OK);
    ASSERT_EQ(garbage.images.size(), 1u);
    EXPECT_EQ(garbage.images[0].data, QByteArray("\x00\x01\x02\x03", 4));
}

TEST(Fb2Read, AHundredMegabyteBinary) {
    QByteArray data(100 << 20, '\0');
    for (qsizetype i = 0; i < data.size(); i += 4096) data[i] = char(i / 4096);
    const Read r = read(book("<p><image l:href=\"#big\"/></p>", {}, binary("big", data, "image/jpeg")));
    ASSERT_EQ(r.code, EDITOR_OK);
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_EQ(r.images[0].data.size(), data.size());
    EXPECT_TRUE(r.images[0].data == data);
}

}  // namespace

namespace {

bool zeroed(const EditorRichResult& result) {
    const EditorRichResult zero{};
    return std::memcmp(&result, &zero, sizeof result) == 0;
}

// Either the whole book or nothing: a picture missing from the result would
// be missing from the next save.
TEST(Fb2Read, EveryFailingAllocationGivesNoMemoryAndLeavesNothing) {
    const QByteArray bytes = book("<section><title><p>Глава</p></title><p>текст <image l:href=\"#a\"/></p></section>",
                                  "<description><title-info><coverpage><image l:href=\"#c\"/></coverpage>"
                                  "</title-info></description>",
                                  binary("a", png(Qt::red)) + binary("c", png(Qt::blue)));
    EditorRichResult out{};
    zun_plugin::fail_each_allocation(
        [&] {
            return fictionbook_codec::fb2_rich_read(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                    size_t(bytes.size()), &out);
        },
        [&] { return zeroed(out); }, [&] { out.free_result(&out); });

    const Read r = read(bytes);
    ASSERT_EQ(r.images.size(), 2u);
    EditorBuffer written{};
    const std::string html = r.html;
    EditorRichImage images[2] = {};
    for (int i = 0; i < 2; ++i)
        images[i] = {r.images[size_t(i)].name.c_str(), r.images[size_t(i)].mime.c_str(),
                     reinterpret_cast<const unsigned char*>(r.images[size_t(i)].data.constData()),
                     uint64_t(r.images[size_t(i)].data.size())};
    EditorRichDocument doc{};
    doc.html = html.c_str();
    doc.html_size = html.size();
    doc.title = "";
    doc.epub_opf_path = "";
    doc.image_scheme = "fb2";
    doc.images = images;
    doc.image_count = 2;
    doc.target_extension = "fb2";
    zun_plugin::fail_each_allocation([&] { return fictionbook_codec::fb2_rich_write(&doc, &written); },
                                     [&] { return written.data == nullptr && written.size == 0; },
                                     [&] { written.free(&written); });
}

}  // namespace
