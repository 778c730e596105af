#include "app/help/help_links.h"

namespace zun_app::help {

namespace {

HelpTarget target(const char* slug, const char* anchor = "") {
    return HelpTarget{QString::fromLatin1(slug), QString::fromLatin1(anchor)};
}

}  // namespace

const HelpTarget kBigFileLink = target("40-large-files/large-files", "disabled-features");
const HelpTarget kExternalChangeLink = target("30-files/unsaved-changes-external-changes", "external-changes");
const HelpTarget kRecoveryLink = target("30-files/unsaved-changes-external-changes", "changed-meanwhile");
const HelpTarget kFindLink = target("20-search/find-replace");
const HelpTarget kFindInFilesLink = target("20-search/find-in-files");
const HelpTarget kCommandsLink = target("99-reference/commands");
const HelpTarget kProjectsLink = target("00-getting-started/projects");
const HelpTarget kGitLink = target("70-git/overview");
const HelpTarget kPluginsLink = target("90-plugins/plugins-panel");
const HelpTarget kSettingsLink = target("80-personalize/settings");
const HelpTarget kLargeFilesLink = target("40-large-files/large-files");
const HelpTarget kMarkdownLink = target("60-formats/markdown");
const HelpTarget kBooksLink = target("60-formats/books");
const HelpTarget kPdfLink = target("60-formats/pdf");
const HelpTarget kCsvLink = target("60-formats/csv");
const HelpTarget kImagesLink = target("60-formats/images");
const HelpTarget kShortcutsLink = target("99-reference/shortcuts");
const HelpTarget kTroubleshootingLink = target("99-reference/troubleshooting");

}  // namespace zun_app::help
