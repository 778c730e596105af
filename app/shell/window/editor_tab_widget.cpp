#include "app/shell/window/editor_tab_widget.h"

#include "app/editor_tab/tabbar/editor_tab_bar.h"

namespace zun_app {

EditorTabWidget::EditorTabWidget(QWidget* parent) : QTabWidget(parent) {
    auto* bar = new EditorTabBar(this);
    setTabBar(bar);
    setDocumentMode(true);
    // The bar paints its own close cross; the container's buttons stay off.
    setTabsClosable(false);
    connect(bar, &QTabBar::tabCloseRequested, this, &QTabWidget::tabCloseRequested);
}

EditorTabBar* EditorTabWidget::editor_tab_bar() const { return qobject_cast<EditorTabBar*>(tabBar()); }

void EditorTabWidget::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    emit tabsChanged();
}

void EditorTabWidget::tabRemoved(int index) {
    QTabWidget::tabRemoved(index);
    emit tabsChanged();
}

}  // namespace zun_app
