// One help article as the help window, its page renderer and the help search
// use it: the header's metadata, the Markdown body and its anchored headings.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "app/help/articles/front_matter.h"

namespace zun_app::help {

struct Article {
    ArticleMeta meta;
    QString markdown;             // the body: no header, no leading blank lines, no anchor markers
    QHash<QString, int> anchors;  // anchor id -> number of its heading among the body's headings
};

// The article `slug` ("20-search/find-replace") of the help language
// `language`, read from ":/help/<language>/<slug>.md". Nothing for a language
// other than "en", "ru" or "es", a slug outside the slug rule, or a missing
// or empty resource; the help window decides what to show then. Reads the
// resource again on every call.
std::optional<Article> load_article(const QString& language, const QString& slug);

}  // namespace zun_app::help
