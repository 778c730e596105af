#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/shell/palette/command_palette.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

QAction* action_named(QMenuBar* bar, const QString& name) {
    for (QAction* action : bar->findChildren<QAction*>()) {
        if (action->objectName() == name) return action;
    }
    return nullptr;
}

class MainWindowPaletteTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = WindowPrompts::current();
        WindowPrompts::current().save_file = [this](QWidget*, const QString& caption, const QString&) {
            asked.append(caption);
            return QString();
        };
        QDir::setCurrent(QFile::decodeName(dir_.path().c_str()));
        window_ = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        window_->resize(1100, 700);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        WindowPrompts::current() = saved_;
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    WindowPrompts saved_;
    std::unique_ptr<MainWindow> window_;
    QStringList asked;
};

TEST_F(MainWindowPaletteTest, CtrlShiftPListsTheMenusAndSaveAsRunsFromIt) {
    window_->open_road().open_file_in_tab(QFile::decodeName(dir_.write("notes.txt", "Привет\r\nשלום 😀\r\n").c_str()));
    ASSERT_NE(window_->tab_host().current_editor(), nullptr);
    CommandPalette* palette = window_->command_palette();
    ASSERT_TRUE(palette->isHidden());

    QAction* open_palette = action_named(window_->menuBar(), "commandPalette");
    ASSERT_NE(open_palette, nullptr);
    EXPECT_EQ(open_palette->shortcut(), QKeySequence("Ctrl+Shift+P"));
    open_palette->trigger();
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->geometry(), window_->centralWidget()->rect());
    EXPECT_TRUE(palette->input()->hasFocus());
    QStringList labels;
    for (const Command& c : palette->commands()) labels << c.label;
    EXPECT_TRUE(labels.contains("File: Save As...")) << labels.join(" | ").toStdString();
    EXPECT_FALSE(labels.filter("Command Palette").size() > 0);
    // Only what can run now is offered: with no project open the Project
    // menu's project items are off, although that menu was never shown,
    // while New Project… and Open Project… are on.
    for (const char* on : {"Project: New Project…", "Project: Open Project…"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(on))) << on << ": " << labels.join(" | ").toStdString();
    for (const char* off : {"Project: Close Project", "Project: Close All Projects", "Project: Rebuild Content Index"})
        EXPECT_FALSE(labels.contains(QString::fromUtf8(off))) << off;

    QTest::keyClicks(palette->input(), "save as");
    ASSERT_FALSE(palette->shown_commands().isEmpty());
    EXPECT_EQ(palette->shown_commands().front().label, "File: Save As...");
    QTest::keyClick(palette->input(), Qt::Key_Return);
    EXPECT_TRUE(palette->isHidden());
    EXPECT_EQ(asked.size(), 1);

    // Closing gives the keyboard focus back to the text tab.
    open_palette->trigger();
    ASSERT_TRUE(palette->isVisible());
    QTest::keyClick(palette->input(), Qt::Key_Escape);
    EXPECT_TRUE(palette->isHidden());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == window_->tab_host().current_editor() || window_->tab_host().current_editor()->isAncestorOf(focus))
        << focus->metaObject()->className();
}

}  // namespace
}  // namespace zun_app
