// File sets: named lists of file-name patterns ("*.cpp", "CMakeLists.txt")
// that stand for a kind of file in a search filter or a project's rules.
// The fourteen built-in sets, merged with the user's own sets and overrides
// from "file-sets.json", and set ids turned into patterns. Set names and ids
// compare ignoring case; patterns compare exactly.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "app/search_panel/rules/user_set.h"

namespace zun_app::file_sets {

struct BuiltIn {
    QString id;                   // stable, lower case, stored in filters and files
    const char* label = nullptr;  // untranslated; shown through display_name
    int group = 0;                // 0 language set, 1 purpose set
    QStringList patterns;
};

// The built-in sets in menu order, "source" holding the patterns of the
// nine language sets (each as the user overrides it), repeats removed.
QList<BuiltIn> built_ins();
// For each built-in set that "file-sets.json" overrides: its id and the
// patterns of the last stored set of that name.
QList<UserSet> overrides();
// The user's own stored sets, no built-in ids: of names that differ only in
// case, the last one's name and patterns at the first one's place.
QList<UserSet> user_sets();
bool is_builtin_id(QStringView name);
// The place of the built-in set named `name` in the built-in order, -1.
int builtin_index(QStringView name);
// The ids of the built-in sets, in their order.
const QStringList& builtin_ids();
QString display_name(const BuiltIn& set);

// Makes `patterns` the patterns of the built-in "documents" set; until the
// first call it has none.
void set_document_patterns(const QStringList& patterns);
QStringList document_patterns();

// The patterns of the set `id`: the last of `given` (a project's own sets)
// with that name, else the last stored set with that name (so overrides
// apply), else the built-in set; none for an unknown id.
std::optional<QStringList> resolve(const QString& id, const QList<UserSet>& given = {});
// The patterns of `ids` in order, then `patterns`, exact repeats removed.
QStringList expand(const QStringList& ids, const QStringList& patterns, const QList<UserSet>& given = {});
// The ids, in order and with repeats, that resolve does not know.
QStringList unknown(const QStringList& ids, const QList<UserSet>& given = {});

}  // namespace zun_app::file_sets
