#include "app/settings_themes/settings/font_manager.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/settings_store.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

const QString kSymbols = QString::fromLatin1(kSymbolFallbackFamily);

bool installed(const QString& family) { return QFontDatabase::hasFamily(family); }

// Restores the application font that a test changes.
class AppFontGuard {
public:
    AppFontGuard() : saved_(QApplication::font()) {}
    ~AppFontGuard() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

// Families named in a spec keep their order and letter case; generic names
// set the hint and are dropped. Rows whose named families are all missing
// also get one installed stand-in before the symbol font (checked below).
TEST(FontFromSpec, FollowsTheFamilyListGrammar) {
    if (!installed("DejaVu Sans Mono") || !installed("DejaVu Serif") || !installed("DejaVu Sans"))
        GTEST_SKIP() << "needs the DejaVu fonts";
    struct Row {
        const char* spec;
        int size;
        bool mono;
        QStringList named;  // empty: the application's default family, no fallback
        QFont::StyleHint hint;
        bool fixed;
    };
    const QFont::StyleHint any = QFont::AnyStyle;
    const Row rows[] = {
        {"Menlo, Consolas, monospace", 11, true, {"Menlo", "Consolas"}, QFont::Monospace, true},
        {"system-ui", 13, false, {}, QFont::SansSerif, false},
        {"\"DejaVu Sans Mono\" , 'DejaVu Serif',,DejaVu Sans", 10, false,
         {"DejaVu Sans Mono", "DejaVu Serif", "DejaVu Sans"}, any, false},
        {"DejaVu Sans, MONOSPACE", 10, false, {"DejaVu Sans"}, QFont::Monospace, false},
        {"DejaVu Sans, 'monospace'", 10, false, {"DejaVu Sans"}, QFont::Monospace, false},
        {"DejaVu Sans, \" Sans-Serif \"", 10, false, {"DejaVu Sans"}, QFont::SansSerif, false},
        {"ui-monospace, Menlo", 11, true, {"Menlo"}, QFont::SansSerif, true},
        {"Menlo, serif", 11, true, {"Menlo"}, QFont::Serif, true},
        {"Menlo", 11, true, {"Menlo"}, QFont::Monospace, true},
        {"serif, monospace", 11, false, {}, QFont::Monospace, false},
        {"", 11, true, {}, QFont::Monospace, true},
        {"DejaVu Sans Mono", 0, true, {"DejaVu Sans Mono"}, QFont::Monospace, true},
        {"DejaVu Sans Mono", -3, true, {"DejaVu Sans Mono"}, QFont::Monospace, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spec);
        const QFont font = font_from_spec(QString::fromUtf8(row.spec), row.size, row.mono);
        const QStringList families = font.families();
        if (row.named.isEmpty()) {
            EXPECT_EQ(families, QFont().families());
        } else {
            ASSERT_GE(families.size(), row.named.size() + 1);
            EXPECT_EQ(families.mid(0, row.named.size()), row.named);
            EXPECT_EQ(families.back(), kSymbols);
            const bool any_named = std::any_of(row.named.cbegin(), row.named.cend(), installed);
            EXPECT_EQ(families.size(), row.named.size() + (any_named ? 1 : 2));
        }
        EXPECT_EQ(font.styleHint(), row.hint);
        EXPECT_EQ(font.fixedPitch(), row.fixed);
        EXPECT_EQ(font.pointSize(), row.size > 0 ? row.size : QFont().pointSize());
    }
}

// On a machine without the default editor families (Linux has neither Menlo
// nor Consolas) the symbol font must not become the editor's text font.
TEST(FontFromSpec, MissingEditorFamiliesFallBackToAnInstalledMonospaceFamily) {
    for (const char* family : {"Menlo", "Consolas"})
        if (installed(family)) GTEST_SKIP() << family << " is installed";
    const QFont font = font_from_spec("Menlo, Consolas, monospace", 11, true);
    const QStringList families = font.families();
    ASSERT_EQ(families.size(), 4) << families.join(", ").toStdString();
    const QString stand_in = families.at(2);
    EXPECT_TRUE(installed(stand_in));
    EXPECT_TRUE(QFontDatabase::isFixedPitch(stand_in)) << stand_in.toStdString();
    EXPECT_NE(stand_in.compare(kSymbols, Qt::CaseInsensitive), 0);
    EXPECT_EQ(families.at(3), kSymbols);
    EXPECT_EQ(QFontInfo(font).family(), stand_in);

    // The same holds for fonts without a generic name.
    const QStringList ui = font_from_spec("Helvetica Neue", 13, false).families();
    ASSERT_EQ(ui.size(), 3);
    EXPECT_TRUE(installed(ui.at(1)));
}

class FontManagerTest : public ::testing::Test {
protected:
    zun_test::TempSettingsProfile profile;
    AppFontGuard app_font;
    FontManager& fonts = FontManager::instance();
    SettingsStore& store = SettingsStore::instance();
};

TEST_F(FontManagerTest, FontsFollowTheirKeys) {
    store.setValue("settings/font/editorFamily", "DejaVu Sans Mono");
    store.setValue("settings/font/editorSize", 14);
    store.setValue("settings/font/uiSize", 9);
    QSettings().setValue("settings/font/panelSize", QStringLiteral("17"));  // as a restart gives it back
    const QFont editor = fonts.editorFont();
    EXPECT_EQ(editor.families().front(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(editor.pointSize(), 14);
    EXPECT_TRUE(editor.fixedPitch());
    EXPECT_EQ(fonts.uiFont().pointSize(), 9);
    EXPECT_FALSE(fonts.uiFont().fixedPitch());
    EXPECT_EQ(fonts.panelFont().pointSize(), 17);
    EXPECT_EQ(fonts.panelFont().styleHint(), QFont::SansSerif);
}

TEST_F(FontManagerTest, LineHeightIsAFiniteMultipleInASaneRange) {
    struct Row {
        QVariant stored;
        double expected;
    };
    const Row rows[] = {
        {QVariant(), 1.5},
        {1.8, 1.8},
        {QStringLiteral("1.2"), 1.2},
        {2, 2.0},
        {QStringLiteral("nan"), 1.5},
        {QStringLiteral("inf"), 1.5},
        {QStringLiteral("-inf"), 1.5},
        {QStringLiteral("1e300"), 4.0},
        {QStringLiteral("tall"), 1.5},
        {0.0, 1.5},
        {-2.0, 1.5},
        {0.1, 0.5},
        {9.0, 4.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        if (row.stored.isValid())
            QSettings().setValue("settings/font/editorLineHeight", row.stored);
        else
            QSettings().remove("settings/font/editorLineHeight");
        EXPECT_DOUBLE_EQ(fonts.editorLineHeightMult(), row.expected);
    }
}

TEST_F(FontManagerTest, InterfaceKeysSetTheApplicationFontBeforeSignalling) {
    QSignalSpy spy(&fonts, &FontManager::fontsChanged);
    int size_seen_in_slot = 0;
    const auto connection = QObject::connect(&fonts, &FontManager::fontsChanged,
                                             [&] { size_seen_in_slot = QApplication::font().pointSize(); });
    store.setValue("settings/font/uiSize", 21);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(size_seen_in_slot, 21);

    store.setValue("settings/font/panelSize", 19);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(QApplication::font().pointSize(), 21);

    for (const char* key : {"settings/font/editorFamily", "settings/font/editorSize",
                            "settings/font/editorLineHeight", "settings/font/panelFamily"})
        store.setValue(key, "3");
    EXPECT_EQ(spy.count(), 6);
    store.setValue("settings/editor/caretWidth", 3);
    EXPECT_EQ(spy.count(), 6);
    QObject::disconnect(connection);
}

TEST_F(FontManagerTest, RegisteringTwiceIsHarmlessAndKnowsTheSymbolFontOnlyWhenItExists) {
    const bool resource = QFile::exists(":/fonts/ZunSymbols.ttf");
    const bool before = fonts.symbolFontAvailable();
    fonts.registerUserFonts();
    fonts.registerUserFonts();
    EXPECT_EQ(fonts.symbolFontAvailable(), before || resource);
    fonts.applyGlobal();
    EXPECT_EQ(QApplication::font().pointSize(), 13);
}

}  // namespace
}  // namespace zun_app
