#include "app/help/settings_screen/settings_rows_support.h"

#include <QFontDatabase>

#include <algorithm>

#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/settings/ui_language.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app::settings_rows {

const QStringList kSwatchesDark = {"#4c8dff", "#22d3c0", "#a07cff", "#3fb950", "#e3a83c", "#f0626a"};
const QStringList kSwatchesLight = {"#2f6fe0", "#09776a", "#7c4ddb", "#1a7f37", "#b8860b", "#cf222e"};
const QStringList kEditorFamilies = {"Menlo, Consolas, monospace", "JetBrains Mono", "Fira Code",
                                     "Cascadia Code",              "SF Mono",        "Source Code Pro"};
const QStringList kUiFamilies = {"system-ui", "Inter", "Segoe UI", "Roboto", "Helvetica Neue"};
const QStringList kLineHeights = {"1.0", "1.2", "1.5", "1.8", "2.0"};

namespace {

bool generic_family(const QString& preset) {
    const QString form = preset.trimmed().toLower();
    return form == QLatin1String("serif") || form == QLatin1String("sans-serif") ||
           form == QLatin1String("monospace") || form == QLatin1String("system-ui") ||
           form.startsWith(QLatin1String("ui-"));
}

const QStringList& preview_lines() {
    static const QStringList lines = {"template <class T>", "NodePtr balance(NodePtr n) {",
                                      "  if (prio(n->l) > prio(n)) rotate_r(n);",
                                      "  return n;  // treap heap-property"};
    return lines;
}

}  // namespace

QStringList installed_family_items(const QStringList& presets, const QStringList& installed) {
    QStringList items;
    for (const QString& preset : presets)
        if (preset.contains(QLatin1Char(',')) || generic_family(preset) || installed.contains(preset))
            items.append(preset);
    QStringList rest;
    for (const QString& family : installed)
        if (!items.contains(family)) rest.append(family);
    std::stable_sort(rest.begin(), rest.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return items + rest;
}

QStringList installed_family_items(const QStringList& presets, bool fixed_pitch_only) {
    QStringList installed;
    for (const QString& family : QFontDatabase::families())
        if (!fixed_pitch_only || QFontDatabase::isFixedPitch(family)) installed.append(family);
    return installed_family_items(presets, installed);
}

QString font_preview_html() {
    SettingsStore& store = SettingsStore::instance();
    const QString family = store.value(QStringLiteral("settings/font/editorFamily")).toString();
    const int size = store.value(QStringLiteral("settings/font/editorSize")).toInt();
    const double line_height = store.value(QStringLiteral("settings/font/editorLineHeight")).toDouble();
    // The family is outside text. Each name becomes a CSS string (quote and
    // backslash escaped), the whole is HTML-escaped, and the attribute is
    // double-quoted: Qt's rich-text parser decodes entities only there, so
    // no quote, tag or semicolon in a name can end the attribute or the
    // declaration.
    QStringList names;
    for (QString name : font_families(family)) {
        name.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
        names.append(u'\'' + name + u'\'');
    }
    QString html = QStringLiteral("<div style=\"font-family:%1; font-size:%2px; line-height:%3; color:%4; "
                                  "white-space:pre;\">")
                       .arg(names.join(QStringLiteral(", ")).toHtmlEscaped(), QString::number(size),
                            QString::number(line_height, 'g', QLocale::FloatingPointShortest),
                            ThemeManager::instance().tokens().text.name());
    for (const QString& line : preview_lines()) html += line.toHtmlEscaped() + QStringLiteral("<br/>");
    html += QStringLiteral("</div>");
    return html;
}

int stored_language_index() {
    return static_cast<int>(
        ui_language_from_code(SettingsStore::instance().value(QLatin1String(kUiLanguageKey)).toString()));
}

int accent_index(const QStringList& swatches, const QString& stored) {
    const QString wanted = stored == QLatin1String("#0c9c8c") ? QStringLiteral("#09776a") : stored;
    const int index = static_cast<int>(swatches.indexOf(wanted));
    return index < 0 ? 0 : index;
}

QString line_height_text(double value) { return QString::number(value, 'g', 3); }

}  // namespace zun_app::settings_rows
