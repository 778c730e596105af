#include "app/format_views/pdf/pdf_anchor_index.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

TEST(PdfAnchorFragmentTest, OnlyLinksIntoTheDocumentItselfNameAnAnchor) {
    const struct {
        const char* url;
        const char* fragment;
    } rows[] = {
        {"#intro", "intro"},
        {"about:blank#intro", "intro"},
        {"about:srcdoc#part-2", "part-2"},          // any about: address
        {"ABOUT:blank#intro", "intro"},             // the scheme is read lower-cased
        {"#Getting%20Started", "Getting Started"},  // percent-decoded, case kept
        {"#caf%C3%A9", "caf\u00E9"},                // as UTF-8
        {"#%E7%AC%AC%E4%B8%80%E7%AB%A0", "\u7B2C\u4E00\u7AE0"},
        {"#a%23b", "a#b"},                        // everything after the first '#'
        {"https://example.org/guide#intro", ""},  // a real address: external
        {"file:///tmp/guide.html#intro", ""},
        {"about:blank#", ""},  // an empty fragment
        {"#", ""},
        {"https://example.org/", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(internal_anchor_fragment(QUrl(QString::fromUtf8(row.url))), QString::fromUtf8(row.fragment))
            << row.url;
    }
}

TEST(PdfAnchorSlugTest, HeadingsBecomeSlugs) {
    const struct {
        const char* text;
        const char* slug;
    } rows[] = {
        {"Getting   Started!", "getting-started"},
        {"Step 2 - Run", "step-2---run"},
        {"   padded on both sides \t\n", "padded-on-both-sides"},
        {"don't_stop.now", "dontstopnow"},              // punctuation drops out, joins nothing
        {"Launch \xF0\x9F\x9A\x80 now", "launch-now"},  // an emoji is neither kept nor a break
        {"\xC3\x9C"
         "ber Caf\xC3\xA9",
         "\xC3\xBC"
         "ber-caf\xC3\xA9"},
        {"\xD0\x92\xD0\xB2\xD0\xB5\xD0\xB4\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 \xD0\x92",
         "\xD0\xB2\xD0\xB2\xD0\xB5\xD0\xB4\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5-\xD0\xB2"},
        {"\xC4\xB8", "\xD0\xBA"},  // kra reads as the Cyrillic ka
        {"\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0 \xE6\xA6\x82\xE8\xA6\x81",
         "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0-\xE6\xA6\x82\xE8\xA6\x81"},
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83",
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7-\xD8\xA8\xD9\x83"},
        {"a\xC2\xA0"
         "b\xC2\x85"
         "c\xE2\x80\x83"
         "d",
         "a-b-c-d"},  // no-break, next-line and em spaces part
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91",
         "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},  // simple mapping: no final sigma
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(anchor_slug(QString::fromUtf8(row.text)), QString::fromUtf8(row.slug)) << row.text;
    }
    const QString long_heading =
        QString(100000, QLatin1Char('W')) + QStringLiteral("  ") + QString(100000, QChar(0x4E00));
    EXPECT_EQ(anchor_slug(long_heading),
              QString(100000, QLatin1Char('w')) + QLatin1Char('-') + QString(100000, QChar(0x4E00)));
}

// A document as the builder sees it: the anchor links of each page and
// each page's text.
struct Pages {
    QList<QList<QString>> anchors;
    QList<QString> texts;

    AnchorIndexBuilder builder() const {
        return AnchorIndexBuilder(
            static_cast<int>(texts.size()),
            [this](int page) {
                QList<PdfLink> links;
                for (const QString& url : anchors.value(page)) links.append(PdfLink{-1, {}, 0, QUrl(url), {}});
                return links;
            },
            [this](int page) { return texts.value(page); });
    }
};

QHash<QString, int> build(const Pages& pages) {
    AnchorIndexBuilder builder = pages.builder();
    while (!builder.step(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
    return builder.anchor_pages();
}

TEST(PdfAnchorIndexTest, ContentsPagesAreSkippedAndTheFirstPageWins) {
    // Twelve anchors linked from the cover; page 2 is a table of contents
    // naming every heading; each heading then opens a later page. Threshold
    // max(5, 12 / 4) = 5.
    Pages pages;
    QStringList headings;
    for (int i = 1; i <= 12; ++i) headings << QStringLiteral("Chapter %1: Part %2").arg(i).arg(QChar(0x0400 + i));
    QList<QString> cover;
    for (const QString& heading : headings) cover << QLatin1Char('#') + anchor_slug(heading);
    pages.anchors = {cover};
    pages.texts = {QStringLiteral("Cover"), QStringLiteral("Contents\n") + headings.join(QLatin1Char('\n'))};
    for (const QString& heading : headings)
        pages.texts << heading + QStringLiteral("\nbody text; see also ") + headings.first();

    const QHash<QString, int> index = build(pages);
    ASSERT_EQ(index.size(), 12);
    // "Chapter 1" is named again on every later page: its own page comes first.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(index.value(anchor_slug(headings[i])), 2 + i) << headings[i].toStdString();
}

TEST(PdfAnchorIndexTest, APageNamingFewerAnchorsThanTheThresholdCounts) {
    Pages pages;
    pages.anchors = {{QStringLiteral("#alpha"), QStringLiteral("about:blank#beta"), QStringLiteral("#gamma")}};
    pages.texts = {QStringLiteral("Alpha, beta and gamma"), QStringLiteral("Alpha again")};
    const QHash<QString, int> index = build(pages);
    EXPECT_EQ(index.value(QStringLiteral("alpha"), -1), 0);
    EXPECT_EQ(index.value(QStringLiteral("beta"), -1), 0);
    EXPECT_EQ(index.value(QStringLiteral("gamma"), -1), 0);
}

TEST(PdfAnchorIndexTest, NamesThatMatchNoSlugHaveNoPage) {
    Pages pages;
    pages.anchors = {{QStringLiteral("#Getting-Started"), QStringLiteral("#getting"), QStringLiteral("#started-now"),
                      QStringLiteral("https://example.org/#getting-started")}};
    pages.texts = {QStringLiteral("Getting Started"), QStringLiteral("Getting started now")};
    const QHash<QString, int> index = build(pages);
    EXPECT_FALSE(index.contains(QStringLiteral("Getting-Started")));  // capitals never match a slug
    EXPECT_EQ(index.value(QStringLiteral("getting"), -1), 0);         // a whole slug word
    EXPECT_EQ(index.value(QStringLiteral("started-now"), -1), 1);
    EXPECT_EQ(index.size(), 2);  // the external address is not wanted
}

TEST(PdfAnchorIndexTest, EachStepReadsAtLeastOnePageAndStopsAtItsDeadline) {
    Pages pages;
    for (int page = 0; page < 7; ++page) {
        pages.anchors.append({QStringLiteral("#page-%1").arg(page)});
        pages.texts.append(QStringLiteral("Page %1").arg(page));
    }
    AnchorIndexBuilder builder = pages.builder();
    EXPECT_EQ(builder.pages_to_read(), 14);
    int steps = 0;
    while (!builder.step(QDeadlineTimer(0))) {
        ++steps;
        EXPECT_EQ(builder.pages_read(), steps);
    }
    EXPECT_EQ(steps + 1, 14);
    EXPECT_EQ(builder.anchor_pages().value(QStringLiteral("page-6"), -1), 6);

    // Without a single anchor link the page text is never read.
    Pages plain;
    plain.anchors = {{QStringLiteral("https://example.org/")}, {}};
    plain.texts = {QStringLiteral("a"), QStringLiteral("b")};
    AnchorIndexBuilder quick = plain.builder();
    EXPECT_FALSE(quick.step(QDeadlineTimer(0)));
    EXPECT_TRUE(quick.step(QDeadlineTimer(0)));
    EXPECT_EQ(quick.pages_read(), 2);
    EXPECT_TRUE(AnchorIndexBuilder(0, {}, {}).finished());
}

}  // namespace
}  // namespace zun_app
