#include "app/settings_themes/settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/settings_catalogue.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

TEST(SettingsCatalogue, HoldsEveryKeyWithItsTypeAndDefault) {
    struct Row {
        const char* key;
        QVariant value;
    };
    const auto s = [](const char* t) { return QVariant(QString::fromUtf8(t)); };
    const Row rows[] = {
        {"settings/appearance/density", s("comfortable")},
        {"settings/appearance/accent", s("#4c8dff")},
        {"settings/appearance/language", s("en")},
        {"settings/font/editorFamily", s("Menlo, Consolas, monospace")},
        {"settings/font/editorSize", 11},
        {"settings/font/editorLineHeight", 1.5},
        {"settings/font/uiFamily", s("system-ui")},
        {"settings/font/uiSize", 13},
        {"settings/font/panelFamily", s("system-ui")},
        {"settings/font/panelSize", 12},
        {"settings/editor/lineNumbers", true},
        {"settings/editor/currentLine", true},
        {"settings/editor/wordWrap", false},
        {"settings/editor/whitespace", s("selection")},
        {"settings/editor/wrapIndent", s("none")},
        {"settings/editor/foldMarkers", true},
        {"settings/editor/caretWidth", 2},
        {"settings/editor/eolMarkers", false},
        {"settings/editor/ligatures", true},
        {"settings/editor/cellGrid", true},
        {"settings/indent/autoDetect", true},
        {"settings/indent/type", s("spaces")},
        {"settings/indent/width", 4},
        {"settings/indent/autoIndent", true},
        {"settings/file/encoding", s("utf-8")},
        {"settings/file/eol", s("lf")},
        {"settings/file/bigFileMiB", 16},
        {"settings/session/restoreTabs", true},
        {"settings/session/keepUnsaved", true},
        {"settings/file/recentFilesMax", 5},
        {"settings/file/indexCache", true},
        {"settings/file/watchExternalChanges", true},
        {"settings/autosave/enabled", false},
        {"settings/autosave/intervalSec", 30},
        {"settings/search/caseSensitive", false},
        {"settings/search/wholeWord", false},
        {"settings/search/regex", false},
        {"settings/search/wrap", true},
        {"settings/search/highlight", true},
        {"settings/search/persistHistory", false},
        {"settings/search/autoScope", false},
        {"settings/search/useGitignore", true},
        {"settings/search/showFragment", false},
        {"settings/search/autoDefenderExclude", false},
        {"settings/reading/pageWidth", 680},
        {"settings/reading/zoomPct", 100},
        {"settings/reading/colorPreset", s("theme")},
        {"settings/lsp/enabled", false},
        {"settings/lsp/clangdPath", s("clangd")},
        {"settings/updates/auto", true},
        {"settings/updates/interval", s("week")},
    };
    const QHash<QString, QVariant> defaults = settings::default_settings();
    EXPECT_EQ(defaults.size(), 51);
    EXPECT_EQ(std::size(rows), 51u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto it = defaults.constFind(QString::fromLatin1(row.key));
        ASSERT_NE(it, defaults.cend());
        EXPECT_EQ(it->metaType(), row.value.metaType());
        EXPECT_EQ(*it, row.value);
    }
}

class SettingsStoreTest : public ::testing::Test {
protected:
    zun_test::TempSettingsProfile profile;
    SettingsStore& store = SettingsStore::instance();
};

TEST_F(SettingsStoreTest, FreshProfileGivesTypedDefaultsAndInvalidForUnknownKeys) {
    ASSERT_TRUE(profile.valid());
    const QVariant caret = store.value("settings/editor/caretWidth");
    EXPECT_EQ(caret.metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(caret.toInt(), 2);
    EXPECT_FALSE(store.value("settings/no/such/key").isValid());
    EXPECT_FALSE(store.value("recent/files").isValid());
}

TEST_F(SettingsStoreTest, WritingTheDefaultOnAFreshProfileStoresAndEmitsNothing) {
    QSignalSpy spy(&store, &SettingsStore::changed);
    store.setValue("settings/editor/caretWidth", 2);
    store.setValue("settings/indent/width", QStringLiteral("4"));
    store.reset_key("settings/editor/caretWidth");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(QSettings().contains("settings/editor/caretWidth"));
    EXPECT_FALSE(QSettings().contains("settings/indent/width"));
    EXPECT_FALSE(QFile::exists(profile.file()));
}

// Each row starts from a fresh profile, optionally with a raw stored value
// (as another QSettings user or a previous run would leave it).
TEST(SettingsStoreChangeDetection, CountsValuesEqualOnlyWhenTheComparisonIsLossless) {
    struct Row {
        const char* what;
        const char* key;
        QVariant stored;  // invalid: not stored
        QVariant written;
        bool changes;
    };
    const QVariant none;
    const Row rows[] = {
        {"string 4 over the integer default 4", "settings/indent/width", none, QStringLiteral("4"), false},
        {"integer 8 over the default 4", "settings/indent/width", none, 8, true},
        {"integer 8 over a stored 8", "settings/indent/width", 8, 8, false},
        {"string 8 over a stored integer 8", "settings/indent/width", 8, QStringLiteral("8"), false},
        {"double 8.0 over a stored string 8", "settings/indent/width", QStringLiteral("8"), 8.0, false},
        {"bool true over a stored string true", "settings/editor/wordWrap", QStringLiteral("true"), true, false},
        {"bool true over a stored string yes", "settings/editor/wordWrap", QStringLiteral("yes"), true, true},
        {"integer 2 over the double default 1.5", "settings/font/editorLineHeight", none, 2, true},
        {"integer 1 over a stored double 1.4", "settings/font/editorLineHeight", 1.4, 1, true},
        {"double 1.5 over a stored string 1.5", "settings/font/editorLineHeight", QStringLiteral("1.5"), 1.5, false},
        {"string 1.50 over a stored double 1.5", "settings/font/editorLineHeight", 1.5, QStringLiteral("1.50"), true},
        {"invalid over a valid default", "settings/editor/caretWidth", none, none, true},
        {"invalid over an unknown unstored key", "settings/x/unknown", none, none, false},
        {"a value over an unknown unstored key", "settings/x/unknown", none, 0, true},
    };
    SettingsStore& store = SettingsStore::instance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        zun_test::TempSettingsProfile profile;
        const QString key = QString::fromLatin1(row.key);
        if (row.stored.isValid()) QSettings().setValue(key, row.stored);
        QSignalSpy spy(&store, &SettingsStore::changed);
        store.setValue(key, row.written);
        ASSERT_EQ(spy.count(), row.changes ? 1 : 0);
        if (row.changes) {
            EXPECT_EQ(spy.at(0).at(0).toString(), key);
            EXPECT_TRUE(QSettings().contains(key));
            EXPECT_EQ(QSettings().value(key), row.written);
        }
    }
}

TEST_F(SettingsStoreTest, AChangeIsWrittenAndSignalledOnceAndListenersSeeIt) {
    QSignalSpy spy(&store, &SettingsStore::changed);
    int seen_in_slot = 0;
    const auto connection = QObject::connect(&store, &SettingsStore::changed, [&](const QString& key) {
        seen_in_slot = store.value(key).toInt();
    });
    store.setValue("settings/indent/width", 8);
    store.setValue("settings/indent/width", 8);
    QObject::disconnect(connection);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("settings/indent/width"));
    EXPECT_EQ(seen_in_slot, 8);
    EXPECT_EQ(QSettings().value("settings/indent/width").toInt(), 8) << "every reader sees it at once";
}

// The file follows a burst of changes once, by itself, and holds the last
// value of each key; a store that goes writes what is still pending.
TEST_F(SettingsStoreTest, TheFileFollowsABurstOfChangesOnceAndBeforeTheStoreGoes) {
    const auto on_disk = [&] {
        QFile file(profile.file());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    for (int width = 5; width <= 8; ++width) store.setValue("settings/indent/width", width);
    store.setValue("settings/file/encoding", QStringLiteral("windows-1251"));
    EXPECT_TRUE(store.has_pending_changes());
    EXPECT_FALSE(QFile::exists(profile.file())) << "not before the delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.has_pending_changes(); }, 60000));
    EXPECT_TRUE(on_disk().contains("width=8")) << on_disk().toStdString();
    EXPECT_TRUE(on_disk().contains("encoding=windows-1251")) << on_disk().toStdString();

    {
        SettingsStore own;
        own.setValue("settings/reading/zoomPct", 150);
        EXPECT_FALSE(on_disk().contains("zoomPct")) << on_disk().toStdString();
    }
    EXPECT_TRUE(on_disk().contains("zoomPct=150")) << on_disk().toStdString();
}

TEST_F(SettingsStoreTest, ResetKeyRemovesAStoredKeyAndFallsBackToTheTypedDefault) {
    QSettings().setValue("settings/indent/width", QStringLiteral("4"));  // equal to the default
    QSignalSpy spy(&store, &SettingsStore::changed);
    store.reset_key("settings/indent/width");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(QSettings().contains("settings/indent/width"));
    const QVariant value = store.value("settings/indent/width");
    EXPECT_EQ(value.metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(value.toInt(), 4);
    store.reset_key("settings/indent/width");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SettingsStoreTest, AValueWrittenByAnotherSettingsUserIsSeenAtTheNextRead) {
    EXPECT_EQ(store.value("settings/reading/zoomPct").toInt(), 100);
    QSettings().setValue("settings/reading/zoomPct", 125);
    EXPECT_EQ(store.value("settings/reading/zoomPct").toInt(), 125);
}

TEST_F(SettingsStoreTest, AFailedWriteIsLoggedAndStillSignalled) {
    // The organisation folder is a plain file, so the store's file cannot be
    // created (this holds even for root, unlike permission bits).
    QFile blocker(profile.path() + "/Pellor");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy spy(&store, &SettingsStore::changed);
    testing::internal::CaptureStderr();
    store.setValue("settings/indent/width", 8);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(store.value("settings/indent/width").toInt(), 8);
    store.flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[WARN][settings] cannot write settings/indent/width to "), std::string::npos) << log;
}

}  // namespace
}  // namespace zun_app
