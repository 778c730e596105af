// The find-in-files panel's file filter and the file sets its filter menu
// offers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zun_app {

// File sets and glob patterns a file must match (included) or must not
// match (excluded). Equal when all four lists are equal, order and case
// included.
struct SearchFilter {
    QStringList included_sets;
    QStringList included_patterns;
    QStringList excluded_sets;
    QStringList excluded_patterns;

    bool operator==(const SearchFilter&) const = default;
};

// One offered file set: `id` is its name as a filter stores it, `label`
// what the user sees.
struct FilterSetItem {
    QString id;
    QString label;
    QList<QString> patterns;

    bool operator==(const FilterSetItem&) const = default;
};

// The offered sets in the menu's four groups, in this order.
struct FilterSetGroups {
    QList<FilterSetItem> languages;
    QList<FilterSetItem> purpose;
    QList<FilterSetItem> yours;
    QList<FilterSetItem> project;

    bool operator==(const FilterSetGroups&) const = default;
};

}  // namespace zun_app
