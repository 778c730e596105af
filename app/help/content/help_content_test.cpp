// The shipped help articles, checked against the loaders that read them and
// against Qt's own Markdown reader, which the help page renders with: one
// case per help language that holds articles.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "app/help/articles/article.h"
#include "app/help/contents/link_resolution.h"
#include "app/help/contents/toc.h"
#include "app/help/help_links.h"
#include "app/help/help_test_printers.h"
#include "app/help/search/help_search.h"

namespace {

namespace help = zun_app::help;

// What the help page reads Markdown with: Qt's extended dialect (tables,
// strikethrough, task lists, underline, permissive autolinks), no raw HTML.
constexpr auto kHelpMarkdown = QTextDocument::MarkdownFeatures(1068908);
static_assert((int(kHelpMarkdown) & int(QTextDocument::MarkdownNoHTML)) == int(QTextDocument::MarkdownNoHTML));

const QStringList kSections = {"00-getting-started", "10-editing", "20-search",       "30-files",
                               "40-large-files",     "50-language", "60-formats",     "70-git",
                               "80-personalize",     "90-plugins",  "99-reference"};

QString resource_path(const QString& language, const QString& name) {
    return QStringLiteral(":/help/%1/%2").arg(language, name);
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The slugs of the article files of `language`, from the resource tree
// itself (not from the contents), sorted.
QStringList article_files(const QString& language) {
    QStringList slugs;
    const QString root = resource_path(language, QString());
    QDirIterator it(root, {"*.md"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString slug = it.next().mid(root.size()).chopped(3);
        if (slug != QLatin1String("README")) slugs.append(slug);
    }
    slugs.sort();
    return slugs;
}

// The help languages whose tree holds articles (a language whose contents
// page is still a placeholder has none yet).
std::vector<QString> languages_present() {
    std::vector<QString> present;
    for (const char* language : {"en", "ru", "es"}) {
        if (!article_files(QString::fromLatin1(language)).isEmpty()) present.emplace_back(QString::fromLatin1(language));
    }
    return present;
}

std::unique_ptr<QTextDocument> rendered(const QString& markdown) {
    auto document = std::make_unique<QTextDocument>();
    document->setMarkdown(markdown, kHelpMarkdown);
    return document;
}

struct Heading {
    int level = 0;
    QString text;
    bool operator==(const Heading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heading& heading) {
    return out << 'h' << heading.level << " \"" << heading.text.toStdString() << '"';
}

// The headings as the anchor markers count them: lines of one to six "#"
// and a space, outside fences of three backticks.
std::vector<Heading> line_rule_headings(const QString& markdown) {
    static const QRegularExpression heading(QStringLiteral("^(#{1,6}) (.*)$"));
    std::vector<Heading> headings;
    bool fenced = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        const QRegularExpressionMatch match = heading.match(line);
        if (match.hasMatch()) headings.push_back({int(match.capturedLength(1)), match.captured(2).trimmed()});
    }
    return headings;
}

std::vector<Heading> document_headings(const QTextDocument& document) {
    std::vector<Heading> headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) headings.push_back({block.blockFormat().headingLevel(), block.text()});
    }
    return headings;
}

// Every link target the reader made clickable, autolinks included.
QStringList document_links(const QTextDocument& document) {
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty() && !links.contains(format.anchorHref()))
                links.append(format.anchorHref());
        }
    }
    return links;
}

// The source with fenced blocks and code spans blanked out: what is left is
// read as Markdown text.
QString outside_code(const QString& markdown) {
    static const QRegularExpression code_span(QStringLiteral("(`+).*?\\1"));
    QStringList kept;
    bool fenced = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (!fenced) kept.append(QString(line).replace(code_span, QString()));
    }
    return kept.join(QLatin1Char('\n'));
}

class HelpContent : public ::testing::TestWithParam<QString> {
protected:
    QString language() const { return GetParam(); }
};

TEST_P(HelpContent, EveryArticleOpensWithItsHeaderTitleAndLead) {
    const QStringList slugs = article_files(language());
    const QSet<QString> files(slugs.cbegin(), slugs.cend());
    const QSet<QString> types = {"concept", "task", "reference"};
    for (const QString& slug : slugs) {
        SCOPED_TRACE(slug.toStdString());
        const QByteArray bytes = read_bytes(resource_path(language(), slug + ".md"));
        ASSERT_TRUE(bytes.startsWith("---\n")) << "the header starts at byte 0";
        EXPECT_FALSE(bytes.contains('\r')) << "line ends are LF";
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        EXPECT_FALSE(utf8.hasError()) << "UTF-8";
        EXPECT_TRUE(bytes.endsWith('\n'));

        const std::optional<help::Article> article = help::load_article(language(), slug);
        ASSERT_TRUE(article);
        const help::ArticleMeta& meta = article->meta;
        EXPECT_EQ(meta.slug, slug);
        EXPECT_FALSE(meta.title.isEmpty());
        EXPECT_FALSE(meta.title.startsWith(QLatin1Char('"'))) << "values are not quoted";
        EXPECT_TRUE(types.contains(meta.type)) << meta.type.toStdString();
        EXPECT_EQ(meta.status, QStringLiteral("shipped"));
        EXPECT_TRUE(meta.updated.isValid());
        EXPECT_FALSE(meta.applies_to.isEmpty());
        EXPECT_FALSE(meta.modes.isEmpty());
        for (const QString& mode : meta.modes)
            EXPECT_TRUE(QStringList({"Normal", "LargeText", "HugeSlice"}).contains(mode)) << mode.toStdString();
        for (const QString& related : meta.related) {
            EXPECT_TRUE(files.contains(related)) << "related " << related.toStdString();
            EXPECT_NE(related, slug);
        }

        // The page's header is drawn only above a level-1 title, and the
        // paragraph right after it is styled as the lead.
        const auto document = rendered(article->markdown);
        const QTextBlock title = document->begin();
        ASSERT_EQ(title.blockFormat().headingLevel(), 1);
        EXPECT_EQ(title.text(), meta.title) << "the title the page shows is the one search shows";
        const QTextBlock lead = title.next();
        ASSERT_TRUE(lead.isValid());
        EXPECT_EQ(lead.blockFormat().headingLevel(), 0);
        EXPECT_EQ(lead.textList(), nullptr);
        EXPECT_FALSE(lead.blockFormat().hasProperty(QTextFormat::BlockCodeFence));
        EXPECT_EQ(qobject_cast<QTextTable*>(QTextCursor(lead).currentFrame()), nullptr);
        EXPECT_GT(lead.text().size(), 40) << "a sentence, not a stub";
    }
}

// The anchors are counted by the line rule; the page scrolls to the heading
// block of that number. Both counts must agree, or an anchor lands on the
// wrong heading (a setext heading or a "#" line inside a "~~~" fence would
// shift them apart).
TEST_P(HelpContent, HeadingsAreTheOnesTheReaderMakes) {
    for (const QString& slug : article_files(language())) {
        SCOPED_TRACE(slug.toStdString());
        const std::optional<help::Article> article = help::load_article(language(), slug);
        ASSERT_TRUE(article);
        const std::vector<Heading> by_rule = line_rule_headings(article->markdown);
        EXPECT_EQ(by_rule, document_headings(*rendered(article->markdown)));
        for (auto it = article->anchors.cbegin(); it != article->anchors.cend(); ++it) {
            EXPECT_GE(it.value(), 0);
            EXPECT_LT(it.value(), int(by_rule.size())) << it.key().toStdString();
            static const QRegularExpression id_rule(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
            EXPECT_TRUE(id_rule.match(it.key()).hasMatch() && it.key().size() <= 64) << it.key().toStdString();
        }
    }
}

TEST_P(HelpContent, TheLinkConstantsLeadToArticlesAndHeadings) {
    const std::pair<const char*, const help::HelpTarget*> constants[] = {
        {"kBigFileLink", &help::kBigFileLink},       {"kExternalChangeLink", &help::kExternalChangeLink},
        {"kRecoveryLink", &help::kRecoveryLink},     {"kFindLink", &help::kFindLink},
        {"kFindInFilesLink", &help::kFindInFilesLink}, {"kCommandsLink", &help::kCommandsLink},
        {"kProjectsLink", &help::kProjectsLink},     {"kGitLink", &help::kGitLink},
        {"kPluginsLink", &help::kPluginsLink},       {"kSettingsLink", &help::kSettingsLink},
        {"kLargeFilesLink", &help::kLargeFilesLink}, {"kMarkdownLink", &help::kMarkdownLink},
        {"kBooksLink", &help::kBooksLink},           {"kPdfLink", &help::kPdfLink},
        {"kCsvLink", &help::kCsvLink},               {"kImagesLink", &help::kImagesLink},
        {"kShortcutsLink", &help::kShortcutsLink},   {"kTroubleshootingLink", &help::kTroubleshootingLink},
    };
    for (const auto& [name, target] : constants) {
        SCOPED_TRACE(name);
        const std::optional<help::Article> article = help::load_article(language(), target->slug);
        ASSERT_TRUE(article) << target->slug.toStdString();
        if (!target->anchor.isEmpty()) {
            EXPECT_TRUE(article->anchors.contains(target->anchor)) << target->anchor.toStdString();
        }
    }
}

TEST_P(HelpContent, TheContentsListEverySectionAndEveryArticleOnce) {
    const QString readme = QString::fromUtf8(read_bytes(resource_path(language(), "README.md")));
    EXPECT_FALSE(readme.contains(QLatin1Char('\r')));
    static const QRegularExpression section_line(QStringLiteral("^### ([0-9]{2})\\. (.+)$"),
                                                 QRegularExpression::MultilineOption);
    QStringList digits;
    for (auto it = section_line.globalMatch(readme); it.hasNext();) digits.append(it.next().captured(1));
    QStringList expected_digits;
    for (const QString& section : kSections) expected_digits.append(section.left(2));
    EXPECT_EQ(digits, expected_digits);

    const QList<help::TocSection> toc = help::load_toc(language());
    ASSERT_EQ(toc.size(), kSections.size());
    QStringList listed;
    for (int i = 0; i < toc.size(); ++i) {
        EXPECT_FALSE(toc[i].title.isEmpty());
        for (const help::TocItem& item : toc[i].items) {
            EXPECT_TRUE(item.slug.startsWith(kSections[i] + QLatin1Char('/'))) << item.slug.toStdString();
            EXPECT_FALSE(item.title.isEmpty());
            listed.append(item.slug);
        }
    }
    EXPECT_EQ(listed.size(), 36);
    QStringList sorted = listed;
    sorted.sort();
    EXPECT_EQ(sorted, article_files(language())) << "each file listed once, and nothing else";
}

// Links are taken from the rendered page, so autolinks count and link-like
// text inside code does not.
TEST_P(HelpContent, EveryLinkLeadsToAPageAndHeadingThatExist) {
    QStringList pages = article_files(language());
    pages.prepend(QString());  // the contents page
    for (const QString& page : pages) {
        SCOPED_TRACE(page.isEmpty() ? std::string("README") : page.toStdString());
        const QString markdown =
            page.isEmpty() ? help::load_home(language()) : help::load_article(language(), page).value_or(help::Article{}).markdown;
        ASSERT_FALSE(markdown.isEmpty());
        for (const QString& href : document_links(*rendered(markdown))) {
            SCOPED_TRACE(href.toStdString());
            const help::ResolvedLink link = help::resolve_link(page, href);
            if (std::holds_alternative<help::ExternalUrl>(link)) continue;
            if (!std::holds_alternative<help::HelpTarget>(link)) {
                ADD_FAILURE() << "leads nowhere";
                continue;
            }
            const help::HelpTarget& target = std::get<help::HelpTarget>(link);
            if (target.slug.isEmpty()) {
                EXPECT_FALSE(help::load_home(language()).isEmpty());
                EXPECT_TRUE(target.anchor.isEmpty()) << "the contents page has no anchors";
                continue;
            }
            const std::optional<help::Article> article = help::load_article(language(), target.slug);
            if (!article) {
                ADD_FAILURE() << "no article " << target.slug.toStdString();
                continue;
            }
            if (!target.anchor.isEmpty()) {
                EXPECT_TRUE(article->anchors.contains(target.anchor));
            }
        }
    }
}

// The page shows raw HTML as text, so a tag outside code would be printed
// as it stands.
TEST_P(HelpContent, NoRawHtmlOutsideCode) {
    static const QRegularExpression tag(QStringLiteral("<(?!https?://)[A-Za-z/!?]"));
    QStringList pages = article_files(language());
    pages.prepend(QStringLiteral("README"));
    for (const QString& page : pages) {
        const QString text = QString::fromUtf8(read_bytes(resource_path(language(), page + ".md")));
        const QRegularExpressionMatch match = tag.match(outside_code(text));
        EXPECT_FALSE(match.hasMatch()) << page.toStdString() << ": " << match.captured().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpContent, ::testing::ValuesIn(languages_present()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

// Search over the English articles: which article a reader gets first.
TEST(HelpContentSearch, FirstHitsOfTypicalQueries) {
    struct Row {
        const char* query;
        const char* first;  // empty: no hit at all
    };
    const Row rows[] = {
        {"clangd", "50-language/lsp"},
        {"encoding", "30-files/encoding-eol"},
        {"ENCODINGS", "30-files/encoding-eol"},
        {"Shortcuts", "99-reference/shortcuts"},
        {"glossary", "99-reference/glossary"},
        {"zoom", "80-personalize/zoom"},
        {"mmap", "40-large-files/large-files"},
        {"compile_commands.json", "50-language/lsp"},
        {"Open beside", "30-files/unsaved-changes-external-changes"},
        {"xyzzy-not-in-help", ""},
        {"z", ""},
    };
    for (const Row& row : rows) {
        const QList<help::HelpHit> hits = help::search(QStringLiteral("en"), QString::fromUtf8(row.query));
        if (*row.first == '\0') {
            EXPECT_TRUE(hits.isEmpty()) << row.query;
            continue;
        }
        ASSERT_FALSE(hits.isEmpty()) << row.query;
        EXPECT_EQ(hits.front().slug, QString::fromUtf8(row.first)) << row.query;
    }
}

// A word of one article's title ranks that article first even where other
// articles use the word more often.
TEST(HelpContentSearch, ATitleMatchComesBeforeMoreMatchesInTheText) {
    const QList<help::HelpHit> hits = help::search(QStringLiteral("en"), QStringLiteral("saving"));
    ASSERT_GE(hits.size(), 2);
    EXPECT_EQ(hits.front().slug, QStringLiteral("30-files/saving"));
    EXPECT_EQ(hits.front().title, QStringLiteral("Saving"));
    EXPECT_EQ(hits.front().section, QStringLiteral("4. Files"));
    const help::HelpHit* busier = nullptr;
    for (const help::HelpHit& hit : hits) {
        if (!hit.title.contains(QLatin1String("Saving"), Qt::CaseInsensitive) && hit.count > hits.front().count) busier = &hit;
    }
    EXPECT_NE(busier, nullptr) << "no article mentions the word more often than its title article";
}

}  // namespace
