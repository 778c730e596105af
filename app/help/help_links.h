// The fixed help targets the application links to: the Learn more links of
// banners, the contexts of panels and viewers, and two Help menu items.
#pragma once

#include "app/help/help_target.h"

namespace zun_app::help {

extern const HelpTarget kBigFileLink;
extern const HelpTarget kExternalChangeLink;
extern const HelpTarget kRecoveryLink;
extern const HelpTarget kFindLink;
extern const HelpTarget kFindInFilesLink;
extern const HelpTarget kCommandsLink;
extern const HelpTarget kProjectsLink;
extern const HelpTarget kGitLink;
extern const HelpTarget kPluginsLink;
extern const HelpTarget kSettingsLink;
extern const HelpTarget kLargeFilesLink;
extern const HelpTarget kMarkdownLink;
extern const HelpTarget kBooksLink;
extern const HelpTarget kPdfLink;
extern const HelpTarget kCsvLink;
extern const HelpTarget kImagesLink;
extern const HelpTarget kShortcutsLink;
extern const HelpTarget kTroubleshootingLink;

}  // namespace zun_app::help
