// The page builder of the settings screen and its Appearance and Fonts
// pages (the other pages have files of their own). Each control shows what is stored when the page is built and writes
// the store on every change; nothing is written while building.
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "app/help/settings_screen/settings_categories.h"
#include "app/help/settings_screen/settings_page_controls.h"
#include "app/help/settings_screen/settings_row_factories.h"
#include "app/help/settings_screen/settings_rows_support.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/picker_control.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/swatch_row.h"
#include "app/settings_themes/settings/ui_language.h"

namespace zun_app {

using namespace settings_rows;

namespace {

SettingsStore& store() { return SettingsStore::instance(); }

int language_in_force() { return static_cast<int>(active_ui_language()); }

QString theme_language() { return ui_language_code(active_ui_language()); }

// The stored text shown as the first item when it is not among `items`.
QStringList with_stored_first(QStringList items, const QString& stored) {
    if (!items.contains(stored)) items.prepend(stored);
    return items;
}

Picker* family_picker(const char* key, const QStringList& presets, bool fixed_pitch_only) {
    auto* picker = new Picker(nullptr);
    const QString stored = store().value(QLatin1String(key)).toString();
    picker->set_items(with_stored_first(installed_family_items(presets, fixed_pitch_only), stored));
    picker->set_value(stored);
    return picker;
}

}  // namespace

void SettingsView::build_content(const QString& id) {
    if (column_ != nullptr) {
        if (auto* blocks = column_->findChild<SearchRulesBlocks*>()) blocks->apply_pending();
    }
    const ThemeTokens& t = ThemeManager::instance().tokens();
    auto* page = new QWidget;
    auto* page_layout = new QHBoxLayout(page);
    page_layout->setContentsMargins(28, 14, 28, 36);
    auto* column = new QWidget(page);
    auto* column_layout = new QVBoxLayout(column);
    column_layout->setContentsMargins(0, 0, 0, 0);
    column_layout->setSpacing(0);
    column->setMaximumWidth(720);
    page_layout->addStretch(1);
    page_layout->addWidget(column);
    page_layout->addStretch(1);

    const SettingsCategory* category = find_category(id);
    auto* title = new QLabel(category != nullptr ? tr(category->label) : QString(), column);
    title->setStyleSheet(QStringLiteral("color:%1; font-size:19px; font-weight:600;").arg(t.text.name()));
    column_layout->addWidget(title);
    column_layout->addSpacing(14);

    using Builder = void (SettingsView::*)(QVBoxLayout*);
    static const std::array<std::pair<const char*, Builder>, 8> builders = {{
        {"appearance", &SettingsView::build_appearance},
        {"fonts", &SettingsView::build_fonts},
        {"editor", &SettingsView::build_editor},
        {"indent", &SettingsView::build_indent},
        {"files", &SettingsView::build_files},
        {"search", &SettingsView::build_search},
        {"reading", &SettingsView::build_reading},
        {"updates", &SettingsView::build_updates},
    }};
    for (const auto& [name, build] : builders)
        if (id == QLatin1String(name)) (this->*build)(column_layout);
    column_layout->addStretch(1);

    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(page);
    page_ = page;
    column_ = column;
    title_ = title;
    apply_content_width();
}

void SettingsView::build_appearance(QVBoxLayout* column) {
    ThemeManager& themes = ThemeManager::instance();

    column->addWidget(make_group_head(tr("Language")));
    auto* language = new Segmented(nullptr);
    language->setObjectName(QStringLiteral("uiLanguageSeg"));
    language->set_options({QStringLiteral("English"), QStringLiteral("Русский"), QStringLiteral("Español")});
    language->set_index(stored_language_index());
    column->addWidget(make_row(tr("Interface language"), tr("Menus, dialogs and messages"), language));
    QWidget* restart_row =
        make_row(tr("The new language applies after a restart"), QString(),
                 make_row_button(tr("Restart now"), "isRestartBtn", this));
    restart_row->setProperty("uiLanguageRestartRow", true);
    column->addWidget(restart_row);
    const auto show_restart = [restart_row] {
        restart_row->setVisible(stored_language_index() != language_in_force());
    };
    show_restart();
    connect(language, &Segmented::changed, restart_row, [show_restart](int index) {
        store().setValue(QLatin1String(kUiLanguageKey), ui_language_code(static_cast<settings::UiLanguage>(index)));
        show_restart();
    });

    column->addWidget(make_group_head(tr("Theme and appearance")));
    const std::vector<ThemeInfo> list = themes.themes(theme_language());
    const ThemeInfo* current = nullptr;
    for (const ThemeInfo& info : list)
        if (info.id == themes.themeId()) current = &info;

    auto* scheme = new Segmented(nullptr);
    QStringList scheme_ids;
    QStringList scheme_names;
    if (current != nullptr) {
        for (const ThemeSchemeInfo& s : current->schemes) {
            scheme_ids.append(s.id);
            scheme_names.append(s.id == QLatin1String("light")  ? tr("Light")
                                : s.id == QLatin1String("dark") ? tr("Dark")
                                                                : s.name);
        }
    }
    scheme->set_options(scheme_names);
    scheme->set_index(std::max(0, static_cast<int>(scheme_ids.indexOf(themes.schemeId()))));
    connect(scheme, &Segmented::changed, scheme, [scheme_ids](int index) {
        if (index >= 0 && index < scheme_ids.size()) ThemeManager::instance().setScheme(scheme_ids.at(index));
    });
    column->addWidget(make_row(tr("Theme"), tr("Light or dark"), scheme));

    auto* variant = new Picker(nullptr);
    variant->setObjectName(QStringLiteral("themeVariantPicker"));
    QStringList variant_names;
    QStringList variant_ids;
    QString variant_current;
    for (const ThemeInfo& info : list) {
        const QString name = info.id == QLatin1String("graphite") ? tr("Graphite")
                             : info.id == QLatin1String("slate")  ? tr("Slate")
                                                                  : info.name;
        variant_names.append(name);
        variant_ids.append(info.id);
        if (&info == current) variant_current = name;
    }
    variant->set_items(variant_names);
    variant->set_value(variant_current);
    connect(variant, &Picker::changed, variant, [variant_names, variant_ids](const QString& name) {
        const qsizetype index = variant_names.indexOf(name);
        if (index >= 0) ThemeManager::instance().setTheme(variant_ids.at(index));
    });
    column->addWidget(make_row(tr("Style variant"),
                               tr("Slate — calm and native · Graphite — dense and fast") + plugin_theme_caption(list),
                               variant));

    auto* density = new Segmented(nullptr);
    density->set_options({tr("Comfortable"), tr("Dense")});
    density->set_index(store().value(QStringLiteral("settings/appearance/density")).toString() ==
                               QLatin1String("dense")
                           ? 1
                           : 0);
    connect(density, &Segmented::changed, density, [](int index) {
        store().setValue(QStringLiteral("settings/appearance/density"),
                         index == 1 ? QStringLiteral("dense") : QStringLiteral("comfortable"));
    });
    column->addWidget(make_row(tr("Interface density"), QString(), density));

    const QStringList swatches = themes.mode() == ThemeMode::Light ? kSwatchesLight : kSwatchesDark;
    auto* accent = new SwatchRow(nullptr);
    accent->set_colors(swatches);
    accent->set_index(accent_index(swatches, store().value(QStringLiteral("settings/appearance/accent")).toString()));
    connect(accent, &SwatchRow::changed, accent, [swatches](int index) {
        if (index >= 0 && index < swatches.size())
            store().setValue(QStringLiteral("settings/appearance/accent"), swatches.at(index));
    });
    column->addWidget(make_row(tr("Accent color"), QString(), accent));
}

void SettingsView::build_fonts(QVBoxLayout* column) {

    column->addWidget(make_group_head(tr("Editor · code")));
    QLabel* preview = make_preview_label();
    preview->setText(font_preview_html());
    const auto refresh = [preview] { preview->setText(font_preview_html()); };

    Picker* editor_family = family_picker("settings/font/editorFamily", kEditorFamilies, true);
    connect(editor_family, &Picker::changed, preview, [refresh](const QString& family) {
        store().setValue(QStringLiteral("settings/font/editorFamily"), family);
        refresh();
    });
    column->addWidget(make_row(tr("Font family"), QString(), editor_family));

    Stepper* editor_size = make_stepper("settings/font/editorSize", 4, 24, 1, tr("pt"));
    connect(editor_size, &Stepper::changed, preview, refresh);
    column->addWidget(make_row(tr("Size"), QString(), editor_size));

    auto* line_height = new Picker(nullptr);
    const QString stored_height =
        line_height_text(store().value(QStringLiteral("settings/font/editorLineHeight")).toDouble());
    line_height->set_items(with_stored_first(kLineHeights, stored_height));
    line_height->set_value(stored_height);
    connect(line_height, &Picker::changed, preview, [refresh](const QString& text) {
        store().setValue(QStringLiteral("settings/font/editorLineHeight"), text.toDouble());
        refresh();
    });
    column->addWidget(make_row(tr("Line height"), QString(), line_height));
    column->addSpacing(12);
    column->addWidget(preview);

    const auto family_row = [column](const char* key) {
        Picker* picker = family_picker(key, kUiFamilies, false);
        connect(picker, &Picker::changed, picker,
                [key](const QString& family) { store().setValue(QLatin1String(key), family); });
        column->addWidget(make_row(tr("Font family"), QString(), picker));
    };
    column->addWidget(make_group_head(tr("Interface · menus, tabs, status bar")));
    family_row("settings/font/uiFamily");
    column->addWidget(make_row(tr("Size"), QString(), make_stepper("settings/font/uiSize", 4, 24, 1, tr("px"))));
    column->addWidget(make_group_head(tr("Side panels · tree, Source Control")));
    family_row("settings/font/panelFamily");
    column->addWidget(make_row(tr("Size"), QString(), make_stepper("settings/font/panelSize", 4, 24, 1, tr("px"))));
}

}  // namespace zun_app
