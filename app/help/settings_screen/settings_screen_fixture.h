// What the settings screen's tests share: a clean store and theme, a shown
// view of a fixed size, and access to its page and rows by object name.
#pragma once

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/help/settings_screen/section_reset.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_test {

// A left-button release on `widget`, as the screen's click routing reads it.
inline void release_on(QWidget* widget) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear_settings();
        auto& themes = zun_app::ThemeManager::instance();
        themes.setPluginThemes({});
        themes.setTheme(QStringLiteral("slate"));
        themes.setScheme(QStringLiteral("dark"));
    }
    void TearDown() override {
        view.reset();
        clear_settings();
    }

    static void clear_settings() {
        QSettings settings;
        settings.remove(QStringLiteral("settings"));
        settings.remove(QStringLiteral("updates"));
    }

    zun_app::SettingsView& make_view(bool shown = true) {
        view = std::make_unique<zun_app::SettingsView>();
        view->resize(1100, 800);
        if (shown) {
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), 30000));
        }
        return *view;
    }

    QScrollArea* scroll() const { return view->findChild<QScrollArea*>(QStringLiteral("settingsScroll")); }
    QWidget* page() const { return scroll()->widget(); }
    // The column of rows: the page's only direct child widget.
    QWidget* column() const { return page()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly); }

    template <typename T>
    T* on_page(const QString& name = QString()) const {
        return page()->findChild<T*>(name);
    }

    std::unique_ptr<zun_app::SettingsView> view;
};

}  // namespace zun_test
