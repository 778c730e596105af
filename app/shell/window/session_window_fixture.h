// Test fixture for the session roads of the main window: a fresh settings
// profile and recovery folder, a scratch folder with files, a window that
// keeps the session, and helpers that write session and recovery records
// and run a restore pass to its end.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/sessions/session/session_records.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "editor/patch/text_patch.h"
#include "editor/recovery/fingerprint.h"
#include "editor/recovery/recovery_record.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace zun_test {

inline QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

class SessionWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(profile.valid());
        saved_prompts_ = zun_app::WindowPrompts::current();
        zun_app::WindowPrompts::current().warn = [this](QWidget*, const QString&, const QString& text, const QString&) {
            warnings << text;
        };
        QDir(zun_app::recovery_store::app_dir()).removeRecursively();
        previous_folder_ = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        zun_app::SessionRecorder::release_session_claim_for_tests();
        window = make_window();
        window->session_recorder().set_session_owner();
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previous_folder_);
        QDir(zun_app::recovery_store::app_dir()).removeRecursively();
        zun_app::WindowPrompts::current() = saved_prompts_;
    }

    static std::unique_ptr<zun_app::MainWindow> make_window() {
        auto made = std::make_unique<zun_app::MainWindow>(nullptr, zun_app::MainWindow::Folders::Empty);
        made->resize(900, 600);
        return made;
    }

    QString file(const std::string& name, const std::string& text) { return qpath(scratch.write(name, text)); }

    // Runs restore_session_tabs (or whatever `start` does) until the pass ends.
    template <class Start>
    int run_pass(zun_app::MainWindow& on, Start start) {
        int finished = 0;
        auto connection =
            QObject::connect(&on.session_restorer(), &zun_app::SessionRestorer::sessionRestoreFinished, [&finished] { ++finished; });
        start();
        QElapsedTimer clock;
        clock.start();
        while (finished == 0 && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A few more turns show that nothing else follows.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QObject::disconnect(connection);
        return finished;
    }
    int restore(zun_app::MainWindow& on) {
        return run_pass(on, [&on] { on.session_restorer().restore_session_tabs(); });
    }

    static zun_app::EditorWidget* editor_at(zun_app::MainWindow& on, int index) {
        return qobject_cast<zun_app::EditorWidget*>(on.tabs()->widget(index));
    }
    static std::string text_of(const zun_app::EditorWidget& tab) {
        return tab.document()->table.substr(0, tab.document()->table.size());
    }
    static QString path_of(QWidget* widget) {
        auto* tab = qobject_cast<zun_app::DocumentTab*>(widget);
        return tab == nullptr || tab->path_empty() ? QString() : qpath(tab->current_path());
    }
    QStringList tab_paths(zun_app::MainWindow& on) const {
        QStringList out;
        for (int i = 0; i < on.tabs()->count(); ++i) out << path_of(on.tabs()->widget(i));
        return out;
    }

    static QString new_id() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // A text record turning `base_text` into `text`; with `path` and
    // `with_base` it holds the fingerprint of the file as it is now.
    static editor::recovery::Record text_record(const QString& path, const std::string& base_text,
                                                const std::string& text, bool with_base,
                                                const QString& title = QString()) {
        editor::recovery::Record record;
        record.kind = "text";
        record.path = path.toStdString();
        record.title = title.toStdString();
        record.encoding = "utf-8";
        if (with_base) record.base = editor::recovery::fingerprint_of(QFile::encodeName(path).toStdString());
        const auto hunks = editor::patch::diff(base_text, text, 64);
        record.payload = editor::patch::encode(hunks);
        return record;
    }
    // Writes the record under `id` into `folder` (the application folder
    // when empty) and returns the file.
    static QString write_record(const editor::recovery::Record& record, const QString& id,
                                const QString& folder = QString()) {
        const QString dir = folder.isEmpty() ? zun_app::recovery_store::app_dir() : folder;
        EXPECT_TRUE(editor::recovery::prepare_folder(QFile::encodeName(dir).toStdString()));
        const QString path = zun_app::recovery_store::file_for(dir, id);
        EXPECT_TRUE(editor::recovery::write(QFile::encodeName(path).toStdString(), record));
        return path;
    }

    static zun_app::session::TabRecord file_tab(const QString& path) {
        return zun_app::session::TabRecord{path, {}, false, {}, {}};
    }
    static zun_app::session::TabRecord untitled_tab(const QString& id, const QString& title) {
        return zun_app::session::TabRecord{{}, {}, false, id, title};
    }
    static void record_globally(const QList<zun_app::session::TabRecord>& tabs, int active) {
        zun_app::session::SessionState state;
        state.tabs = tabs;
        state.active_index = active;
        ASSERT_TRUE(zun_app::session::save(state));
    }

    TempSettingsProfile profile;
    ScratchDir scratch;
    std::unique_ptr<zun_app::MainWindow> window;
    QStringList warnings;

private:
    zun_app::WindowPrompts saved_prompts_;
    QString previous_folder_;
};

}  // namespace zun_test
