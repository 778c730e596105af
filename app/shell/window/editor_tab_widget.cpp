#include "app/shell/window/editor_tab_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>

#include "app/editor_tab/tabbar/editor_tab_bar.h"

namespace zun_app {

EditorTabWidget::EditorTabWidget(QWidget* parent) : QTabWidget(parent) {
    auto* bar = new EditorTabBar(this);
    setTabBar(bar);
    setDocumentMode(true);
    // The bar paints its own close cross; the container's buttons stay off.
    setTabsClosable(false);
    connect(bar, &QTabBar::tabCloseRequested, this, &QTabWidget::tabCloseRequested);

    const struct {
        QKeyCombination keys;
        int step;
    } steps[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto& entry : steps) {
        auto* shortcut = new QShortcut(QKeySequence(entry.keys), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = entry.step] { step_tab(step); });
    }
}

void EditorTabWidget::step_tab(int step) {
    const int total = count();
    if (total < 2) return;
    setCurrentIndex(((currentIndex() + step) % total + total) % total);
    if (QWidget* page = currentWidget()) page->setFocus(Qt::TabFocusReason);
}

EditorTabWidget::BulkRemoval::BulkRemoval(EditorTabWidget* strip) : strip_(strip) {
    if (strip_ == nullptr) return;
    QTabBar* bar = strip_->tabBar();
    bar_was_shown_ = !bar->isHidden();
    if (!bar_was_shown_) return;
    strip_->setUpdatesEnabled(false);
    bar->hide();
}

EditorTabWidget::BulkRemoval::~BulkRemoval() {
    if (strip_ == nullptr || !bar_was_shown_) return;
    strip_->tabBar()->show();
    // The container lays its bar and pages out again on this request.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(strip_, &request);
    strip_->setUpdatesEnabled(true);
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
