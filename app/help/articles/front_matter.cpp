#include "app/help/articles/front_matter.h"

#include <QStringView>

namespace zun_app::help {

namespace {

constexpr QStringView kOpening = u"---\n";
constexpr QStringView kClosing = u"\n---\n";

// The index of the closing delimiter's line feed, or -1. Searching from the
// opening line's own line feed lets a closing line follow it directly.
qsizetype closing_at(const QString& text) {
    if (!text.startsWith(kOpening)) return -1;
    return text.indexOf(kClosing, kOpening.size() - 1);
}

// A bracketed list "[a, b]": the outer two characters are taken for brackets
// without a look, the rest splits at commas into trimmed, non-empty items.
QStringList parse_list(QStringView value) {
    QStringList items;
    if (value.size() < 2) return items;
    for (QStringView item : value.sliced(1, value.size() - 2).split(u',')) {
        item = item.trimmed();
        if (!item.isEmpty()) items.append(item.toString());
    }
    return items;
}

void store(ArticleMeta& meta, QStringView key, QStringView value) {
    if (key == u"slug") meta.slug = value.toString();
    else if (key == u"title") meta.title = value.toString();
    else if (key == u"type") meta.type = value.toString();
    else if (key == u"status") meta.status = value.toString();
    else if (key == u"applies_to") meta.applies_to = parse_list(value);
    else if (key == u"modes") meta.modes = parse_list(value);
    else if (key == u"related") meta.related = parse_list(value);
    else if (key == u"updated") meta.updated = QDate::fromString(value.toString(), Qt::ISODate);
}

}  // namespace

ArticleMeta parse_front_matter(const QString& text) {
    ArticleMeta meta;
    const qsizetype closing = closing_at(text);
    if (closing < kOpening.size()) return meta;  // none, or an empty header
    const QStringView block = QStringView(text).sliced(kOpening.size(), closing - kOpening.size());
    for (QStringView line : block.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        store(meta, line.first(colon).trimmed(), line.sliced(colon + 1).trimmed());
    }
    return meta;
}

qsizetype front_matter_end(const QString& text) {
    const qsizetype closing = closing_at(text);
    return closing < 0 ? 0 : closing + kClosing.size();
}

}  // namespace zun_app::help
