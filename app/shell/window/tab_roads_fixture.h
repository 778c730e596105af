// Test fixture for the roads of a main window that meet in its tab strip:
// a fresh settings profile, a window without folders opened in a scratch
// folder, every question of the window answered by the test, and a tab of
// another kind than text.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWidgetAction>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/format_views/table/view/csv_table_view.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "editor/document/document.h"
#include "editor/document/document_limits.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/qt_message_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stub_document_tab.h"
#include "tests/support/temp_settings_profile.h"
#include "tests/support/text_view_test_support.h"

namespace zun_test {

using editor::encoding::TextEncoding;
using zun_app::DocumentTab;
using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::RecentFiles;
using zun_app::WindowPrompts;

// A tab of another kind than text whose dirty flag and file the test sets.
class OtherKindTab : public zun_test::StubDocumentTab {
public:
    bool is_dirty() const override { return dirty_; }
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }

    void set_dirty(bool dirty) {
        dirty_ = dirty;
        emit dirtyChanged(dirty);
    }
    void set_file(const std::filesystem::path& path) {
        path_ = path;
        emit pathChanged();
    }

private:
    bool dirty_ = false;
    std::filesystem::path path_;
};

inline QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

inline std::string text_of(const EditorWidget& editor) {
    const editor::Document* document = editor.document();
    return document->table.substr(0, document->table.size());
}

// A fresh settings profile, a window without folders opened in a scratch
// folder, and every question of the window answered by the test.
class TabRoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_prompts_ = WindowPrompts::current();
        WindowPrompts& prompts = WindowPrompts::current();
        prompts.open_file = [this](QWidget*, const QString&, const QString&) {
            asked.push_back("open file");
            return open_answer;
        };
        prompts.warn = [this](QWidget*, const QString& title, const QString& text, const QString&) {
            asked.push_back("warn " + title.toStdString() + ": " + text.toStdString());
        };
        prompts.ask_open = [this](QWidget*, const QString& title, const QString& text) {
            asked.push_back("ask " + title.toStdString() + ": " + text.toStdString());
            return open_question_answer;
        };
        prompts.ask_remove_recent = [this](QWidget*, const QString& name, const QString& path) {
            asked.push_back("missing " + name.toStdString() + " | " + path.toStdString());
            return remove_answer;
        };
        prompts.inform = [this](QWidget*, const QString& title, const QString& text) {
            asked.push_back("inform " + title.toStdString() + ": " + text.toStdString());
        };
        RecentFiles::instance().load();
        RecentFiles::projects().load();
        previous_folder_ = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previous_folder_);
        WindowPrompts::current() = saved_prompts_;
        RecentFiles::instance().clear();
        RecentFiles::projects().clear();
    }

    static zun_app::SettingsStore& settings() { return zun_app::SettingsStore::instance(); }
    // Writes `bytes` to `name` inside the scratch folder, making its folders.
    std::filesystem::path put(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(scratch.path(name).parent_path());
        return scratch.write(name, bytes);
    }
    EditorWidget* open(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(window->open_road().open_file_in_tab(qpath(put(name, bytes))));
        return window->tab_host().current_editor();
    }
    // Adds a tab of another kind the way the roads do: into the strip, made
    // current, then wired.
    template <class Tab>
    Tab* add(Tab* tab) {
        window->tabs()->setCurrentIndex(window->tabs()->addTab(tab, QString()));
        window->tab_host().connect_tab_signals(tab);
        return tab;
    }
    QMenu* reopen_menu() const {
        for (QAction* action : window->menus().encoding_menu()->actions()) {
            if (action->menu() != nullptr) return action->menu();
        }
        return nullptr;
    }
    QMenu* eol_menu() const {
        for (QAction* action : window->findChild<QMenu*>("menuEdit")->actions()) {
            if (action->text() == "Line Separators") return action->menu();
        }
        return nullptr;
    }
    QString label_of(QWidget* tab) const { return window->tabs()->tabText(window->tabs()->indexOf(tab)); }
    QStringList tab_names() const {
        QStringList names;
        for (int i = 0; i < window->tabs()->count(); ++i) names << window->tabs()->tabText(i);
        return names;
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> asked;
    QString open_answer;
    bool open_question_answer = false;
    bool remove_answer = true;

private:
    WindowPrompts saved_prompts_;
    QString previous_folder_;
};

}  // namespace zun_test
