// Recording the strip: when the window writes nothing, what it writes for
// file and untitled tabs, the active owner, and the restore-tabs setting.
#include <QSettings>

#include "app/sessions/session/session_object.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/text_view/editing/edit_controller.h"
#include "qt_message_capture.h"
#include "session_window_fixture.h"

namespace {

using zun_app::MainWindow;
using zun_test::qpath;
namespace session = zun_app::session;

class SessionRecordTest : public zun_test::SessionWindowTest {
protected:
    bool recorded() const { return QSettings().contains(session::kTabsKey); }
    QStringList recorded_paths() const {
        QStringList out;
        for (const session::TabRecord& tab : session::load().tabs) out << tab.path;
        return out;
    }
};

TEST_F(SessionRecordTest, NothingIsRecordedBeforeTheRestoreOutsideTheOwnerDuringAPassOrWhileSuspended) {
    const QString a = file("a.txt", "alpha\n");
    const QString b = file("b.txt", "beta\n");
    ASSERT_TRUE(window->open_road().open_file_in_tab(a));
    EXPECT_FALSE(recorded()) << "the start-up restore has not begun";

    auto other = make_window();
    other->session_recorder().set_session_owner();
    EXPECT_FALSE(other->session_recorder().session_owner()) << "the session was claimed by the first window";
    ASSERT_EQ(restore(*other), 1);
    ASSERT_TRUE(other->open_road().open_file_in_tab(b));
    EXPECT_FALSE(recorded()) << "a window that is not the session owner writes nothing";
    other.reset();

    window->session_restorer().restore_session_tabs();
    EXPECT_TRUE(window->session_recorder().restoring());
    window->session_recorder().persist_session_tabs();
    EXPECT_FALSE(recorded()) << "nothing is recorded while a pass runs";
    for (int i = 0; i < 50 && window->session_recorder().restoring(); ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(window->session_recorder().restoring());
    EXPECT_EQ(recorded_paths(), QStringList{a}) << "the pass's end records the tabs opened meanwhile";

    window->session_recorder().set_persist_suspended(true);
    ASSERT_TRUE(window->open_road().open_file_in_tab(b));
    EXPECT_EQ(recorded_paths(), QStringList{a}) << "suspended";
    window->session_recorder().set_persist_suspended(false);
    window->session_recorder().persist_session_tabs();
    EXPECT_EQ(recorded_paths(), (QStringList{a, b}));
}

TEST_F(SessionRecordTest, AnUnchangedStripWritesNothingAndAChangeWritesOnce) {
    ASSERT_EQ(restore(*window), 1);
    const QString a = file("a.txt", "alpha\n");
    const QString b = file("b.txt", "beta\n");
    ASSERT_TRUE(window->open_road().open_file_in_tab(a));
    ASSERT_TRUE(window->open_road().open_file_in_tab(b));
    ASSERT_EQ(session::load().active_index, 1);
    // Anything written from now on would replace this marker.
    QSettings().setValue(session::kTabsKey, QStringLiteral("marker"));
    window->session_recorder().persist_session_tabs();
    window->tabs()->setCurrentIndex(1);
    EXPECT_EQ(QSettings().value(session::kTabsKey).toString(), QStringLiteral("marker"));
    window->tabs()->setCurrentIndex(0);
    const session::SessionState state = session::load();
    ASSERT_EQ(state.tabs.size(), 2);
    EXPECT_EQ(state.active_index, 0);
    EXPECT_EQ(QSettings().value("session/activeOwner").toString(), QString());
}

TEST_F(SessionRecordTest, UntitledTabsAreRecordedOnlyWithUnsavedTextUnderTheirRecoveryId) {
    ASSERT_EQ(restore(*window), 1);
    const QString a = file("a.txt", "alpha\n");
    ASSERT_TRUE(window->open_road().open_file_in_tab(a));
    window->open_ways().on_action_new();
    auto* untitled = editor_at(*window, 1);
    ASSERT_NE(untitled, nullptr);
    untitled->title = QStringLiteral("Заметки 📝");
    window->session_recorder().persist_session_tabs();
    EXPECT_EQ(recorded_paths(), QStringList{a}) << "a clean untitled tab is not recorded";
    EXPECT_EQ(session::load().active_index, 0) << "an unrecorded current tab leaves the active tab as it was";

    untitled->edit_controller()->type_text(QStringLiteral("مرحبا 世界"));
    ASSERT_TRUE(untitled->is_dirty());
    const session::SessionState state = session::load();
    ASSERT_EQ(state.tabs.size(), 2) << "the dirty state change records the strip";
    EXPECT_EQ(state.tabs[1], (session::TabRecord{{}, {}, false, untitled->recovery_id, QStringLiteral("Заметки 📝")}));
    EXPECT_EQ(state.active_index, 1);
    EXPECT_EQ(window->session_recorder().active_keys().value(QString()), QStringLiteral("recovery:") + untitled->recovery_id);
}

TEST_F(SessionRecordTest, SwitchingRestoreTabsOffKeepsOnlyTabsWithUnsavedText) {
    ASSERT_EQ(restore(*window), 1);
    const QString a = file("a.txt", "alpha\n");
    const QString b = file("b.txt", "beta\n");
    ASSERT_TRUE(window->open_road().open_file_in_tab(a));
    ASSERT_TRUE(window->open_road().open_file_in_tab(b));
    editor_at(*window, 1)->edit_controller()->type_text(QStringLiteral("ж"));
    ASSERT_EQ(recorded_paths(), (QStringList{a, b}));

    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/session/restoreTabs"), false);
    const session::SessionState state = session::load();
    ASSERT_EQ(state.tabs.size(), 1) << "the reduced record is written at once";
    EXPECT_EQ(state.tabs[0].path, b);
    EXPECT_EQ(state.tabs[0].recovery, editor_at(*window, 1)->recovery_id);
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/session/restoreTabs"), true);
    EXPECT_EQ(recorded_paths(), (QStringList{a, b}));
}

TEST_F(SessionRecordTest, TabsOpenedMeanwhileAreAddedOnceAndTheFileOfACrashLeavesProjectRecordsOnly) {
    const QString a = file("a.txt", "alpha\n");
    record_globally({file_tab(a)}, 0);
    ASSERT_TRUE(window->open_road().open_file_in_tab(a));
    window->session_recorder().record_tabs_opened_meanwhile({QString()}, true);
    EXPECT_EQ(recorded_paths(), QStringList{a}) << "a file the record names is not added again";
    window->session_recorder().drop_from_session(a);
    EXPECT_EQ(recorded_paths(), QStringList{a}) << "the global record is left to the start-up";
}

}  // namespace
