#include "app/settings_themes/themes/theme_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>

namespace zun_app {

namespace {

std::nullopt_t fail(QString* error, const QString& message) {
    if (error) *error = message;
    return std::nullopt;
}

bool translations_fit(const LocalizedText& text, int limit) {
    return std::all_of(text.by_language.cbegin(), text.by_language.cend(),
                       [limit](const QString& t) { return t.size() <= limit; });
}

// The value at `path` ("a.b.c", empty parts name the empty key) inside
// `root`, or undefined.
QJsonValue look_up(const QJsonObject& root, const QString& path) {
    QJsonValue current(root);
    for (const QString& part : path.split(u'.')) {
        if (!current.isObject()) return QJsonValue(QJsonValue::Undefined);
        current = current.toObject().value(part);
        if (current.isUndefined()) return current;
    }
    return current;
}

bool resolve_one(const QJsonObject& root, QJsonValue* value, QString* error) {
    QString path = alias_target(*value);
    int lookups = 0;
    while (!path.isEmpty()) {
        const QJsonValue found = look_up(root, path);
        if (lookups == kAliasLookupMax || !found.isString()) {
            if (error) *error = QStringLiteral("alias {%1} does not lead to a colour").arg(path);
            return false;
        }
        *value = found;
        ++lookups;
        path = alias_target(found);
    }
    return true;
}

}  // namespace

QString alias_target(const QJsonValue& value) {
    if (!value.isString()) return {};
    const QString text = value.toString();
    if (text.size() < 3 || !text.startsWith(u'{') || !text.endsWith(u'}')) return {};
    return text.mid(1, text.size() - 2);
}

LocalizedText localized(const QJsonObject& object, const QString& key) {
    LocalizedText result;
    result.text = object.value(key).toString();
    const QJsonObject i18n = object.value(QLatin1String("i18n")).toObject();
    for (auto it = i18n.begin(); it != i18n.end(); ++it) {
        const QString translated = it.value().toObject().value(key).toString();
        if (!translated.isEmpty()) result.by_language.insert(it.key(), translated);
    }
    return result;
}

bool resolve_aliases(const QJsonObject& root, QJsonValue* value, QString* error) {
    if (value->isObject()) {
        QJsonObject object = value->toObject();
        for (const QString& key : object.keys()) {
            QJsonValue member = object.value(key);
            if (!resolve_aliases(root, &member, error)) return false;
            object.insert(key, member);
        }
        *value = object;
        return true;
    }
    if (value->isArray()) {
        QJsonArray array = value->toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            QJsonValue element = array.at(i);
            if (!resolve_aliases(root, &element, error)) return false;
            array.replace(i, element);
        }
        *value = array;
        return true;
    }
    return resolve_one(root, value, error);
}

std::optional<ThemeDocument> parse_theme_document(const QByteArray& bytes, QString* error) {
    QJsonParseError parse_error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parse_error);
    if (!json.isObject())
        return fail(error, QStringLiteral("theme document is not a JSON object (%1)").arg(parse_error.errorString()));
    const QJsonObject root = json.object();

    ThemeDocument document;
    document.id = root.value(QLatin1String("id")).toString();
    document.name = localized(root, QStringLiteral("name"));
    document.description = localized(root, QStringLiteral("description"));
    const QString base = root.value(QLatin1String("base")).toString();

    const bool head_ok = !document.id.isEmpty() && !document.name.text.isEmpty() &&
                         document.name.text.size() <= kThemeNameMax && translations_fit(document.name, kThemeNameMax) &&
                         document.description.text.size() <= kThemeDescriptionMax &&
                         translations_fit(document.description, kThemeDescriptionMax);
    if (!head_ok)
        return fail(error, QStringLiteral("a theme needs an id, a name of at most %1 characters and a description of "
                                          "at most %2")
                               .arg(kThemeNameMax)
                               .arg(kThemeDescriptionMax));

    if (base == QLatin1String("slate"))
        document.base = ThemeDirection::Slate;
    else if (base == QLatin1String("graphite"))
        document.base = ThemeDirection::Graphite;
    else
        return fail(error, QStringLiteral("theme base must be slate or graphite"));

    const QJsonArray schemes = root.value(QLatin1String("schemes")).toArray();
    if (schemes.isEmpty()) return fail(error, QStringLiteral("a theme needs at least one scheme"));

    for (const QJsonValue& element : schemes) {
        const QJsonObject object = element.toObject();
        ThemeScheme scheme;
        scheme.id = object.value(QLatin1String("id")).toString();
        scheme.name = localized(object, QStringLiteral("name"));
        const QJsonValue kind_value = object.value(QLatin1String("kind"));
        const QString kind = kind_value.isString() ? kind_value.toString() : scheme.id;

        const bool may_be_unnamed = scheme.id == QLatin1String("light") || scheme.id == QLatin1String("dark");
        const bool head_ok = !scheme.id.isEmpty() && scheme.name.text.size() <= kThemeNameMax &&
                             (may_be_unnamed || !scheme.name.text.isEmpty()) &&
                             translations_fit(scheme.name, kThemeNameMax);
        if (!head_ok)
            return fail(error, QStringLiteral("a scheme needs an id, and a name of at most %1 characters unless its "
                                              "id is light or dark")
                                   .arg(kThemeNameMax));

        if (kind == QLatin1String("light"))
            scheme.kind = ThemeMode::Light;
        else if (kind == QLatin1String("dark"))
            scheme.kind = ThemeMode::Dark;
        else
            return fail(error, QStringLiteral("scheme '%1' needs kind light or dark").arg(scheme.id));

        const bool taken = std::any_of(document.schemes.cbegin(), document.schemes.cend(),
                                       [&](const ThemeScheme& s) { return s.id == scheme.id; });
        if (taken) return fail(error, QStringLiteral("scheme id '%1' is used twice").arg(scheme.id));

        QJsonValue resolved(object);
        QString message;
        if (!resolve_aliases(object, &resolved, &message) ||
            !parse_scheme_colors(resolved.toObject(), scheme.kind, &scheme.tokens, &message))
            return fail(error, QStringLiteral("scheme '%1': %2").arg(scheme.id, message));

        document.schemes.push_back(std::move(scheme));
    }
    return document;
}

}  // namespace zun_app
