#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include <variant>

#include "app/help/contents/link_resolution.h"
#include "app/help/help_test_printers.h"

namespace {

using zun_app::help::ExternalUrl;
using zun_app::help::HelpTarget;
using zun_app::help::InvalidLink;
using zun_app::help::ResolvedLink;
using zun_app::help::resolve_link;

TEST(ResolveLink, Table) {
    const QString page = "20-search/find-replace";
    const QString home;
    const QString anchor64 = QString(63, 'a') + '1';
    const QString anchor65 = QString(64, 'a') + '1';
    const auto target = [](const char* slug, const QString& anchor = QString()) -> ResolvedLink {
        return HelpTarget{QString::fromUtf8(slug), anchor};
    };
    const auto invalid = [](const QString& href) -> ResolvedLink { return InvalidLink{href}; };
    const auto web = [](const char* url) -> ResolvedLink { return ExternalUrl{QUrl(QString::fromUtf8(url))}; };
    struct Row {
        QString current;
        QString href;
        ResolvedLink expected;
    };
    const Row rows[] = {
        // Relative to the section folder of the page shown.
        {page, "find-in-files.md", target("20-search/find-in-files")},
        {page, "./find-in-files.md#scope", target("20-search/find-in-files", "scope")},
        {page, "../30-files/saving.md", target("30-files/saving")},
        {page, "../30-files//saving.md#line-endings", target("30-files/saving", "line-endings")},
        {page, "../README.md", target("")},
        {page, "../README.md#start", target("", "start")},
        {page, "../../x.md", invalid("../../x.md")},
        {page, "20-search/find-in-files.md", invalid("20-search/find-in-files.md")},
        {"/20-search/find-replace", "saving.md", target("20-search/saving")},
        // The contents page has no folder.
        {home, "20-search/find-in-files.md", target("20-search/find-in-files")},
        {home, "README.md", target("")},
        {home, "find-in-files.md", invalid("find-in-files.md")},
        // Only an anchor: the page shown.
        {page, "#whole-word", target("20-search/find-replace", "whole-word")},
        {page, "#", target("20-search/find-replace")},
        {page, "", target("20-search/find-replace")},
        {home, "#start", target("", "start")},
        // The anchor rule.
        {page, "#" + anchor64, target("20-search/find-replace", anchor64)},
        {page, "#" + anchor65, invalid("#" + anchor65)},
        {page, "saving.md#Upper", invalid("saving.md#Upper")},
        {page, "#under_score", invalid("#under_score")},
        {page, "#two--hyphens", invalid("#two--hyphens")},
        {page, "#-leading", invalid("#-leading")},
        {page, "#trailing-", invalid("#trailing-")},
        {page, "#ёлка", invalid("#ёлка")},
        {page, "#a#b", invalid("#a#b")},
        {page, "#a\n", invalid("#a\n")},
        // What is not an article.
        {page, "Saving.md", invalid("Saving.md")},
        {page, "saving.MD", invalid("saving.MD")},
        {page, "saving", invalid("saving")},
        {page, "saving\n.md", invalid("saving\n.md")},
        {page, "../30-files/", invalid("../30-files/")},
        {page, "/20-search/find-in-files.md", invalid("/20-search/find-in-files.md")},
        {home, "/README.md", invalid("/README.md")},
        // Schemes: the web goes outside, everything else nowhere.
        {page, "https://example.com/a?b=1#c", web("https://example.com/a?b=1#c")},
        {page, "HTTP://Example.com/", web("http://example.com/")},
        {home, "http://例え.jp/パス", web("http://例え.jp/パス")},
        {page, "mailto:help@example.com", invalid("mailto:help@example.com")},
        {page, "file:///etc/passwd", invalid("file:///etc/passwd")},
        {page, "qrc:/help/en/README.md", invalid("qrc:/help/en/README.md")},
        {page, "javascript:alert(1)", invalid("javascript:alert(1)")},
        {page, "C:saving.md", invalid("C:saving.md")},
        {page, "http://exa mple.com/", invalid("http://exa mple.com/")},
    };
    for (const Row& row : rows) {
        const ResolvedLink link = resolve_link(row.current, row.href);
        EXPECT_EQ(link, row.expected) << "on \"" << row.current.toStdString() << "\", link \"" << row.href.toStdString()
                                      << '"';
    }
}

}  // namespace
