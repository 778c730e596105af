#include "app/shell/menus/appearance_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/settings/ui_language.h"
#include "app/shell/menus/menu_text.h"

namespace zun_app {

AppearanceMenu::AppearanceMenu(QWidget& window, QObject* parent) : QObject(parent), window_(window) {}

void AppearanceMenu::build(QMenu* view) {
    menu_ = view->addMenu(tr("&Appearance"));
    rebuild_appearance_menu();
    ThemeManager& themes = ThemeManager::instance();
    connect(&themes, &ThemeManager::themeChanged, this, [this] {
        QMetaObject::invokeMethod(this, &AppearanceMenu::rebuild_appearance_menu, Qt::QueuedConnection);
        window_.update();
    });
    connect(&themes, &ThemeManager::themesChanged, this, &AppearanceMenu::rebuild_appearance_menu, Qt::QueuedConnection);
}

void AppearanceMenu::rebuild_appearance_menu() {
    if (menu_ == nullptr) return;
    ThemeManager& manager = ThemeManager::instance();
    menu_->clear();
    delete theme_group_;
    delete scheme_group_;
    theme_group_ = new QActionGroup(this);
    scheme_group_ = new QActionGroup(this);

    const std::vector<ThemeInfo> themes = manager.themes(ui_language_code(active_ui_language()));
    for (const ThemeInfo& theme : themes) {
        QString label = literal_menu_text(theme.name);
        if (theme.id == QLatin1String("slate")) label = tr("Slate");
        if (theme.id == QLatin1String("graphite")) label = tr("Graphite");
        QAction* action = menu_->addAction(label);
        action->setCheckable(true);
        action->setData(theme.id);
        theme_group_->addAction(action);
        connect(action, &QAction::triggered, this, [id = theme.id] { ThemeManager::instance().setTheme(id); });
    }
    menu_->addSeparator();
    const QString current = manager.themeId();
    for (const ThemeInfo& theme : themes) {
        if (theme.id != current) continue;
        for (const ThemeSchemeInfo& scheme : theme.schemes) {
            QString label = literal_menu_text(scheme.name);
            if (scheme.id == QLatin1String("light")) label = tr("Light");
            if (scheme.id == QLatin1String("dark")) label = tr("Dark");
            QAction* action = menu_->addAction(label);
            action->setCheckable(true);
            action->setData(scheme.id);
            scheme_group_->addAction(action);
            connect(action, &QAction::triggered, this, [id = scheme.id] { ThemeManager::instance().setScheme(id); });
        }
        break;
    }
    resync_appearance_menu();
}

void AppearanceMenu::resync_appearance_menu() {
    if (theme_group_ == nullptr || scheme_group_ == nullptr) return;
    ThemeManager& manager = ThemeManager::instance();
    theme_group_->setExclusive(false);
    scheme_group_->setExclusive(false);
    for (QAction* action : theme_group_->actions()) action->setChecked(action->data().toString() == manager.themeId());
    for (QAction* action : scheme_group_->actions()) {
        action->setChecked(action->data().toString() == manager.schemeId());
    }
    theme_group_->setExclusive(true);
    scheme_group_->setExclusive(true);
}

}  // namespace zun_app
