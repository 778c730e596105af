// The unsaved-changes policy of a window: project overrides over the global
// settings, the autosave timer's period and when it runs, and which tabs an
// autosave pass saves.
#include "app/shell/window/main_window_parts.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/projects/project/project_file.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/sessions/host/window_prompts.h"
#include "app/text_view/editing/edit_controller.h"
#include "scratch_dir.h"
#include "stub_document_tab.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using zun_app::EditorWidget;
using zun_app::MainWindow;
using zun_app::SettingsStore;

// Writes `json` as the project file and reads it back.
zun_app::project::Result project_with(const QString& project_file, const char* json) {
    std::filesystem::path file = project_file.toStdString();
    std::filesystem::create_directories(file.parent_path());
    ScratchDir::write_to(file, json);
    const zun_app::project::Result loaded = zun_app::project::load(project_file);
    EXPECT_TRUE(loaded.ok()) << json;
    return loaded;
}

// A tab of another kind: autosave never saves it.
class OtherTab : public zun_test::StubDocumentTab {
public:
    int saves = 0;
    bool is_dirty() const override { return true; }
    bool path_empty() const override { return false; }
    std::filesystem::path current_path() const override { return "/tmp/never-saved.docx"; }
    bool save() override { return ++saves, true; }
};

class PolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_prompts_ = zun_app::WindowPrompts::current();
        zun_app::WindowPrompts::current().warn = [](QWidget*, const QString&, const QString&, const QString&) {};
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(scratch_.path().string()));
        window_ = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        QDir::setCurrent(previous);
    }
    void TearDown() override {
        window_.reset();
        zun_app::WindowPrompts::current() = saved_prompts_;
    }
    void set(const char* key, const QVariant& value) { SettingsStore::instance().setValue(QLatin1String(key), value); }
    QString project(const char* name) const {
        return QString::fromStdString((scratch_.path() / name / ".zun" / ".zunproject").string());
    }
    // A text tab over a new file of `bytes` in `folder`, made dirty.
    EditorWidget* dirty_tab(const std::string& folder, const std::string& name, const std::string& bytes = "текст\n") {
        std::filesystem::create_directories(scratch_.path() / folder);
        const std::filesystem::path file = scratch_.path() / folder / name;
        ScratchDir::write_to(file, bytes);
        window_->open_road().open_file_in_tab(QString::fromStdString(file.string()));
        auto* tab = qobject_cast<EditorWidget*>(window_->tabs()->currentWidget());
        EXPECT_NE(tab, nullptr);
        if (tab == nullptr) return nullptr;
        EXPECT_TRUE(zun_test::wait_until([&] { return !tab->base_pending(); }, 10000));
        tab->edit_controller()->type_text(QStringLiteral("правка "));
        EXPECT_TRUE(tab->is_dirty());
        return tab;
    }

    // One autosave pass; its writes run on the save worker, so the pass
    // counts as done once no tab is saving.
    void autosave_pass() {
        window_->policy().autosave_now();
        EXPECT_TRUE(zun_test::wait_until(
            [&] {
                for (int i = 0; i < window_->tabs()->count(); ++i) {
                    auto* tab = qobject_cast<EditorWidget*>(window_->tabs()->widget(i));
                    if (tab != nullptr && tab->save_in_flight()) return false;
                }
                return true;
            },
            20000));
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir scratch_;
    std::unique_ptr<MainWindow> window_;
    zun_app::WindowPrompts saved_prompts_;
};

TEST_F(PolicyTest, OverridesWinOverTheSettings) {
    const QString game = project("game");
    struct Case {
        const char* json;
        bool keep_setting;
        bool autosave_setting;
        bool keep;
        bool autosave;
    };
    const Case cases[] = {
        {R"({})", true, false, true, false},
        {R"({"keepUnsaved": false})", true, false, false, false},
        {R"({"keepUnsaved": true, "autosave": true})", false, false, true, true},
        {R"({"autosave": false})", true, true, true, false},
        {R"({"keepUnsaved": "yes", "autosave": 1})", false, true, false, true},  // not booleans: unset
        {R"({"keepUnsaved": null, "autosave": "false"})", true, false, true, false},
    };
    for (const Case& c : cases) {
        set("settings/session/keepUnsaved", c.keep_setting);
        set("settings/autosave/enabled", c.autosave_setting);
        window_->policy().note_project_policy(game, project_with(game, c.json));
        EXPECT_EQ(window_->policy().keep_unsaved(game), c.keep) << c.json;
        EXPECT_EQ(window_->policy().autosave_on(game), c.autosave) << c.json;
        // The empty owner and an owner without an entry get the settings.
        for (const QString& owner : {QString(), project("other")}) {
            EXPECT_EQ(window_->policy().keep_unsaved(owner), c.keep_setting) << c.json;
            EXPECT_EQ(window_->policy().autosave_on(owner), c.autosave_setting) << c.json;
        }
    }
}

TEST_F(PolicyTest, TheTimerRunsWhileAnyOwnerAutosavesAtTheClampedPeriod) {
    struct Period {
        int seconds;
        int ms;
    };
    for (const Period p : {Period{0, 30000}, Period{-5, 30000}, Period{1, 5000}, Period{5, 5000}, Period{45, 45000},
                           Period{600, 600000}, Period{601, 600000}, Period{3600, 600000}}) {
        EXPECT_EQ(zun_app::UnsavedPolicy::autosave_period_ms(p.seconds), p.ms) << p.seconds;
    }
    QTimer* timer = window_->policy().autosave_timer();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());  // off by default

    set("settings/autosave/intervalSec", 1);
    set("settings/autosave/enabled", true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    set("settings/autosave/intervalSec", 45);  // a running timer takes the new period
    EXPECT_EQ(timer->interval(), 45000);
    set("settings/autosave/enabled", false);
    EXPECT_FALSE(timer->isActive());

    // Off globally, on in one project: runs until that project closes.
    const QString game = project("game");
    window_->policy().note_project_policy(project("quiet"), project_with(project("quiet"), R"({"autosave": false})"));
    EXPECT_FALSE(timer->isActive());
    window_->policy().note_project_policy(game, project_with(game, R"({"autosave": true})"));
    EXPECT_TRUE(timer->isActive());
    window_->policy().forget_project_policy(game);
    window_->policy().sync_autosave_timer();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(PolicyTest, AutosaveSavesOnlyTheTabsItMay) {
    const QString game = project("game");
    const zun_app::project::Result opened = project_with(game, R"({"autosave": true, "folders": [{"path": "."}]})");
    window_->projects().open_projects().add(game, opened.folders, opened.name);
    window_->policy().note_project_policy(game, opened);
    ASSERT_TRUE(window_->policy().autosave_timer()->isActive());

    EditorWidget* saved = dirty_tab("game", "main.txt");
    EditorWidget* free_folder = dirty_tab("free", "notes.txt");
    EditorWidget* read_only = dirty_tab("game", "locked.txt");
    read_only->set_read_only(true);
    // windows-1251 cannot write the emoji typed into it.
    EditorWidget* unwritable = dirty_tab("game", "cp1251.txt", "\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0\n");
    ASSERT_EQ(unwritable->current_encoding(), editor::encoding::TextEncoding::Windows1251);
    unwritable->edit_controller()->type_text(QStringLiteral("🙂"));
    window_->open_ways().on_action_new();
    auto* untitled = qobject_cast<EditorWidget*>(window_->tabs()->currentWidget());
    ASSERT_NE(untitled, nullptr);
    untitled->edit_controller()->type_text(QStringLiteral("без имени"));
    auto* other = new OtherTab;
    window_->tabs()->addTab(other, QStringLiteral("rich"));

    autosave_pass();
    EXPECT_FALSE(saved->is_dirty());
    EXPECT_TRUE(free_folder->is_dirty());
    EXPECT_TRUE(read_only->is_dirty());
    EXPECT_TRUE(unwritable->is_dirty());
    EXPECT_TRUE(untitled->is_dirty());
    EXPECT_EQ(other->saves, 0);

    // A second pass over unchanged text gives the same answers.
    autosave_pass();
    EXPECT_TRUE(unwritable->is_dirty());
    // Once the character goes, the tab is saved.
    unwritable->edit_controller()->undo();
    unwritable->edit_controller()->type_text(QStringLiteral("ё"));
    autosave_pass();
    EXPECT_FALSE(unwritable->is_dirty());
}

TEST_F(PolicyTest, TabsWaitingForTheUserAreLeftAlone) {
    set("settings/autosave/enabled", true);
    // An external change waits on the tab's banner.
    EditorWidget* changed = dirty_tab("free", "changed.txt");
    ScratchDir::write_to(scratch_.path() / "free" / "changed.txt", "changed elsewhere, longer than before\n");
    ASSERT_TRUE(zun_test::wait_until([&] { return changed->external_change_pending(); }, 20000));
    // A recovery record that does not fit the file waits for an answer.
    EditorWidget* recovered = dirty_tab("free", "recovered.txt", "один\nдва\n");
    const zun_app::RecoveryCapture capture = recovered->capture_recovery();
    ASSERT_EQ(capture.status, zun_app::RecoveryCapture::kReady);
    recovered->edit_controller()->undo();
    ASSERT_FALSE(recovered->is_dirty());
    // Made on another version of the file: the tab asks what to do.
    editor::recovery::Record record = zun_app::to_record(capture);
    ASSERT_TRUE(record.base.has_value());
    record.base->hash ^= 1;
    ASSERT_NE(recovered->restore_recovery(record, std::nullopt), EditorWidget::kRestored);
    ASSERT_TRUE(recovered->recovery_decision_pending());

    autosave_pass();
    EXPECT_TRUE(changed->is_dirty());
    EXPECT_TRUE(recovered->is_dirty());
}

// Autosave never asks: a write-protected file is passed over, said once in
// the status bar while the reason stays; once the file may be written the
// next pass saves it.
TEST_F(PolicyTest, AutosaveNeverAsksAndSaysOnceWhyItPassedATabOver) {
    set("settings/autosave/enabled", true);
    EditorWidget* tab = dirty_tab("free", "заперто.txt");
    const std::filesystem::path file = scratch_.path() / "free" / "заперто.txt";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    int asked = 0;
    tab->set_overwrite_question([&](const QString&) { return ++asked, true; });
    QStringList shown;
    QObject::connect(window_->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty()) shown << text;
    });

    for (int pass = 0; pass < 3; ++pass) autosave_pass();
    EXPECT_EQ(asked, 0) << "autosave asked the overwrite question";
    EXPECT_TRUE(tab->is_dirty());
    EXPECT_EQ(ScratchDir::read(file), "текст\n");
    EXPECT_EQ(shown, QStringList{QStringLiteral("Autosave skipped заперто.txt: the file is read-only")});

    // Writable again: saved. Protected and edited again: said again, once.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    autosave_pass();
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_EQ(ScratchDir::read(file), "правка текст\n");
    window_->statusBar()->clearMessage();
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    tab->edit_controller()->type_text(QStringLiteral("🙂"));
    autosave_pass();
    autosave_pass();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(asked, 0);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PolicyTest, AFailedAutosaveSaysSoAndLeavesTheTabDirty) {
    set("settings/autosave/enabled", true);
    EditorWidget* tab = dirty_tab("gone", "отчёт.txt");
    std::filesystem::remove_all(scratch_.path() / "gone");  // no folder to write into: the write fails
    // The write ends on the worker; the watcher's notice of the deleted file
    // may follow the failure's message.
    QStringList shown;
    QObject::connect(window_->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty()) shown << text;
    });
    autosave_pass();
    EXPECT_TRUE(tab->is_dirty());
    EXPECT_TRUE(shown.contains(QStringLiteral("Autosave failed: отчёт.txt"))) << shown.join(" | ").toStdString();
}

}  // namespace
