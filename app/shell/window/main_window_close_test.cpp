// Closing tabs and windows: which tabs are asked about, what the answers do
// to the tabs and their recovery records, and the questions' own boxes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/restart/app_restart.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/sessions/host/window_prompts.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/updates/service/update_service.h"
#include "editor/recovery/recovery_record.h"
#include "scratch_dir.h"
#include "scripted_prompts.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::DocumentTab;
using zun_app::EditorWidget;
using zun_app::MainWindow;
using Unsaved = zun_app::WindowPrompts::Unsaved;

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// Where the record of a tab of no project lives.
QString record_of(const DocumentTab* tab) {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/recovery/") +
           tab->recovery_id + QStringLiteral(".zunrec");
}

class MainWindowCloseTest : public ::testing::Test {
protected:
    void SetUp() override { zun_app::app_restart::disarm(); }
    void TearDown() override {
        windows.clear();
        zun_app::app_restart::disarm();
    }

    MainWindow* make_window() {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(qpath(scratch.path()));
        windows.push_back(std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty));
        QDir::setCurrent(previous);
        windows.back()->show();
        return windows.back().get();
    }
    EditorWidget* open(MainWindow* window, const std::string& name, const std::string& bytes) {
        window->open_ways().open_path(qpath(scratch.write(name, bytes)));
        return window->tab_host().current_editor();
    }
    static EditorWidget* untitled(MainWindow* window, const QString& text) {
        window->open_ways().on_action_new();
        EditorWidget* editor = window->tab_host().current_editor();
        type(editor, text);
        return editor;
    }
    static void type(EditorWidget* editor, const QString& text) { editor->edit_controller()->type_text(text); }
    static void keep_unsaved(bool keep) {
        zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/session/keepUnsaved"), keep);
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
    zun_test::ScriptedPrompts prompts;
    std::vector<std::unique_ptr<MainWindow>> windows;
};

TEST_F(MainWindowCloseTest, ACleanTabClosesSilentlyWithItsRecordAndADirtyOneAsksFirst) {
    MainWindow* window = make_window();
    EditorWidget* clean = open(window, "clean.txt", "один\r\n");
    type(clean, QStringLiteral("x"));
    ASSERT_TRUE(window->recovery_keeper()->flush(clean));
    clean->undo();
    ASSERT_FALSE(clean->is_dirty());
    const QString clean_record = record_of(clean);
    window->close_road().on_tab_close(0);
    window->recovery_keeper()->wait_for_writes();  // the record goes on the writer thread
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(window->tabs()->count(), 0);
    // Records are deleted on the keeper's writer thread.
    window->recovery_keeper()->wait_for_writes();
    EXPECT_FALSE(QFile::exists(clean_record));

    EditorWidget* dirty = open(window, "dirty.txt", "два");
    type(dirty, QString::fromUtf8("😀 "));
    ASSERT_TRUE(window->recovery_keeper()->flush(dirty));
    const QString dirty_record = record_of(dirty);
    ASSERT_TRUE(QFile::exists(dirty_record));
    prompts.close_anyway = false;
    window->close_road().on_tab_close(0);
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"close"}));
    EXPECT_EQ(window->tabs()->count(), 1);
    EXPECT_TRUE(QFile::exists(dirty_record)) << "No keeps the tab and its record";

    prompts.close_anyway = true;
    window->close_road().on_tab_close(0);
    window->recovery_keeper()->wait_for_writes();
    EXPECT_EQ(window->tabs()->count(), 0);
    window->recovery_keeper()->wait_for_writes();
    EXPECT_FALSE(QFile::exists(dirty_record));
    EXPECT_EQ(ScratchDir::read(scratch.path("dirty.txt")), "два");

    // Something in the strip that is no document goes without a question.
    prompts.asked.clear();
    window->tabs()->addTab(new QWidget, QStringLiteral("page"));
    window->close_road().on_tab_close(0);
    EXPECT_EQ(window->tabs()->count(), 0);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(MainWindowCloseTest, QuittingWithRecordedEditsAsksNothingAndKeepsTheRecords) {
    MainWindow* window = make_window();
    EditorWidget* file = open(window, "notes.txt", "Привет\r\n");
    type(file, QString::fromUtf8("שלום "));
    EditorWidget* fresh = untitled(window, QString::fromUtf8("漢字"));
    const QString file_record = record_of(file);
    const QString fresh_record = record_of(fresh);

    EXPECT_TRUE(window->close());
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(window->close_road().closing());
    const editor::recovery::ReadResult kept = editor::recovery::read(QFile::encodeName(file_record).toStdString());
    ASSERT_EQ(kept.status, editor::recovery::kReadOk);
    EXPECT_EQ(kept.record.path, scratch.path("notes.txt").string());
    EXPECT_EQ(editor::recovery::read(QFile::encodeName(fresh_record).toStdString()).status, editor::recovery::kReadOk);
    EXPECT_EQ(ScratchDir::read(scratch.path("notes.txt")), "Привет\r\n");

    windows.clear();
    EXPECT_TRUE(QFile::exists(file_record)) << "destroying the window keeps them too";
    EXPECT_TRUE(QFile::exists(fresh_record));
}

TEST_F(MainWindowCloseTest, WithoutKeepingUnsavedEditsTheQuestionCountsTheTabsAndOnlyDiscardDiscards) {
    keep_unsaved(false);
    MainWindow* window = make_window();
    open(window, "clean.txt", "c");
    type(open(window, "one.txt", "1"), QStringLiteral("a"));
    type(open(window, "two.txt", "2"), QStringLiteral("b"));

    prompts.unsaved_answers = {Unsaved::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 2"}));
    EXPECT_FALSE(window->close_road().closing());
    EXPECT_EQ(window->tabs()->count(), 3);

    prompts.asked.clear();
    prompts.unsaved_answers = {Unsaved::Discard};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 2"}));
    EXPECT_EQ(ScratchDir::read(scratch.path("one.txt")), "1");
    EXPECT_EQ(ScratchDir::read(scratch.path("two.txt")), "2");
}

TEST_F(MainWindowCloseTest, SaveAsksForANameWithTheUntitledTabCurrentAndCancellingItCancelsTheQuit) {
    keep_unsaved(false);
    MainWindow* window = make_window();
    EditorWidget* fresh = untitled(window, QString::fromUtf8("текст"));
    EditorWidget* file = open(window, "named.txt", "n");
    type(file, QStringLiteral("+"));
    DocumentTab* current_while_asked = nullptr;
    prompts.on_save_as = [&] { current_while_asked = window->tab_host().current_tab(); };

    prompts.unsaved_answers = {Unsaved::Save};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 2", "save as"}));
    EXPECT_EQ(current_while_asked, fresh);
    EXPECT_FALSE(window->close_road().closing());

    // A name another tab shows is refused and stops the quit too.
    prompts.asked.clear();
    prompts.unsaved_answers = {Unsaved::Save};
    prompts.save_answers = {qpath(scratch.path("named.txt"))};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 2", "save as", "refused"}));
    EXPECT_EQ(ScratchDir::read(scratch.path("named.txt")), "n");

    prompts.asked.clear();
    prompts.unsaved_answers = {Unsaved::Save};
    prompts.save_answers = {qpath(scratch.path("новый.txt"))};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(ScratchDir::read(scratch.path("новый.txt")), "текст");
    EXPECT_EQ(ScratchDir::read(scratch.path("named.txt")), "+n");
    EXPECT_EQ(fresh->current_path(), scratch.path("новый.txt"));
}

TEST_F(MainWindowCloseTest, ASaveFailingDuringTheQuestionKeepsTheWindowAndWhatWasSaved) {
    keep_unsaved(false);
    MainWindow* window = make_window();
    type(open(window, "first.txt", "1"), QStringLiteral("a"));
    std::filesystem::create_directory(scratch.path("gone"));
    type(open(window, "gone/second.txt", "2"), QStringLiteral("b"));
    type(open(window, "third.txt", "3"), QStringLiteral("c"));
    std::filesystem::remove_all(scratch.path("gone"));

    prompts.unsaved_answers = {Unsaved::Save};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 3", "warn"}));
    EXPECT_EQ(prompts.warnings, QStringList{QStringLiteral("Save failed: Could not write to disk.")});
    ASSERT_EQ(prompts.reasons.size(), 1);
    EXPECT_TRUE(prompts.reasons[0].startsWith(QStringLiteral("Could not save second.txt: ")))
        << prompts.reasons[0].toStdString();
    EXPECT_FALSE(window->close_road().closing());
    EXPECT_EQ(ScratchDir::read(scratch.path("first.txt")), "a1");
    EXPECT_EQ(ScratchDir::read(scratch.path("third.txt")), "3");
    EXPECT_EQ(window->tabs()->count(), 3);
}

// Edits too large for any record are never dropped silently: every close
// asks about them, and no record of them is left for the session to name.
TEST_F(MainWindowCloseTest, EditsTooLargeForARecordAreAskedAboutAtEveryClose) {
    keep_unsaved(true);
    MainWindow* window = make_window();
    EditorWidget* editor = open(window, "большой.txt", "начало\n");
    type(editor, QStringLiteral("мелочь "));
    ASSERT_TRUE(window->recovery_keeper()->flush(editor));
    const QString record = record_of(editor);
    ASSERT_TRUE(QFile::exists(record));
    editor->document()->insert(0, std::string(EditorWidget::kRecoveryCapBytes + 1, 'x'), 0);

    for (int attempt = 0; attempt < 2; ++attempt) {
        prompts.asked.clear();
        prompts.unsaved_answers = {Unsaved::Cancel};
        EXPECT_FALSE(window->close()) << attempt;
        EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 1"})) << attempt;
        EXPECT_FALSE(QFile::exists(record)) << "a stale record would bring back older edits";
    }
    // What the session recorder names a tab's record by.
    EXPECT_TRUE(window->recovery_keeper()->file_of(editor).isEmpty());
    EXPECT_FALSE(editor->can_recover());
}

// A save the tab itself refuses gives the tab's reason, not the disk's.
TEST_F(MainWindowCloseTest, ARefusedSaveDuringTheQuestionSaysTheTabsOwnReason) {
    keep_unsaved(false);
    MainWindow* window = make_window();
    EditorWidget* editor = open(window, "отчёт.txt", "текст\n");
    type(editor, QStringLiteral("правка "));
    editor->set_load_probe([] { throw std::runtime_error("the reader failed"); });
    ASSERT_FALSE(editor->load_file(scratch.path("отчёт.txt")));

    prompts.unsaved_answers = {Unsaved::Save};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.warnings,
              QStringList{QStringLiteral("Save failed: отчёт.txt could not be opened (the reader failed); it is not "
                                         "saved over. Choose another name.")});
    EXPECT_EQ(ScratchDir::read(scratch.path("отчёт.txt")), "текст\n");
    EXPECT_EQ(window->tabs()->count(), 1);
}

TEST_F(MainWindowCloseTest, TwoWindowsAreAskedInTurnAndCancelInTheSecondStopsARestart) {
    keep_unsaved(false);
    MainWindow* first = make_window();
    MainWindow* second = make_window();
    type(open(first, "first.txt", "1"), QStringLiteral("a"));
    type(open(second, "second.txt", "2"), QStringLiteral("b"));
    untitled(second, QStringLiteral("c"));

    prompts.unsaved_answers = {Unsaved::Discard, Unsaved::Cancel};
    first->restart_application();
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 1", "unsaved 2"}));
    EXPECT_EQ(prompts.asked_on, (std::vector<QWidget*>{first, second}));
    EXPECT_FALSE(zun_app::app_restart::armed());

    prompts.asked.clear();
    prompts.unsaved_answers = {Unsaved::Discard, Unsaved::Discard};
    EXPECT_TRUE(first->close_road().save_or_discard_dirty_tabs_everywhere());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 1", "unsaved 2"}));
    prompts.unsaved_answers = {Unsaved::Discard};
    EXPECT_TRUE(second->close()) << "discarded edits are asked about again without a restart armed";
    prompts.asked.clear();
    EXPECT_FALSE(first->close_road().save_or_discard_dirty_tabs_everywhere());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 1"})) << "a closing window is not asked";
}

TEST_F(MainWindowCloseTest, NothingIsAskedWhileAnUpdateInstallsOrARestartIsArmed) {
    keep_unsaved(false);
    zun_app::updates::UpdateService& service = zun_app::updates::UpdateService::instance();
    for (const bool installing : {true, false}) {
        MainWindow* window = make_window();
        type(open(window, "dirty.txt", "d"), QStringLiteral("x"));
        if (installing) service.enter_installing();
        else zun_app::app_restart::arm();
        EXPECT_TRUE(window->close()) << installing;
        EXPECT_TRUE(prompts.asked.empty()) << installing;
        service.cancel();
        zun_app::app_restart::disarm();
    }
}

TEST_F(MainWindowCloseTest, TabsWaitingForARecoveryAnswerAreProtectedByTheRecordOfTheLastRun) {
    MainWindow* window = make_window();
    EditorWidget* waiting = open(window, "waiting.txt", "w");
    type(waiting, QStringLiteral("edit "));
    ASSERT_TRUE(window->recovery_keeper()->flush(waiting));
    waiting->begin_recovery({});
    EditorWidget* unrecorded = open(window, "unrecorded.txt", "u");
    unrecorded->begin_recovery({});
    ASSERT_TRUE(waiting->is_dirty());
    ASSERT_TRUE(unrecorded->is_dirty());

    EXPECT_EQ(window->close_road().unprotected(window->close_road().dirty_tabs()), (QList<DocumentTab*>{unrecorded}));

    // Discard goes to the tabs asked about; the protected one keeps its record.
    const QString record = window->recovery_keeper()->file_of(waiting);
    prompts.unsaved_answers = {Unsaved::Discard};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 1"}));
    EXPECT_TRUE(QFile::exists(record));
}

TEST_F(MainWindowCloseTest, AcceptingTheCloseStopsTheWindowsSearch) {
    MainWindow* window = make_window();
    zun_app::FindInFilesDock* panel = window->side_panel().find_in_files();
    ASSERT_NE(panel, nullptr);
    panel->show_running(true);
    const quint64 epoch = panel->epoch();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(panel->epoch(), epoch + 1) << "reports of the running search are dropped from now on";
    EXPECT_TRUE(panel->worker()->cancel.load());
    EXPECT_FALSE(panel->running());
    EXPECT_TRUE(window->close_road().save_or_discard_dirty_tabs()) << "a closing window has nothing to ask";
}

// The questions' own boxes: their texts, their defaults, and what a box
// closed without a button means.
class CloseQuestionBoxTest : public ::testing::Test {
protected:
    // Runs `ask` while `answer` handles the box it shows.
    template <class Ask>
    auto with_box(Ask ask, std::function<void(QMessageBox*)> answer) {
        QTimer::singleShot(0, [answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            answer(box);
        });
        return ask();
    }
    zun_app::WindowPrompts dialogs = zun_app::WindowPrompts::dialogs();
};

TEST_F(CloseQuestionBoxTest, SaveBeforeClosingDefaultsToSaveAndDiscardsOnlyOnDiscard) {
    QString text;
    QAbstractButton* default_button = nullptr;
    const auto ask = [&] { return dialogs.ask_save_before_closing(nullptr, 1); };
    EXPECT_EQ(with_box(ask, [&](QMessageBox* box) {
                  text = box->text();
                  default_button = box->defaultButton();
                  EXPECT_EQ(box->textFormat(), Qt::PlainText);
                  EXPECT_EQ(default_button, box->button(QMessageBox::Save));
                  box->button(QMessageBox::Discard)->click();
              }),
              Unsaved::Discard);
    EXPECT_EQ(text, QStringLiteral("1 document(s) have unsaved changes. Save before closing?"));
    EXPECT_EQ(with_box(ask, [](QMessageBox* box) { box->button(QMessageBox::Save)->click(); }), Unsaved::Save);
    EXPECT_EQ(with_box(ask, [](QMessageBox* box) { box->reject(); }), Unsaved::Cancel);
    EXPECT_EQ(with_box(ask, [](QMessageBox* box) { box->done(QMessageBox::Discard); }), Unsaved::Cancel)
        << "a result without a click is no Discard";
}

TEST_F(CloseQuestionBoxTest, CloseAnywayDefaultsToNo) {
    const auto ask = [&] { return dialogs.confirm_close_unsaved(nullptr); };
    EXPECT_FALSE(with_box(ask, [](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Close"));
        EXPECT_EQ(box->text(), QStringLiteral("Document has unsaved changes. Close anyway?"));
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->defaultButton()->click();
    }));
    EXPECT_TRUE(with_box(ask, [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }));
    EXPECT_FALSE(with_box(ask, [](QMessageBox* box) { box->reject(); }));
}

TEST_F(CloseQuestionBoxTest, TheRefusalNamesTheFileAsPlainText) {
    const QString name = QStringLiteral("<b>R&D</b>.txt");
    with_box([&] { dialogs.refuse_save_over_tab(nullptr, name); return 0; }, [&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Save As"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), name + QStringLiteral(" is open in another tab. Close that tab or choose another name."));
        box->accept();
    });
}

}  // namespace
