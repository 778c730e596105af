// Values written in one run and read in the next. On Linux the store is an
// INI file, so every value comes back as a string (a one-entry list as a
// plain string): the typed readers must still give the right values.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

TEST(SettingsPersistence, TypedValuesAndAOneEntryRecentListSurviveARestart) {
    SettingsStore& store = SettingsStore::instance();
    zun_test::TempSettingsProfile next_run;
    {
        zun_test::TempSettingsProfile first_run;
        store.setValue("settings/indent/width", 8);
        store.setValue("settings/editor/wordWrap", true);
        store.setValue("settings/editor/lineNumbers", false);
        store.setValue("settings/font/editorLineHeight", 1.8);
        store.setValue("settings/editor/whitespace", "all");
        store.setValue("settings/file/encoding", "cp866");
        store.setValue("settings/file/recentFilesMax", 3);
        RecentFiles recent("recent/files");
        recent.load();
        recent.push("/home/u/notes, draft.txt");
        recent.flush();  // the list is written shortly after a push; this run ends here
        ASSERT_TRUE(QFile::exists(first_run.file()));
        // The next run reads the same bytes from disk; Qt's in-process cache
        // of the first file (which still holds typed values) is not involved.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(next_run.file()).path()));
        ASSERT_TRUE(QFile::copy(first_run.file(), next_run.file()));
    }
    ASSERT_EQ(QSettings().fileName(), next_run.file());

    QSettings raw;
    EXPECT_EQ(raw.value("settings/indent/width").metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(raw.value("recent/files").metaType(), QMetaType::fromType<QString>());

    const EditorSettings& editor = EditorSettings::instance();
    EXPECT_EQ(editor.indentWidth(), 8);
    EXPECT_TRUE(editor.wordWrapEnabled());
    EXPECT_FALSE(editor.lineNumbersVisible());
    EXPECT_TRUE(editor.currentLineVisible());
    EXPECT_EQ(editor.whitespaceMode(), EditorSettings::WhitespaceMode::All);
    EXPECT_EQ(editor.newDocumentEncoding(), editor::encoding::TextEncoding::Cp866);
    EXPECT_DOUBLE_EQ(FontManager::instance().editorLineHeightMult(), 1.8);

    RecentFiles recent("recent/files");
    EXPECT_EQ(recent.max(), 3);
    EXPECT_EQ(recent.items(), QStringList({"/home/u/notes, draft.txt"}));

    // Rewriting what was read back is no change.
    int signals_seen = 0;
    const auto connection = QObject::connect(&store, &SettingsStore::changed, [&] { ++signals_seen; });
    store.setValue("settings/indent/width", 8);
    store.setValue("settings/editor/wordWrap", true);
    store.setValue("settings/font/editorLineHeight", 1.8);
    QObject::disconnect(connection);
    EXPECT_EQ(signals_seen, 0);
}

}  // namespace
}  // namespace zun_app
