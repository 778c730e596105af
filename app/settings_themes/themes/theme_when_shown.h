// Re-theming of a widget that builds its look from the theme tokens: on a
// theme change the widget's function runs at once while the widget is
// visible, otherwise once when it is next shown. A child of the widget.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

namespace zun_app {

class ThemeWhenShown : public QObject {
    Q_OBJECT

public:
    // Watches `widget` and follows ThemeManager::themeChanged. Does not run
    // `apply`: the owner themes itself once when it builds its look.
    ThemeWhenShown(QWidget* widget, std::function<void()> apply);
    ~ThemeWhenShown() override;

    // Whether a change arrived while the widget was hidden.
    bool stale() const { return stale_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Runs the function now when the widget is visible, else marks it for
    // the next show. Connected to themeChanged; others may connect more
    // (the settings screen connects the list of themes changing).
    void on_theme_changed();

private:
    QWidget* widget_;
    std::function<void()> apply_;
    bool stale_ = false;
};

}  // namespace zun_app
