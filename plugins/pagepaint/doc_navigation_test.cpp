// The document-mode verdicts and the links a page in asset mode may hand
// to the system.
#include <gtest/gtest.h>

#include "doc_navigation.h"
#include "doc_request.h"

namespace {

using pagepaint::NavVerdict;

TEST(DocNavigation, EntryOnceAnchorsAlwaysWebLinksOutside) {
    const QUrl entry = pagepaint::doc_entry_url(pagepaint::kDocPrefix, QStringLiteral("Отчёт 1.html"));
    struct Case {
        const char* name;
        QUrl url;
        bool link;
        bool armed;
        NavVerdict expected;
        bool armed_after;
    };
    const QUrl anchor(entry.toString() + QStringLiteral("#глава"));
    QUrl decoded_form = entry;
    decoded_form.setPath(QStringLiteral("/Отчёт 1.html"));
    const Case cases[] = {
        {"first load", entry, false, true, NavVerdict::Allow, false},
        {"second load", entry, false, false, NavVerdict::Cancel, false},
        {"same path written decoded", decoded_form, false, true, NavVerdict::Allow, false},
        {"anchor, armed", anchor, true, true, NavVerdict::Allow, true},
        {"anchor, not armed", anchor, true, false, NavVerdict::Allow, false},
        {"entry with a query", QUrl(entry.toString() + QStringLiteral("?a=1")), false, true, NavVerdict::Cancel, true},
        {"other local page", QUrl(QStringLiteral("zun-doc://doc/other.html")), true, false, NavVerdict::Cancel, false},
        {"web link", QUrl(QStringLiteral("https://example.org/a")), true, false, NavVerdict::OpenOutside, false},
        {"plain http link", QUrl(QStringLiteral("http://例え.jp/")), true, false, NavVerdict::OpenOutside, false},
        {"web link without a click", QUrl(QStringLiteral("https://example.org/a")), false, false, NavVerdict::Cancel,
         false},
        {"same host as the entry", QUrl(QStringLiteral("https://doc/x")), true, false, NavVerdict::Cancel, false},
        {"upper-case scheme", QUrl(QStringLiteral("HTTPS://example.org/")), true, false, NavVerdict::OpenOutside,
         false},
        {"file link", QUrl(QStringLiteral("file:///etc/passwd")), true, false, NavVerdict::Cancel, false},
        {"mailto", QUrl(QStringLiteral("mailto:a@example.org")), true, false, NavVerdict::Cancel, false},
        {"javascript", QUrl(QStringLiteral("javascript:alert(1)")), true, false, NavVerdict::Cancel, false},
        {"no host", QUrl(QStringLiteral("https:///path")), true, false, NavVerdict::Cancel, false},
    };
    for (const Case& c : cases) {
        bool armed = c.armed;
        EXPECT_EQ(pagepaint::doc_navigation(c.url, entry, c.link, &armed), c.expected) << c.name;
        EXPECT_EQ(armed, c.armed_after) << c.name;
    }
}

TEST(OpensOutside, OnlyWebAndMailLinks) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/", true},       {"http://example.org/путь", true}, {"mailto:a@example.org", true},
        {"file:///etc/passwd", false},        {"smb://server/share", false},    {"javascript:alert(1)", false},
        {"zun-asset://assets/x", false},      {"ssh://host", false},            {"mailto:", false},
        {"https://", false},                  {"custom-app://open", false},     {"ftp://example.org/", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(pagepaint::opens_outside(QUrl(QString::fromUtf8(url))), expected) << url;
}

}  // namespace
