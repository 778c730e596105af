// Tabs reopened from recovery records and orphan records: what comes back,
// what is refused with which log line, and that every refusal leaves the
// record file on disk; a record whose restore crashed the program is held
// on the banner until Restore Anyway.
#include <QPushButton>
#include <QSettings>

#include <functional>

#include "app/sessions/banner/quarantine_banner.h"
#include "app/sessions/journal/open_journal.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/text_view/editing/edit_controller.h"
#include "qt_message_capture.h"
#include "session_window_fixture.h"

namespace {

using zun_app::MainWindow;
using zun_test::qpath;
namespace session = zun_app::session;

class RecoveredTabTest : public zun_test::SessionWindowTest {
public:
    QString project_file() {
        const QString folder = qpath(scratch.path()) + QStringLiteral("/p/.zun");
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder + QStringLiteral("/.zunproject");
    }
    session::TabRecord with_recovery(session::TabRecord tab, const QString& id) {
        tab.recovery = id;
        return tab;
    }
};

struct Outcome {
    int tabs;                 // tabs in the strip after the pass
    bool dirty;               // the last tab has unsaved text
    bool record_kept;         // the record file is still on disk
    const char* log;          // a "recovery: " line that must appear once, or null
};

struct Case {
    const char* name;
    // Writes files and records; returns the record file that matters.
    std::function<QString(RecoveredTabTest&)> prepare;
    // Starts the pass, or calls the road directly; null runs the start-up restore.
    std::function<void(RecoveredTabTest&, const QString& record)> run;
    Outcome expected;
};

TEST_F(RecoveredTabTest, RecordsAndOrphansComeBackOrStayOnDiskWithAReason) {
    const Case cases[] = {
        {"untitled record with a title",
         [](RecoveredTabTest& t) {
             const QString id = new_id();
             t.record_globally({untitled_tab(id, QStringLiteral("Notes"))}, 0);
             return write_record(text_record({}, "", "новый текст 🙂\r\nשלום\r\n", false, "Notes"), id);
         },
         nullptr, {1, true, true, nullptr}},
        {"record whose file was deleted",
         [](RecoveredTabTest& t) {
             const QString gone = t.file("gone.txt", "old\n");
             const QString id = new_id();
             const QString record = write_record(text_record(gone, "old\n", "old\nnew\n", true), id);
             QFile::remove(gone);
             t.record_globally({t.with_recovery(file_tab(gone), id)}, 0);
             return record;
         },
         nullptr, {1, true, true, nullptr}},
        {"record equal to the file",
         [](RecoveredTabTest& t) {
             const QString same = t.file("same.txt", "same\n");
             const QString id = new_id();
             t.record_globally({t.with_recovery(file_tab(same), id)}, 0);
             return write_record(text_record(same, "same\n", "same\n", true), id);
         },
         nullptr, {1, false, false, nullptr}},
        {"notes.zunrec is never an orphan",
         [](RecoveredTabTest&) { return write_record(text_record({}, "", "x", false), QStringLiteral("notes")); },
         nullptr, {0, false, true, nullptr}},
        {"orphan in the application folder",
         [](RecoveredTabTest& t) {
             const QString x = t.file("x.txt", "x\n");
             return write_record(text_record(x, "x\n", "x\ny\n", true), new_id());
         },
         nullptr, {1, true, true, nullptr}},
        {"orphan in a project folder naming a file outside it",
         [](RecoveredTabTest& t) {
             const QString x = t.file("x.txt", "x\n");
             return write_record(text_record(x, "x\n", "x\ny\n", true), new_id(),
                                 zun_app::recovery_store::project_dir(t.project_file()));
         },
         [](RecoveredTabTest& t, const QString&) {
             t.run_pass(*t.window, [&t] { t.window->session_restorer().append_project_restore(t.project_file(), false); });
         },
         {0, false, true, "names a path outside the project; left as it is"}},
        {"orphan in both folders is queued once",
         [](RecoveredTabTest& t) {
             const QString id = new_id();
             const auto record = text_record({}, "", "twice?", false, "Twice");
             write_record(record, id, zun_app::recovery_store::project_dir(t.project_file()));
             return write_record(record, id);
         },
         [](RecoveredTabTest& t, const QString&) {
             t.run_pass(*t.window, [&t] {
                 t.window->session_restorer().restore_session_tabs();
                 t.window->session_restorer().append_project_restore(t.project_file(), true);
             });
         },
         {1, true, true, nullptr}},
        {"rich record without its plug-in",
         [](RecoveredTabTest& t) {
             auto record = text_record(qpath(t.scratch.path()) + "/report.docx", "", "x", false);
             record.kind = "plugin:docx";
             return write_record(record, new_id());
         },
         nullptr, {0, false, true, "no plugin opens"}},
        {"record of another file than the one queued",
         [](RecoveredTabTest& t) {
             const QString mine = t.file("mine.txt", "mine\n");
             const QString other = t.file("other.txt", "other\n");
             const QString id = new_id();
             t.record_globally({t.with_recovery(file_tab(mine), id)}, 0);
             return write_record(text_record(other, "other\n", "planted text\n", true), id);
         },
         nullptr, {1, false, true, "does not belong to its session record; left as it is"}},
        {"file already open with unsaved edits",
         [](RecoveredTabTest& t) {
             const QString open = t.file("open.txt", "open\n");
             EXPECT_TRUE(t.window->open_road().open_file_in_tab(open));
             editor_at(*t.window, 0)->edit_controller()->type_text(QStringLiteral("typed "));
             return write_record(text_record(open, "open\n", "open\nrecorded\n", true), new_id());
         },
         [](RecoveredTabTest& t, const QString& record) {
             const QString open = qpath(t.scratch.path()) + "/open.txt";
             t.window->session_restorer().restore_recovered_tab({t.with_recovery(file_tab(open), QFileInfo(record).completeBaseName()), {}},
                                             record);
         },
         {1, true, true, "is open with changes;"}},
        {"path this system cannot reach",
         [](RecoveredTabTest&) { return write_record(text_record("C:/work/a.txt", "", "x", false), new_id()); },
         [](RecoveredTabTest& t, const QString& record) {
             EXPECT_EQ(t.window->session_restorer().restore_recovered_tab({file_tab(QStringLiteral("C:/work/a.txt")), t.project_file()},
                                                       record),
                       nullptr);
         },
         {0, false, true, "names a path this system cannot reach; left as it is"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        QDir(qpath(scratch.path()) + QStringLiteral("/p")).removeRecursively();
        QSettings().remove(QStringLiteral("session"));
        SetUp();
        const QString record = c.prepare(*this);
        zun_test::QtMessageCapture log;
        if (c.run) c.run(*this, record);
        else ASSERT_EQ(restore(*window), 1);
        EXPECT_EQ(window->tabs()->count(), c.expected.tabs);
        EXPECT_EQ(QFile::exists(record), c.expected.record_kept);
        if (c.expected.log != nullptr) EXPECT_EQ(log.warnings().filter(c.expected.log).size(), 1) << log.all().join('\n').toStdString();
        else EXPECT_TRUE(log.warnings().filter("recovery:").isEmpty()) << log.warnings().join('\n').toStdString();
        if (c.expected.tabs > 0) {
            auto* tab = editor_at(*window, window->tabs()->count() - 1);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->is_dirty(), c.expected.dirty);
        }
        EXPECT_TRUE(warnings.isEmpty());
    }
}

TEST_F(RecoveredTabTest, AnUntitledTabComesBackUnderItsOldIdAndTheKeeperAdoptsItsRecord) {
    const QString id = new_id();
    record_globally({untitled_tab(id, QStringLiteral("Notes"))}, 0);
    const QString record = write_record(text_record({}, "", "первая строка\n第二行 🙂\n", false, "Notes"), id);
    ASSERT_EQ(restore(*window), 1);
    auto* tab = editor_at(*window, 0);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->path_empty());
    EXPECT_EQ(tab->title, QStringLiteral("Notes"));
    EXPECT_EQ(text_of(*tab), "первая строка\n第二行 🙂\n");
    EXPECT_EQ(tab->recovery_id, id);
    EXPECT_EQ(window->recovery_keeper()->file_of(tab), record);
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Notes*"));
    const session::SessionState state = session::load();
    ASSERT_EQ(state.tabs.size(), 1);
    EXPECT_EQ(state.tabs[0].recovery, id) << "recorded again under the same id";
}

TEST_F(RecoveredTabTest, ACrashWhileARecordIsRestoredHoldsItOnTheBannerUntilRestoreAnyway) {
    const QString path = file("crash.txt", "base\n");
    const QString id = new_id();
    const QString record = write_record(text_record(path, "base\n", "base\nunsaved\n", true), id);
    record_globally({with_recovery(file_tab(path), id)}, 0);
    ASSERT_EQ(restore(*window), 1);
    ASSERT_TRUE(QSettings().value("session/pendingOpen").toStringList().contains(record))
        << "the record's open attempt is still journalled for a while";

    // The program dies here; the next start charges the record with the crash.
    window.reset();
    // Every attempt still in flight is charged, the file's own among them;
    // the file is then let through again (as answering Open does), so that
    // the record's own hold shows.
    const QStringList struck = zun_app::journal::promote_pending();
    ASSERT_TRUE(struck.contains(record));
    EXPECT_TRUE(struck.contains(path));
    zun_app::journal::forget(path);
    zun_app::SessionRecorder::release_session_claim_for_tests();
    window = make_window();
    window->session_recorder().set_session_owner();
    zun_test::QtMessageCapture log;
    ASSERT_EQ(restore(*window), 1);
    EXPECT_EQ(log.warnings().filter("not restored: quarantined after a previous abnormal termination").size(), 1);
    ASSERT_EQ(window->tabs()->count(), 1) << "the file itself opens";
    EXPECT_FALSE(editor_at(*window, 0)->is_dirty()) << "but its unsaved text waits";
    EXPECT_TRUE(QFile::exists(record));
    auto* banner = window->notices().quarantine_banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->showing());
    EXPECT_TRUE(banner->text().contains("crash.txt"));
    EXPECT_EQ(window->session_restorer().held_recovery_file(), record);

    banner->findChild<QPushButton*>(QStringLiteral("qbRestoreAnyway"))->click();
    EXPECT_TRUE(window->session_restorer().held_recovery_file().isEmpty());
    EXPECT_FALSE(zun_app::journal::is_quarantined(record));
    EXPECT_EQ(window->tabs()->count(), 1);
    EXPECT_TRUE(editor_at(*window, 0)->is_dirty());
    EXPECT_EQ(text_of(*editor_at(*window, 0)), "base\nunsaved\n");
    EXPECT_EQ(window->recovery_keeper()->file_of(editor_at(*window, 0)), record);
}

}  // namespace
