// The contents of the help: the file "README.md" of each language folder
// lists the sections ("### 20. Search") and under each its articles
// ("- [Find and replace](20-search/find-replace.md) · task") in reading
// order. From it come the numbered home page (1, 1.1, 1.2, 2, ...) and the
// records of the contents tree, whose order the help search follows too.
#pragma once

#include <QList>
#include <QString>

namespace zun_app::help {

struct TocItem {
    QString slug;    // the link target without ".md", as written
    QString title;   // the link text, as written
    QString number;  // "3.2"

    bool operator==(const TocItem&) const = default;
};

struct TocSection {
    QString number;  // "3"
    QString title;   // trimmed
    QList<TocItem> items;

    bool operator==(const TocSection&) const = default;
};

// `n` alone for an empty prefix, otherwise "<prefix>.<n>".
QString outline_number(const QString& prefix, int n);

// The contents page of `language` with outline numbers written into its
// section and item lines; empty for another language or a missing file.
QString load_home(const QString& language);

// The sections and items of the contents of `language`; empty for another
// language or a missing file.
QList<TocSection> load_toc(const QString& language);

// Numbers the contents text `readme`: section lines become "### <n>. title"
// (the two digits written in the file only mark them), item lines after the
// first section get "<n>.<m> " after their "- ". With `sections`, the records
// are appended to it. Returns the numbered text; other lines stay as they are.
QString number_map(const QString& readme, QList<TocSection>* sections);

}  // namespace zun_app::help
