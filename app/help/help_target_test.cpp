#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/help/help_target.h"

namespace {

using zun_app::help::HelpTarget;
using zun_app::help::kContextProperty;
using zun_app::help::set_context;

// The eighteen links as the articles name them.
TEST(HelpLinks, NameTheirArticlesAndHeadings) {
    struct Row {
        const HelpTarget& link;
        const char* slug;
        const char* anchor;
    };
    using namespace zun_app::help;
    const Row rows[] = {
        {kBigFileLink, "40-large-files/large-files", "disabled-features"},
        {kExternalChangeLink, "30-files/unsaved-changes-external-changes", "external-changes"},
        {kRecoveryLink, "30-files/unsaved-changes-external-changes", "changed-meanwhile"},
        {kFindLink, "20-search/find-replace", ""},
        {kFindInFilesLink, "20-search/find-in-files", ""},
        {kCommandsLink, "99-reference/commands", ""},
        {kProjectsLink, "00-getting-started/projects", ""},
        {kGitLink, "70-git/overview", ""},
        {kPluginsLink, "90-plugins/plugins-panel", ""},
        {kSettingsLink, "80-personalize/settings", ""},
        {kLargeFilesLink, "40-large-files/large-files", ""},
        {kMarkdownLink, "60-formats/markdown", ""},
        {kBooksLink, "60-formats/books", ""},
        {kPdfLink, "60-formats/pdf", ""},
        {kCsvLink, "60-formats/csv", ""},
        {kImagesLink, "60-formats/images", ""},
        {kShortcutsLink, "99-reference/shortcuts", ""},
        {kTroubleshootingLink, "99-reference/troubleshooting", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.link.slug, QString::fromLatin1(row.slug));
        EXPECT_EQ(row.link.anchor, QString::fromLatin1(row.anchor)) << row.slug;
        EXPECT_FALSE(row.link.anchor.isNull()) << "an empty anchor is an empty string";
    }
    // Same article, different headings; same article with and without one.
    EXPECT_EQ(kExternalChangeLink.slug, kRecoveryLink.slug);
    EXPECT_NE(kExternalChangeLink, kRecoveryLink);
    EXPECT_EQ(kBigFileLink.slug, kLargeFilesLink.slug);
    EXPECT_NE(kBigFileLink, kLargeFilesLink);
}

TEST(HelpContext, StoresTwoStringsReplacesAndRemoves) {
    QWidget parent;
    QWidget* child = new QWidget(&parent);
    EXPECT_FALSE(child->property(kContextProperty).isValid()) << "untagged widgets carry nothing";

    set_context(child, HelpTarget{"20-search/find-replace", ""});
    EXPECT_EQ(child->property(kContextProperty).toStringList(), (QStringList{"20-search/find-replace", ""}));

    set_context(child, zun_app::help::kBigFileLink);
    EXPECT_EQ(child->property(kContextProperty).toStringList(),
              (QStringList{"40-large-files/large-files", "disabled-features"}));

    // An empty slug removes the tag, anchor or not, so a reader walking up
    // from the child reaches the parent's.
    set_context(&parent, zun_app::help::kFindLink);
    set_context(child, HelpTarget{"", "external-changes"});
    EXPECT_FALSE(child->property(kContextProperty).isValid());
    EXPECT_TRUE(child->dynamicPropertyNames().isEmpty());
    EXPECT_EQ(parent.property(kContextProperty).toStringList(), (QStringList{"20-search/find-replace", ""}));
    set_context(child, HelpTarget{});
    EXPECT_FALSE(child->property(kContextProperty).isValid());
}

TEST(HelpTarget, TravelsAsARegisteredMetaType) {
    zun_app::help::register_help_target_type();
    zun_app::help::register_help_target_type();
    const QMetaType type = QMetaType::fromName("zun_app::help::HelpTarget");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<HelpTarget>());

    const HelpTarget target{"30-files/unsaved-changes-external-changes", "changed-meanwhile"};
    const QVariant value = QVariant::fromValue(target);
    EXPECT_EQ(value.value<HelpTarget>(), target);
    EXPECT_EQ(HelpTarget{}.slug, QString());
    EXPECT_TRUE(HelpTarget{}.anchor.isEmpty());
}

}  // namespace
