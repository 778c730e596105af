// The Appearance submenu of the View menu: the themes of the theme manager,
// then the schemes of the current theme, rebuilt when they change.
#pragma once

#include <QObject>

class QActionGroup;
class QMenu;
class QWidget;

namespace zun_app {

class AppearanceMenu : public QObject {
    Q_OBJECT

public:
    // `window` is painted again when the theme changes.
    explicit AppearanceMenu(QWidget& window, QObject* parent = nullptr);

    // Adds "&Appearance" to `view`.
    void build(QMenu* view);
    QMenu* appearance_menu() const { return menu_; }
    void rebuild_appearance_menu();
    // Checks the current theme and scheme.
    void resync_appearance_menu();

private:
    QWidget& window_;
    QMenu* menu_ = nullptr;
    QActionGroup* theme_group_ = nullptr;
    QActionGroup* scheme_group_ = nullptr;
};

}  // namespace zun_app
