#include "app/search_panel/rules/rule_file_text.h"

#include <algorithm>
#include <vector>

#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/json_string_literal.h"

namespace zun_app::rule_files {

namespace {

struct Entry {
    int builtin = -1;  // place in the built-in order, -1 for a user set
    QString name;
    // The name case-folded: ordering these exactly is ordering the names
    // ignoring case, without folding in every comparison.
    QString order;
    const QStringList* patterns = nullptr;
};

bool comes_before(const Entry& a, const Entry& b) {
    if ((a.builtin >= 0) != (b.builtin >= 0)) return a.builtin >= 0;
    if (a.builtin >= 0) return a.builtin < b.builtin;
    return a.order < b.order;
}

}  // namespace

QByteArray exclude_text(const QStringList& lines) {
    if (lines.isEmpty()) return {};
    QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
    text.append('\n');
    return text;
}

QStringList exclude_lines(const QByteArray& data) {
    QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    return lines;
}

QByteArray file_set_text(const QList<file_sets::UserSet>& sets) {
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(sets.size()));
    for (const file_sets::UserSet& set : sets) {
        Entry entry;
        entry.name = set.name.trimmed();
        if (entry.name.isEmpty()) continue;
        entry.builtin = file_sets::builtin_index(entry.name);
        if (entry.builtin >= 0) {
            entry.name = file_sets::builtin_ids().at(entry.builtin);
        } else {
            entry.order = entry.name.toCaseFolded();
        }
        entry.patterns = &set.patterns;
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) return QByteArrayLiteral("{}\n");
    std::stable_sort(entries.begin(), entries.end(), comes_before);

    QByteArray text;
    text.reserve(64 * static_cast<qsizetype>(entries.size()));
    text.append("{\n");
    for (size_t i = 0; i < entries.size(); ++i) {
        text.append("  ");
        append_json_string(text, entries[i].name);
        text.append(": [");
        bool first = true;
        for (const QString& pattern : *entries[i].patterns) {
            const QStringView trimmed = QStringView(pattern).trimmed();
            if (trimmed.isEmpty()) continue;
            if (!first) text.append(',');
            append_json_string(text, trimmed);
            first = false;
        }
        text.append(i + 1 < entries.size() ? "],\n" : "]\n");
    }
    text.append("}\n");
    return text;
}

}  // namespace zun_app::rule_files
