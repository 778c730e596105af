#include "app/settings_themes/settings/editor_settings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/settings_store.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

using editor::encoding::TextEncoding;
using editor::layout::WrapIndentMode;

// Collects the Qt warnings logged while it lives.
class WarningCatcher {
public:
    WarningCatcher() {
        messages().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) messages().append(text);
        });
    }
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

class EditorSettingsTest : public ::testing::Test {
protected:
    zun_test::TempSettingsProfile profile;
    EditorSettings& settings = EditorSettings::instance();
};

TEST_F(EditorSettingsTest, FreshProfileDefaults) {
    WarningCatcher warnings;
    EXPECT_TRUE(settings.lineNumbersVisible());
    EXPECT_TRUE(settings.currentLineVisible());
    EXPECT_TRUE(settings.foldMarkersVisible());
    EXPECT_TRUE(settings.ligatures());
    EXPECT_TRUE(settings.cellGrid());
    EXPECT_TRUE(settings.indexCacheEnabled());
    EXPECT_TRUE(settings.watchExternalChangesEnabled());
    EXPECT_TRUE(settings.indentAutoDetect());
    EXPECT_FALSE(settings.wordWrapEnabled());
    EXPECT_FALSE(settings.eolMarkersVisible());
    EXPECT_EQ(settings.whitespaceMode(), EditorSettings::WhitespaceMode::Selection);
    EXPECT_EQ(settings.wrapIndentMode(), WrapIndentMode::None);
    EXPECT_EQ(settings.caretWidth(), 2);
    EXPECT_EQ(settings.indentType(), EditorSettings::IndentType::Spaces);
    EXPECT_EQ(settings.indentWidth(), 4);
    EXPECT_EQ(settings.newDocumentEncoding(), TextEncoding::Utf8);
    EXPECT_TRUE(WarningCatcher::messages().isEmpty());
}

TEST(EditorSettingsParse, EachGetterFollowsItsRule) {
    const EditorSettings& s = EditorSettings::instance();
    const auto whitespace = [&s] { return int(s.whitespaceMode()); };
    const auto wrap_indent = [&s] { return int(s.wrapIndentMode()); };
    const auto caret = [&s] { return s.caretWidth(); };
    const auto indent_type = [&s] { return int(s.indentType()); };
    const auto indent_width = [&s] { return s.indentWidth(); };
    const auto encoding = [&s] { return int(s.newDocumentEncoding()); };
    const auto word_wrap = [&s] { return int(s.wordWrapEnabled()); };
    struct Row {
        const char* key;
        QVariant stored;
        std::function<int()> read;
        int expected;
    };
    const auto str = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
    const Row rows[] = {
        {"settings/editor/whitespace", str("none"), whitespace, 0},
        {"settings/editor/whitespace", str("all"), whitespace, 2},
        {"settings/editor/whitespace", str("All"), whitespace, 1},
        {"settings/editor/whitespace", str(""), whitespace, 1},
        {"settings/editor/wrapIndent", str("same"), wrap_indent, 1},
        {"settings/editor/wrapIndent", str("deep"), wrap_indent, 2},
        {"settings/editor/wrapIndent", str("Deep"), wrap_indent, 0},
        {"settings/editor/caretWidth", 0, caret, 1},
        {"settings/editor/caretWidth", -5, caret, 1},
        {"settings/editor/caretWidth", str("wide"), caret, 1},
        {"settings/editor/caretWidth", 3, caret, 3},
        {"settings/editor/caretWidth", str("3"), caret, 3},
        {"settings/editor/caretWidth", 9, caret, 4},
        {"settings/indent/type", str("tabs"), indent_type, 0},
        {"settings/indent/type", str("Tabs"), indent_type, 1},
        {"settings/indent/width", 0, indent_width, 4},
        {"settings/indent/width", -2, indent_width, 4},
        {"settings/indent/width", 1, indent_width, 1},
        {"settings/indent/width", str("8"), indent_width, 8},
        {"settings/indent/width", 32, indent_width, 32},
        {"settings/indent/width", 64, indent_width, 32},
        {"settings/indent/width", str("2147483647"), indent_width, 32},
        {"settings/file/encoding", str("windows-1251"), encoding, int(TextEncoding::Windows1251)},
        {"settings/file/encoding", str("Latin-1"), encoding, int(TextEncoding::Windows1252)},
        {"settings/editor/wordWrap", str("true"), word_wrap, 1},
        {"settings/editor/wordWrap", str("false"), word_wrap, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.stored.toString().toStdString());
        zun_test::TempSettingsProfile profile;
        QSettings().setValue(QString::fromLatin1(row.key), row.stored);
        EXPECT_EQ(row.read(), row.expected);
    }
}

TEST_F(EditorSettingsTest, AnUnknownEncodingWarnsOnEveryCallAndGivesUtf8) {
    QSettings().setValue("settings/file/encoding", QStringLiteral("koi8-%s"));
    WarningCatcher warnings;
    EXPECT_EQ(settings.newDocumentEncoding(), TextEncoding::Utf8);
    EXPECT_EQ(settings.newDocumentEncoding(), TextEncoding::Utf8);
    const QString expected = QStringLiteral("settings: unknown settings/file/encoding value \"koi8-%s\" - using utf-8");
    EXPECT_EQ(WarningCatcher::messages(), QStringList({expected, expected}));
    EXPECT_EQ(QSettings().value("settings/file/encoding").toString(), QStringLiteral("koi8-%s"));
}

TEST_F(EditorSettingsTest, OnlyDisplayLayoutAndIndentationKeysRaiseChanged) {
    SettingsStore& store = SettingsStore::instance();
    QSignalSpy spy(&settings, &EditorSettings::changed);
    const QVariantMap notifying = {
        {"settings/editor/lineNumbers", false}, {"settings/editor/currentLine", false},
        {"settings/editor/foldMarkers", false}, {"settings/editor/eolMarkers", true},
        {"settings/editor/whitespace", "all"},  {"settings/editor/caretWidth", 3},
        {"settings/editor/wordWrap", true},     {"settings/editor/wrapIndent", "deep"},
        {"settings/editor/ligatures", false},   {"settings/editor/cellGrid", false},
        {"settings/indent/autoDetect", false},  {"settings/indent/type", "tabs"},
        {"settings/indent/width", 2},
    };
    ASSERT_EQ(notifying.size(), 13);
    for (auto it = notifying.cbegin(); it != notifying.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const int before = spy.count();
        store.setValue(it.key(), it.value());
        EXPECT_EQ(spy.count(), before + 1);
    }
    const int after_notifying = spy.count();
    store.setValue("settings/file/indexCache", false);
    store.setValue("settings/file/watchExternalChanges", false);
    store.setValue("settings/file/encoding", "cp866");
    store.setValue("settings/search/regex", true);
    store.setValue("settings/editor/wrapIndent", "deep");  // unchanged: the store stays silent
    EXPECT_EQ(spy.count(), after_notifying);
    store.reset_key("settings/editor/wrapIndent");
    EXPECT_EQ(spy.count(), after_notifying + 1);
    EXPECT_EQ(settings.wrapIndentMode(), WrapIndentMode::None);
}

}  // namespace
}  // namespace zun_app
