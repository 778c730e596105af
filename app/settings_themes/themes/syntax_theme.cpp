#include "app/settings_themes/themes/syntax_theme.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace zun_app {

namespace {

std::optional<std::uint32_t> class_of(const QString& name) {
    for (const SyntaxTheme::ClassName& entry : SyntaxTheme::kNames)
        if (name == QLatin1String(entry.name)) return entry.id;
    return std::nullopt;
}

void take_flag(const QJsonObject& object, const char* key, bool* flag) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool()) *flag = value.toBool();
}

}  // namespace

SyntaxTheme::Theme SyntaxTheme::Theme::builtin_dark() {
    struct Row {
        std::uint32_t id;
        const char* color;  // null: none
        bool bold, italic, underline;
    };
    static constexpr Row kRows[] = {
        {0, nullptr, false, false, false},   {1, "#6a9955", false, true, false},
        {2, "#569cd6", true, false, false},  {3, "#4ec9b0", false, false, false},
        {4, "#ce9178", false, false, false}, {5, "#b5cea8", false, false, false},
        {6, "#d4d4d4", false, false, false}, {7, "#dcdcaa", false, false, false},
        {8, "#9cdcfe", false, false, false}, {9, "#b4b4b4", false, false, false},
        {10, "#569cd6", true, false, false}, {11, "#569cd6", false, false, true},
        {12, nullptr, false, true, false},   {13, nullptr, true, false, false},
        {14, "#ce9178", false, false, false}, {15, "#dcdcaa", true, false, false},
    };
    Theme theme;
    for (const Row& row : kRows) {
        Entry entry;
        if (row.color) entry.color = QColor::fromString(QLatin1String(row.color));
        entry.bold = row.bold;
        entry.italic = row.italic;
        entry.underline = row.underline;
        theme.entries.emplace(row.id, entry);
    }
    return theme;
}

std::optional<SyntaxTheme::Theme> SyntaxTheme::Theme::from_json(const QByteArray& json, QString* error) {
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        if (error) *error = parse_error.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error) *error = QStringLiteral("theme root is not a JSON object");
        return std::nullopt;
    }
    Theme theme = builtin_dark();
    QString first_bad_color;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::optional<std::uint32_t> id = class_of(it.key());
        if (!id) continue;
        const QJsonObject style = it.value().toObject();
        Entry& entry = theme.entries[*id];
        if (style.contains(QLatin1String("color"))) {
            const QString text = style.value(QLatin1String("color")).toString();
            const QColor color = QColor::fromString(text);
            // An unreadable colour would paint black; the class falls back
            // to the palette's text colour instead.
            if (color.isValid()) {
                entry.color = color;
            } else {
                entry.color.reset();
                if (first_bad_color.isEmpty())
                    first_bad_color = QStringLiteral("syntax class '%1' has no valid color ('%2')").arg(it.key(), text);
            }
        }
        take_flag(style, "bold", &entry.bold);
        take_flag(style, "italic", &entry.italic);
        take_flag(style, "underline", &entry.underline);
    }
    if (error && !first_bad_color.isEmpty()) *error = first_bad_color;
    return theme;
}

SyntaxStyle SyntaxTheme::Theme::style_for(std::uint32_t syntax_class, const QPalette& palette) const {
    SyntaxStyle style;
    style.color = palette.color(QPalette::Text);
    const auto it = entries.find(syntax_class);
    if (it == entries.end()) return style;
    const Entry& entry = it->second;
    if (entry.color && entry.color->isValid()) style.color = *entry.color;
    style.bold = entry.bold;
    style.italic = entry.italic;
    style.underline = entry.underline;
    return style;
}

SyntaxTheme::Theme& SyntaxTheme::active_slot() {
    static Theme theme = Theme::builtin_dark();
    return theme;
}

void SyntaxTheme::set_active(Theme theme) { active_slot() = std::move(theme); }

const SyntaxTheme::Theme& SyntaxTheme::active() { return active_slot(); }

bool SyntaxTheme::load_active(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    std::optional<Theme> theme = Theme::from_json(file.readAll(), error);
    if (!theme) return false;
    set_active(std::move(*theme));
    return true;
}

bool SyntaxTheme::is_complete_theme_json(const QByteArray& json) {
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    if (parse_error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject root = document.object();
    for (const ClassName& entry : kNames) {
        const QJsonValue style = root.value(QLatin1String(entry.name));
        if (!style.isObject()) return false;
        const QJsonValue color = style.toObject().value(QLatin1String("color"));
        if (!color.isString() || !QColor::fromString(color.toString()).isValid()) return false;
    }
    return true;
}

SyntaxStyle SyntaxTheme::style_for(std::uint32_t syntax_class, const QPalette& palette) {
    return active().style_for(syntax_class, palette);
}

}  // namespace zun_app
