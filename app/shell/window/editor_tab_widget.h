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

    // While one lives, removing tabs leaves the bar's layout for the end:
    // the bar lays out every tab again after each removal otherwise, which
    // for many tabs closed at once is quadratic. The bar is hidden for the
    // scope (nothing paints meanwhile) and laid out once at its end.
    class BulkRemoval {
    public:
        explicit BulkRemoval(EditorTabWidget* strip);
        ~BulkRemoval();
        BulkRemoval(const BulkRemoval&) = delete;
        BulkRemoval& operator=(const BulkRemoval&) = delete;

    private:
        EditorTabWidget* strip_;
        bool bar_was_shown_ = false;
    };

signals:
    // A page was inserted or removed; emitted after count() changed.
    void tabsChanged();

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
};

}  // namespace zun_app
