#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/window/editor_tab_widget.h"

namespace {

// Each page holds a line edit that takes the focus, as a text view would.
zun_app::EditorTabWidget* strip_of_three() {
    auto* tabs = new zun_app::EditorTabWidget;
    for (const char* name : {"один.txt", "שניים.txt", "三.txt"}) {
        auto* page = new QLineEdit;
        page->setFocusPolicy(Qt::StrongFocus);
        tabs->addTab(page, QString::fromUtf8(name));
    }
    tabs->resize(400, 200);
    tabs->show();
    tabs->activateWindow();
    return tabs;
}

TEST(EditorTabWidgetKeys, TheTabKeysStepThroughTheStripAndWrap) {
    std::unique_ptr<zun_app::EditorTabWidget> tabs(strip_of_three());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs.get()));
    tabs->setCurrentIndex(0);
    tabs->currentWidget()->setFocus();
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
    };
    const Press presses[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},  // wraps to the first
        {Qt::Key_PageUp, Qt::ControlModifier, 2},    // and back to the last
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    for (const Press& press : presses) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, press.key, press.modifiers);
        EXPECT_EQ(tabs->currentIndex(), press.current) << press.key;
        EXPECT_EQ(QApplication::focusWidget(), tabs->currentWidget()) << "the new tab takes the focus";
    }
}

TEST(EditorTabWidgetKeys, OneTabStaysPut) {
    zun_app::EditorTabWidget tabs;
    tabs.addTab(new QLineEdit, QStringLiteral("only"));
    tabs.step_tab(1);
    tabs.step_tab(-1);
    EXPECT_EQ(tabs.currentIndex(), 0);
}

}  // namespace
