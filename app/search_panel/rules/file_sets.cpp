#include "app/search_panel/rules/file_sets.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <mutex>

#include "app/search_panel/rules/search_rule_files.h"

namespace zun_app::file_sets {

namespace {

struct Row {
    const char* id;
    const char* label;
    const char* patterns;
};

constexpr Row kLanguageSets[] = {
    {"cpp", QT_TRANSLATE_NOOP("FileSets", "C++"),
     "*.h *.hh *.hpp *.hxx *.inl *.ipp *.tpp *.c *.cc *.cpp *.cxx *.ixx *.cppm *.mpp"},
    {"csharp", QT_TRANSLATE_NOOP("FileSets", "C#"), "*.cs *.csx *.csproj *.sln *.props *.targets"},
    {"python", QT_TRANSLATE_NOOP("FileSets", "Python"), "*.py *.pyi *.pyw"},
    {"js", QT_TRANSLATE_NOOP("FileSets", "JavaScript and TypeScript"), "*.js *.mjs *.cjs *.jsx *.ts *.mts *.cts *.tsx"},
    {"java", QT_TRANSLATE_NOOP("FileSets", "Java and Kotlin"), "*.java *.kt *.kts *.gradle"},
    {"go", QT_TRANSLATE_NOOP("FileSets", "Go"), "*.go go.mod go.sum"},
    {"rust", QT_TRANSLATE_NOOP("FileSets", "Rust"), "*.rs Cargo.toml"},
    {"shaders", QT_TRANSLATE_NOOP("FileSets", "Shaders"), "*.hlsl *.hlsli *.glsl *.vert *.frag *.comp *.usf *.ush"},
    {"unreal", QT_TRANSLATE_NOOP("FileSets", "Unreal Engine"), "*.uproject *.uplugin *.Build.cs *.Target.cs *.ini"},
};
constexpr int kLanguageCount = int(std::size(kLanguageSets));

constexpr const char* kSourceLabel = QT_TRANSLATE_NOOP("FileSets", "Source code");
constexpr const char* kTextLabel = QT_TRANSLATE_NOOP("FileSets", "Text");
constexpr const char* kDocumentsLabel = QT_TRANSLATE_NOOP("FileSets", "Documents");
constexpr const char* kConfigLabel = QT_TRANSLATE_NOOP("FileSets", "Configuration");
constexpr const char* kBuildLabel = QT_TRANSLATE_NOOP("FileSets", "Build");

QStringList split_patterns(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::mutex& document_lock() {
    static std::mutex lock;
    return lock;
}

QStringList& document_store() {
    static QStringList patterns;
    return patterns;
}

bool same_name(QStringView a, QStringView b) { return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0; }

// The last set of `sets` named `name`, or null.
const UserSet* last_named(const QList<UserSet>& sets, QStringView name) {
    for (auto it = sets.crbegin(); it != sets.crend(); ++it) {
        if (same_name(it->name, name)) return &*it;
    }
    return nullptr;
}

// The fourteen built-in sets, "source" still empty.
QList<BuiltIn> shipped() {
    QList<BuiltIn> sets;
    sets.reserve(kLanguageCount + 5);
    for (const Row& row : kLanguageSets)
        sets.append({QString::fromLatin1(row.id), row.label, 0, split_patterns(row.patterns)});
    sets.append({QStringLiteral("source"), kSourceLabel, 1, {}});
    sets.append(
        {QStringLiteral("text"), kTextLabel, 1, split_patterns("*.txt *.md *.markdown *.rst *.log *.csv *.tsv")});
    sets.append({QStringLiteral("documents"), kDocumentsLabel, 1, document_patterns()});
    sets.append({QStringLiteral("config"), kConfigLabel, 1,
                 split_patterns("*.json *.jsonc *.yaml *.yml *.toml *.ini *.xml *.cfg *.conf")});
    sets.append(
        {QStringLiteral("build"), kBuildLabel, 1,
         split_patterns("CMakeLists.txt *.cmake CMakePresets.json Makefile *.mk *.ninja meson.build *.vcxproj")});
    return sets;
}

QStringList without_repeats(const QStringList& patterns) {
    QStringList unique;
    unique.reserve(patterns.size());
    QSet<QString> seen;
    seen.reserve(patterns.size());
    for (const QString& pattern : patterns) {
        if (seen.contains(pattern)) continue;
        seen.insert(pattern);
        unique.append(pattern);
    }
    return unique;
}

}  // namespace

const QStringList& builtin_ids() {
    static const QStringList ids = [] {
        QStringList list;
        for (const BuiltIn& set : shipped()) list.append(set.id);
        return list;
    }();
    return ids;
}

int builtin_index(QStringView name) {
    const QStringList& ids = builtin_ids();
    for (int i = 0; i < ids.size(); ++i) {
        if (same_name(ids[i], name)) return i;
    }
    return -1;
}

bool is_builtin_id(QStringView name) { return builtin_index(name) >= 0; }

QList<BuiltIn> built_ins() {
    QList<BuiltIn> sets = shipped();
    const QList<UserSet> stored = SearchRuleFiles::instance().stored_sets();
    QStringList source;
    for (int i = 0; i < kLanguageCount; ++i) {
        const UserSet* override_set = last_named(stored, sets[i].id);
        source += override_set != nullptr ? override_set->patterns : sets[i].patterns;
    }
    sets[kLanguageCount].patterns = without_repeats(source);
    return sets;
}

QList<UserSet> overrides() {
    const QList<UserSet> stored = SearchRuleFiles::instance().stored_sets();
    QList<UserSet> found;
    for (const QString& id : builtin_ids()) {
        if (const UserSet* set = last_named(stored, id)) found.append({id, set->patterns});
    }
    return found;
}

QList<UserSet> user_sets() {
    const QList<UserSet> stored = SearchRuleFiles::instance().stored_sets();
    QList<UserSet> merged;
    QHash<QString, qsizetype> place;  // case-folded name -> index in merged
    for (const UserSet& set : stored) {
        const QString key = set.name.toCaseFolded();
        if (const auto it = place.constFind(key); it != place.cend()) {
            merged[*it] = set;
        } else {
            place.insert(key, merged.size());
            merged.append(set);
        }
    }
    merged.removeIf([](const UserSet& set) { return is_builtin_id(set.name); });
    return merged;
}

QString display_name(const BuiltIn& set) { return QCoreApplication::translate("FileSets", set.label); }

void set_document_patterns(const QStringList& patterns) {
    std::lock_guard guard(document_lock());
    document_store() = patterns;
}

QStringList document_patterns() {
    std::lock_guard guard(document_lock());
    return document_store();
}

std::optional<QStringList> resolve(const QString& id, const QList<UserSet>& given) {
    if (const UserSet* set = last_named(given, id)) return set->patterns;
    const QList<UserSet> stored = SearchRuleFiles::instance().stored_sets();
    if (const UserSet* set = last_named(stored, id)) return set->patterns;
    if (builtin_index(id) < 0) return std::nullopt;
    for (const BuiltIn& set : built_ins()) {
        if (same_name(set.id, id)) return set.patterns;
    }
    return std::nullopt;
}

QStringList expand(const QStringList& ids, const QStringList& patterns, const QList<UserSet>& given) {
    QStringList all;
    for (const QString& id : ids) {
        if (std::optional<QStringList> found = resolve(id, given)) all += *found;
    }
    all += patterns;
    return without_repeats(all);
}

QStringList unknown(const QStringList& ids, const QList<UserSet>& given) {
    QStringList missing;
    for (const QString& id : ids) {
        if (!resolve(id, given)) missing.append(id);
    }
    return missing;
}

}  // namespace zun_app::file_sets
