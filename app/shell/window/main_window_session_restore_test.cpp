// The session restore: the tabs come back in their recorded order, one per
// turn of the event loop, the recorded tab ends up in front, what is
// skipped, and the end of every pass.
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QtTest/QtTest>

#include "app/sessions/journal/open_journal.h"
#include "app/text_view/view/text_view.h"
#include "app/settings_themes/settings/settings_store.h"
#include "qt_message_capture.h"
#include "session_window_fixture.h"

namespace {

using zun_app::MainWindow;
using zun_test::qpath;
namespace session = zun_app::session;

class SessionRestoreTest : public zun_test::SessionWindowTest {};

TEST_F(SessionRestoreTest, TabsComeBackInTheirOrderOnePerTurnAndTheRecordedOneEndsInFront) {
    const QString a = file("a.txt", "alpha\n");
    const QString b = file("b.txt", "β\n");
    const QString c = file("c.txt", "γ\n");
    record_globally({file_tab(a), file_tab(b), file_tab(c)}, 1);

    // A probe timer of the event loop notes the tab count at every turn.
    QList<int> counts;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { counts << window->tabs()->count(); });
    QStringList opened;
    QObject::connect(window->tabs(), &zun_app::EditorTabWidget::tabsChanged, [&] {
        opened << path_of(window->tabs()->widget(window->tabs()->count() - 1));
    });
    probe.start(0);
    EXPECT_EQ(run_pass(*window, [&] {
                  window->session_restorer().restore_session_tabs();
                  EXPECT_EQ(window->tabs()->count(), 0) << "nothing opens before the event loop turns";
              }),
              1);
    probe.stop();

    EXPECT_EQ(opened, (QStringList{a, b, c}));
    EXPECT_EQ(tab_paths(*window), (QStringList{a, b, c}));
    EXPECT_EQ(path_of(window->tabs()->currentWidget()), b);
    for (qsizetype i = 1; i < counts.size(); ++i) ASSERT_LE(counts[i] - counts[i - 1], 1) << "turn " << i;
    EXPECT_EQ(counts.last(), 3);
    EXPECT_FALSE(window->session_recorder().restoring());
    EXPECT_TRUE(window->session_recorder().restore_started());
    EXPECT_TRUE(QSettings().value("session/pendingOpen").toStringList().contains(b)) << "the front tab holds the open marker";
}

TEST_F(SessionRestoreTest, AFileOpenedBeforeTheRestoreStaysInFrontAndEntersTheRecordAsActive) {
    const QString a = file("a.txt", "alpha\n");
    const QString b = file("b.txt", "beta\n");
    const QString f = file("f.txt", "from the command line\n");
    record_globally({file_tab(a), file_tab(b)}, 1);
    ASSERT_TRUE(window->open_road().open_file_in_tab(f));
    QStringList current_after_each;
    QObject::connect(window->tabs(), &QTabWidget::currentChanged,
                     [&] { current_after_each << path_of(window->tabs()->currentWidget()); });
    ASSERT_EQ(restore(*window), 1);
    EXPECT_EQ(tab_paths(*window), (QStringList{f, a, b}));
    EXPECT_EQ(current_after_each, (QStringList{a, b, f})) << "each restored tab becomes current as it opens";
    const session::SessionState state = session::load();
    ASSERT_EQ(state.tabs.size(), 3);
    EXPECT_EQ(state.tabs[2].path, f);
    EXPECT_EQ(state.active_index, 2);
    EXPECT_EQ(QSettings().value("session/activeOwner").toString(), QString());
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts[watched];
        return false;
    }
    QHash<QObject*, int> counts;
};

TEST_F(SessionRestoreTest, StepsTakeTurnsWithTimersAndATabTheNextStepReplacesIsNotPainted) {
    QList<session::TabRecord> records;
    for (int i = 0; i < 8; ++i) {
        records << file_tab(file("tab " + std::to_string(i) + " ملف.txt", "строка 🙂 第一行\n\tשורה שנייה\r\n"));
    }
    record_globally(records, 7);
    window->show();
    QCoreApplication::processEvents();

    PaintCounter paints;
    QList<QPointer<zun_app::EditorWidget>> opened;
    QObject::connect(window->tabs(), &zun_app::EditorTabWidget::tabsChanged, [&] {
        auto* tab = editor_at(*window, window->tabs()->count() - 1);
        if (tab == nullptr || opened.contains(tab)) return;
        opened << tab;
        tab->view()->viewport()->installEventFilter(&paints);
    });
    QStringList current_after_each;
    QObject::connect(window->tabs(), &QTabWidget::currentChanged,
                     [&] { current_after_each << path_of(window->tabs()->currentWidget()); });
    // A timer of the window's own, slower than a step under the sanitizers:
    // no two steps run between two of its ticks.
    QList<int> counts;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { counts << window->tabs()->count(); });
    probe.start(5);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(restore(*window), 1);
    const qint64 pass_ms = clock.elapsed();
    probe.stop();
    for (qsizetype i = 1; i < counts.size(); ++i) ASSERT_LE(counts[i] - counts[i - 1], 1) << "tick " << i;

    ASSERT_EQ(opened.size(), 8);
    QStringList paths;
    for (const session::TabRecord& record : records) paths << record.path;
    EXPECT_EQ(current_after_each, paths) << "each restored tab becomes current as it opens";
    for (const auto& tab : opened) {
        ASSERT_FALSE(tab.isNull());
        EXPECT_TRUE(tab->updatesEnabled()) << "no page stays held after the pass: " << qUtf8Printable(path_of(tab));
    }
    QWidget* front_view = opened.last()->view()->viewport();
    QTRY_VERIFY_WITH_TIMEOUT(paints.counts.value(front_view) > 0, 20000);
    int painted_behind = 0;
    for (qsizetype i = 0; i + 1 < opened.size(); ++i) painted_behind += paints.counts.value(opened[i]->view()->viewport()) > 0;
    // A long pass still shows the page in front once a second.
    EXPECT_LE(painted_behind, pass_ms / 1000 + 1) << "pass of " << pass_ms << " ms";
}

// The store's file as a crash at the start of each restored load leaves it.
struct LoadSnapshots {
    static inline QString store_file;
    static inline QList<std::pair<QString, QByteArray>> taken;
    static void take(const QString& path) {
        QFile file(store_file);
        taken.append({path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
    }
};

// The journal names a file while it opens; a program that dies inside the
// load of one restored tab must have that file struck at the next start,
// not the tabs restored before it (hidden by then).
TEST_F(SessionRestoreTest, ACrashWhileARestoredTabLoadsStrikesExactlyThatFile) {
    QStringList paths;
    QList<session::TabRecord> records;
    for (const char* name : {"первый.txt", "ثاني.md", "第三.txt", "четвёртый 🙂.txt", "fifth.txt"}) {
        paths << file(name, "строка 🙂 第一行\r\nשורה שנייה\r\n");
        records << file_tab(paths.last());
    }
    record_globally(records, 1);
    LoadSnapshots::store_file = profile.file();
    LoadSnapshots::taken.clear();
    zun_app::OpenRoad::set_load_probe(&LoadSnapshots::take);
    ASSERT_EQ(restore(*window), 1);
    zun_app::OpenRoad::set_load_probe(nullptr);

    ASSERT_EQ(LoadSnapshots::taken.size(), paths.size());
    QStringList loaded;
    for (const auto& [path, bytes] : LoadSnapshots::taken) {
        loaded << path;
        // What the next start finds: a store holding the file as it was.
        zun_test::TempSettingsProfile next_start;
        QDir().mkpath(QFileInfo(next_start.file()).path());
        QFile copy(next_start.file());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
        copy.close();
        EXPECT_EQ(zun_app::journal::promote_pending().join(QStringLiteral(" | ")).toStdString(), path.toStdString());
        for (const QString& other : paths)
            EXPECT_EQ(zun_app::journal::is_quarantined(other), other == path) << qUtf8Printable(other);
    }
    EXPECT_EQ(QSet<QString>(loaded.begin(), loaded.end()), QSet<QString>(paths.begin(), paths.end()));
    // After the pass only the tab in front holds the open marker.
    EXPECT_EQ(path_of(window->tabs()->currentWidget()), paths[1]);
    EXPECT_EQ(QSettings().value(zun_app::journal::kPendingKey).toStringList().join(QStringLiteral(" | ")).toStdString(),
              paths[1].toStdString());
}

// Recorded tabs that do not come back as they are, one case each.
TEST_F(SessionRestoreTest, SkippedAndConvertedTabs) {
    const std::string utf16{"\xFF\xFEh\0i\0\n\0", 8};
    struct Case {
        const char* name;
        QString encoding;        // recorded encoding id
        bool delete_file;        // the file is gone by the restore
        bool quarantine;         // the file crashed the previous run
        bool opens;              // a tab comes back
        const char* warning;     // a log line that says why, or null
        bool stays_recorded;     // still in the record after the pass
    };
    const Case cases[] = {
        {"plain", {}, false, false, true, nullptr, true},
        {"utf16", QStringLiteral("utf-16le"), false, false, true, nullptr, true},
        {"unknown", QStringLiteral("klingon-8"), false, false, true, "unknown encoding id klingon-8", true},
        {"deleted", {}, true, false, false, nullptr, true},
        {"quarantined", {}, false, true, false, "during session restore: quarantined", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QString path = file(std::string(c.name) + ".txt", c.encoding == "utf-16le" ? utf16 : "text\n");
        session::TabRecord tab = file_tab(path);
        tab.encoding = c.encoding;
        record_globally({tab}, 0);
        if (c.delete_file) QFile::remove(path);
        if (c.quarantine) {
            QSettings().setValue("session/pendingOpen", path);
            ASSERT_EQ(zun_app::journal::promote_pending(), QStringList{path});
        }
        zun_test::QtMessageCapture log;
        ASSERT_EQ(restore(*window), 1);
        EXPECT_EQ(window->tabs()->count(), c.opens ? 1 : 0);
        if (c.warning != nullptr) EXPECT_EQ(log.warnings().filter(c.warning).size(), 1) << log.all().join('\n').toStdString();
        else EXPECT_TRUE(log.warnings().filter(QRegularExpression("^(session|recovery|Skipping)")).isEmpty());
        EXPECT_TRUE(warnings.isEmpty()) << "the restore shows no message box";
        EXPECT_EQ(session::load().tabs.size(), c.stays_recorded ? 1 : 0);
        if (c.encoding == "utf-16le") {
            ASSERT_NE(editor_at(*window, 0), nullptr);
            EXPECT_EQ(editor_at(*window, 0)->current_encoding(), editor::encoding::TextEncoding::Utf16Le);
            EXPECT_EQ(editor_at(*window, 0)->forced_encoding(), editor::encoding::TextEncoding::Utf16Le)
                << "opened by the recorded choice";
        }
        if (c.delete_file) {
            window->open_ways().on_action_new();
            EXPECT_TRUE(session::load().tabs.isEmpty()) << "the deleted file leaves the record at the next change";
        }
    }
}

TEST_F(SessionRestoreTest, WithRestoreTabsOffOnlyTabsWithRecordsComeBack) {
    const QString a = file("a.txt", "alpha\n");
    const QString b = file("b.txt", "beta\n");
    const QString id = new_id();
    const QString record = write_record(text_record(b, "beta\n", "beta, changed\n", true), id);
    session::TabRecord kept = file_tab(b);
    kept.recovery = id;
    record_globally({file_tab(a), kept}, 0);
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/session/restoreTabs"), false);
    ASSERT_EQ(restore(*window), 1);
    ASSERT_EQ(tab_paths(*window), QStringList{b});
    EXPECT_EQ(text_of(*editor_at(*window, 0)), "beta, changed\n");
    EXPECT_TRUE(editor_at(*window, 0)->is_dirty());
    EXPECT_TRUE(QFile::exists(record));
}

// A project opened while the start-up restore runs adds its tabs to the pass
// and its active tab ends up in front; one closed during the pass withdraws
// its waiting tabs. (Its untitled tabs stand for all: a project's file tabs
// need an open project to own them.)
TEST_F(SessionRestoreTest, ProjectsOpenedOrClosedDuringAPassJoinOrLeaveIt) {
    const QString a = file("a.txt", "alpha\n");
    const QString b = file("b.txt", "beta\n");
    const QString zun = qpath(scratch.path()) + QStringLiteral("/p/.zun");
    ASSERT_TRUE(QDir().mkpath(zun));
    const QString project = zun + QStringLiteral("/.zunproject");
    const QString first = new_id();
    const QString second = new_id();
    const QString folder = zun_app::recovery_store::project_dir(project);
    write_record(text_record({}, "", "первая\n", false, "One"), first, folder);
    write_record(text_record({}, "", "вторая\n", false, "Two"), second, folder);
    session::SessionState recorded;
    recorded.tabs = {untitled_tab(first, "One"), untitled_tab(second, "Two")};
    recorded.active_index = 1;
    ASSERT_TRUE(session::save(session::Target{zun + QStringLiteral("/.zunsession")}, recorded));

    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed during the pass" : "opened during the pass");
        TearDown();
        SetUp();
        record_globally({file_tab(a), file_tab(b)}, 0);
        ASSERT_EQ(run_pass(*window,
                           [&] {
                               window->session_restorer().restore_session_tabs();
                               window->session_restorer().append_project_restore(project, true);
                               if (closed) window->session_restorer().drop_restore_of(project);
                           }),
                  1);
        if (closed) {
            EXPECT_EQ(tab_paths(*window), (QStringList{a, b})) << "none of the project's tabs opened";
            continue;
        }
        ASSERT_EQ(window->tabs()->count(), 4);
        auto* current = qobject_cast<zun_app::EditorWidget*>(window->tabs()->currentWidget());
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->title, QStringLiteral("Two")) << "the opened project's active tab is in front";
        EXPECT_EQ(text_of(*current), "вторая\n");
    }
}

TEST_F(SessionRestoreTest, ASecondStartDuringAPassIsRefusedAndEveryPassEndsOnce) {
    const QString a = file("a.txt", "alpha\n");
    record_globally({file_tab(a)}, 0);
    zun_test::QtMessageCapture log;
    EXPECT_EQ(run_pass(*window,
                       [&] {
                           window->session_restorer().restore_session_tabs();
                           window->session_restorer().restore_session_tabs();
                       }),
              1);
    EXPECT_EQ(log.warnings().filter("Session restore already in progress; ignoring re-entry").size(), 1);
    EXPECT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(restore(*window), 1) << "after the pass a new one may start";

    auto empty = make_window();
    EXPECT_EQ(restore(*empty), 1) << "a pass with nothing to restore ends too";
}

}  // namespace
