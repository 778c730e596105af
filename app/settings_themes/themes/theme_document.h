// A theme contributed by a theme plug-in: its JSON document (name,
// translations, built-in base for the metrics, one or more colour schemes
// whose strings may be aliases of other values) and the records it becomes.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

#include "app/settings_themes/themes/theme_mode.h"
#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

// A default text and its non-empty translations by language code as
// written in the document ("ru").
struct LocalizedText {
    QString text;
    QHash<QString, QString> by_language;

    // The translation for exactly `language`, else the default text.
    QString in(const QString& language) const { return by_language.value(language, text); }
};

struct ThemeScheme {
    QString id;  // not empty, unique within its document
    ThemeMode kind = ThemeMode::Dark;
    LocalizedText name;  // empty only when the id is "light" or "dark"
    // Colours, defaults and syn; the metrics are replaced by the base
    // theme's when the scheme is shown.
    ThemeTokens tokens;
};

struct ThemeDocument {
    QString id;
    LocalizedText name;
    LocalizedText description;
    ThemeDirection base = ThemeDirection::Slate;
    std::vector<ThemeScheme> schemes;  // at least one, in document order
};

// Limits, in UTF-16 code units.
inline constexpr int kThemeNameMax = 32;
inline constexpr int kThemeDescriptionMax = 80;
// A value may pass through at most this many aliases.
inline constexpr int kAliasLookupMax = 8;

// The document, or empty with one message through `error` (when not null).
std::optional<ThemeDocument> parse_theme_document(const QByteArray& document, QString* error);

// The key's string and the same key's string inside each member object of
// the object's "i18n", stored by member name when not empty.
LocalizedText localized(const QJsonObject& object, const QString& key);

// Replaces, depth first, every alias inside *value by the string it leads
// to, looking paths up in `root` as written. False with a message on an
// alias that leads nowhere, to a non-string or through more than
// kAliasLookupMax lookups (which includes every cycle).
bool resolve_aliases(const QJsonObject& root, QJsonValue* value, QString* error);

// For a string "{path}" of at least three characters, the path; else empty.
QString alias_target(const QJsonValue& value);

}  // namespace zun_app
