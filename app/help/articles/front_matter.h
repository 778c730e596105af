// The metadata header an article opens with: a line of three hyphens at the
// very start, "key: value" lines, and a closing line of three hyphens.
//
//   ---
//   slug: 20-search/find-replace
//   title: Find and replace
//   applies_to: [text, markdown]
//   updated: 2026-07-31
//   ---
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace zun_app::help {

// The header's values as written; nothing is checked against the article.
struct ArticleMeta {
    QString slug;
    QString title;
    QString type;    // concept, task, reference
    QString status;  // shipped
    QStringList applies_to;
    QStringList modes;
    QStringList related;
    QDate updated;  // null when absent or not a date

    bool operator==(const ArticleMeta&) const = default;
};

// The header of `text`; the default record when there is none (the text does
// not start with "---\n", or no line of three hyphens closes it). Never fails:
// lines without a colon, unknown keys and unreadable dates are passed over.
ArticleMeta parse_front_matter(const QString& text);

// Where the article body starts: right after the closing line of the header,
// or 0 when `text` has no header.
qsizetype front_matter_end(const QString& text);

}  // namespace zun_app::help
