// Test fixture for the project roads of the main window: a fresh settings
// profile, a scratch folder, windows that are not shown (offscreen), the
// questions and boxes answered and recorded here, and helpers that write
// project files and rules files.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/services/file_table_service.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/session/session_recorder.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/plugins/plugins_binding.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace zun_test {

class ProjectsWindowTest : public ::testing::Test {
public:
    // One box the window showed: its kind ("warn", "inform", "replace",
    // "defender"), title and texts.
    struct Box {
        std::string kind;
        QString title;
        QString text;
        QString detail;
    };

    void SetUp() override {
        ASSERT_TRUE(profile.valid());
        saved_prompts_ = zun_app::WindowPrompts::current();
        zun_app::WindowPrompts& prompts = zun_app::WindowPrompts::current();
        prompts.warn = [this](QWidget*, const QString& title, const QString& text, const QString& detail) {
            boxes.push_back({"warn", title, text, detail});
        };
        prompts.inform_detail = [this](QWidget*, const QString& title, const QString& text, const QString& detail) {
            boxes.push_back({"inform", title, text, detail});
        };
        prompts.ask_replace_project = [this](QWidget*, const QString& name) {
            boxes.push_back({"replace", QStringLiteral("Replace Project"), name, {}});
            return replace_answer;
        };
        prompts.ask_defender_exclusion = [this](QWidget*, const QStringList& folders) {
            boxes.push_back({"defender", {}, folders.join('\n'), {}});
            return false;
        };
        prompts.choose_folder = [this](QWidget*, const QString& caption, const QString& start) {
            chooser_captions << caption;
            chooser_starts << start;
            return chosen_folder;
        };
        zun_app::RecentFiles::projects().clear();
        zun_app::PluginsBinding::document_set_ready() = true;
        previous_folder_ = QDir::currentPath();
        QDir::setCurrent(root());
        zun_app::SessionRecorder::release_session_claim_for_tests();
    }
    void TearDown() override {
        windows.clear();
        QDir::setCurrent(previous_folder_);
        zun_app::RecentFiles::projects().clear();
        zun_app::WindowPrompts::current() = saved_prompts_;
    }

    // A window without folders; the first one made keeps the session when
    // `owner` is set.
    zun_app::MainWindow& make_window(bool owner = true) {
        auto made = std::make_unique<zun_app::MainWindow>(nullptr, zun_app::MainWindow::Folders::Empty);
        made->resize(900, 600);
        if (owner) made->session_recorder().set_session_owner();
        windows.push_back(std::move(made));
        return *windows.back();
    }

    QString root() const { return QFile::decodeName(scratch.path().c_str()); }
    QString at(const std::string& name) const { return root() + '/' + QString::fromStdString(name); }
    QString folder(const std::string& name) const {
        QDir().mkpath(at(name));
        return at(name);
    }
    // Writes `bytes` to `name`, making its folders first.
    QString write(const std::string& name, const std::string& bytes) const {
        QDir().mkpath(QFileInfo(at(name)).path());
        return QFile::decodeName(scratch.write(name, bytes).c_str());
    }
    // "<folder>/.zun/.zunproject" naming `folders` (relative to the project
    // folder, as the file writes them) and called `name`.
    QString project(const std::string& folder_name, const std::string& name, const std::vector<std::string>& folders = {"."},
                    const std::string& search_json = {}) {
        folder(folder_name);
        std::string list;
        for (const std::string& entry : folders) list += (list.empty() ? "" : ", ") + ("{\"path\": \"" + entry + "\"}");
        if (!search_json.empty()) write(folder_name + "/.zun/search.json", search_json);
        return write(folder_name + "/.zun/.zunproject",
                     "{\"folders\": [" + list + "], \"name\": \"" + name + "\", \"version\": 1}\n");
    }

    static QString status_of(zun_app::MainWindow& window) { return window.statusBar()->currentMessage(); }
    static zun_app::ProjectTreePanel& panel_of(zun_app::MainWindow& window) {
        return *window.side_panel().folders_panel();
    }
    std::vector<Box> boxes_of(const std::string& kind) const {
        std::vector<Box> found;
        for (const Box& box : boxes)
            if (box.kind == kind) found.push_back(box);
        return found;
    }

    TempSettingsProfile profile;
    ScratchDir scratch;
    std::vector<std::unique_ptr<zun_app::MainWindow>> windows;
    std::vector<Box> boxes;
    QStringList chooser_captions;
    QStringList chooser_starts;
    QString chosen_folder;
    bool replace_answer = false;

private:
    zun_app::WindowPrompts saved_prompts_;
    QString previous_folder_;
};

}  // namespace zun_test
