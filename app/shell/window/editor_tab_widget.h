// The document tab container of a main window: a tab widget over the
// program's own tab bar that says once per added or removed page that its
// set of tabs changed. Ctrl+Tab and Ctrl+Page Down step to the next tab,
// Ctrl+Shift+Tab and Ctrl+Page Up to the previous one, wrapping around.
#pragma once

#include <QTabWidget>

namespace zun_app {

class EditorTabBar;

class EditorTabWidget : public QTabWidget {
    Q_OBJECT

public:
    explicit EditorTabWidget(QWidget* parent = nullptr);

    EditorTabBar* editor_tab_bar() const;
    // Makes the tab `step` places on current, wrapping at either end.
    void step_tab(int step);

signals:
    // A page was inserted or removed; emitted after count() changed.
    void tabsChanged();

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
};

}  // namespace zun_app
