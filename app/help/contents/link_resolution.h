// What a link clicked inside a help page leads to: another help page (or a
// heading of one), a web address to open outside the help, or nothing.
// Links are written as in the help files: relative to the current page's
// section folder ("find-in-files.md", "../30-files/saving.md#encoding",
// "../README.md", "#anchor"), or http and https addresses.
#pragma once

#include <QString>
#include <QUrl>

#include <variant>

#include "app/help/help_target.h"

namespace zun_app::help {

struct ExternalUrl {
    QUrl url;  // http or https

    bool operator==(const ExternalUrl&) const = default;
};

struct InvalidLink {
    QString href;  // the link exactly as given

    bool operator==(const InvalidLink&) const = default;
};

using ResolvedLink = std::variant<HelpTarget, ExternalUrl, InvalidLink>;

// Resolves `href` as clicked on the page of `current_slug` (empty on the
// contents page). Neither loads the article nor checks that the anchor
// exists: the help window does both when it navigates.
ResolvedLink resolve_link(const QString& current_slug, const QString& href);

}  // namespace zun_app::help
