#include "app/settings_themes/themes/palette_stylesheet.h"

#include <QFile>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/themes/ui_theme_document.h"

namespace zun_app {
namespace {

ThemeTokens tokens_of(const char* resource, ThemeMode mode) {
    QFile file{QLatin1String(resource)};
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << resource;
    std::optional<ThemeTokens> tokens = parse_theme_tokens(file.readAll(), mode, nullptr);
    EXPECT_TRUE(tokens);
    return tokens.value_or(ThemeTokens());
}

TEST(BuildStylesheet, MatchesTheTemplateForEachThemeAndMode) {
    const struct {
        const char* resource;
        ThemeMode mode;
        const char* sheet;
    } rows[] = {
        {kSlateThemeResource, ThemeMode::Dark,
         "QMenu { background:rgba(35,39,47,1.000); color:rgba(203,209,218,1.000); border:1px solid "
         "rgba(255,255,255,0.070); }"
         "QMenu::item:selected { background:rgba(76,141,255,0.160); }"
         "QMenu::item:disabled { color:rgba(89,96,103,1.000); background:transparent; }"
         "QMenuBar { background:rgba(22,24,29,1.000); color:rgba(203,209,218,1.000); }"
         "QMenuBar::item:selected { background:rgba(76,141,255,0.160); }"
         "QMenuBar::item:disabled { color:rgba(89,96,103,1.000); }"
         "QToolBar { background:rgba(22,24,29,1.000); border:0; }"
         "QStatusBar { background:rgba(22,24,29,1.000); color:rgba(136,143,155,1.000); }"
         "QLineEdit { background:rgba(27,30,36,1.000); color:rgba(203,209,218,1.000); border:1px solid "
         "rgba(255,255,255,0.070); border-radius:6px; }"
         "QLineEdit:focus { border:1px solid rgba(76,141,255,1.000); }"
         "QScrollBar::handle { background:rgba(255,255,255,0.130); border-radius:6px; }"
         "QTabBar::tab { background:rgba(22,24,29,1.000); color:rgba(136,143,155,1.000); padding:4px 10px; }"
         "QTabBar::tab:selected { background:rgba(35,39,47,1.000); color:rgba(203,209,218,1.000); }"},
        {kSlateThemeResource, ThemeMode::Light,
         "QMenu { background:rgba(255,255,255,1.000); color:rgba(43,48,58,1.000); border:1px solid "
         "rgba(20,24,32,0.100); }"
         "QMenu::item:selected { background:rgba(47,111,224,0.110); }"
         "QMenu::item:disabled { color:rgba(154,161,171,1.000); background:transparent; }"
         "QMenuBar { background:rgba(237,239,242,1.000); color:rgba(43,48,58,1.000); }"
         "QMenuBar::item:selected { background:rgba(47,111,224,0.110); }"
         "QMenuBar::item:disabled { color:rgba(154,161,171,1.000); }"
         "QToolBar { background:rgba(237,239,242,1.000); border:0; }"
         "QStatusBar { background:rgba(237,239,242,1.000); color:rgba(107,114,128,1.000); }"
         "QLineEdit { background:rgba(255,255,255,1.000); color:rgba(43,48,58,1.000); border:1px solid "
         "rgba(20,24,32,0.100); border-radius:6px; }"
         "QLineEdit:focus { border:1px solid rgba(47,111,224,1.000); }"
         "QScrollBar::handle { background:rgba(20,24,32,0.180); border-radius:6px; }"
         "QTabBar::tab { background:rgba(237,239,242,1.000); color:rgba(107,114,128,1.000); padding:4px 10px; }"
         "QTabBar::tab:selected { background:rgba(255,255,255,1.000); color:rgba(43,48,58,1.000); }"},
        {kGraphiteThemeResource, ThemeMode::Dark,
         "QMenu { background:rgba(26,26,29,1.000); color:rgba(214,214,217,1.000); border:1px solid "
         "rgba(255,255,255,0.060); }"
         "QMenu::item:selected { background:rgba(34,211,192,0.130); }"
         "QMenu::item:disabled { color:rgba(84,84,90,1.000); background:transparent; }"
         "QMenuBar { background:rgba(22,22,24,1.000); color:rgba(214,214,217,1.000); }"
         "QMenuBar::item:selected { background:rgba(34,211,192,0.130); }"
         "QMenuBar::item:disabled { color:rgba(84,84,90,1.000); }"
         "QToolBar { background:rgba(22,22,24,1.000); border:0; }"
         "QStatusBar { background:rgba(22,22,24,1.000); color:rgba(125,125,132,1.000); }"
         "QLineEdit { background:rgba(15,15,17,1.000); color:rgba(214,214,217,1.000); border:1px solid "
         "rgba(255,255,255,0.060); border-radius:3px; }"
         "QLineEdit:focus { border:1px solid rgba(34,211,192,1.000); }"
         "QScrollBar::handle { background:rgba(255,255,255,0.120); border-radius:3px; }"
         "QTabBar::tab { background:rgba(22,22,24,1.000); color:rgba(125,125,132,1.000); padding:4px 10px; }"
         "QTabBar::tab:selected { background:rgba(26,26,29,1.000); color:rgba(214,214,217,1.000); }"},
        {kGraphiteThemeResource, ThemeMode::Light,
         "QMenu { background:rgba(255,255,255,1.000); color:rgba(28,28,30,1.000); border:1px solid "
         "rgba(0,0,0,0.090); }"
         "QMenu::item:selected { background:rgba(9,119,106,0.110); }"
         "QMenu::item:disabled { color:rgba(155,155,159,1.000); background:transparent; }"
         "QMenuBar { background:rgba(238,238,236,1.000); color:rgba(28,28,30,1.000); }"
         "QMenuBar::item:selected { background:rgba(9,119,106,0.110); }"
         "QMenuBar::item:disabled { color:rgba(155,155,159,1.000); }"
         "QToolBar { background:rgba(238,238,236,1.000); border:0; }"
         "QStatusBar { background:rgba(238,238,236,1.000); color:rgba(105,105,110,1.000); }"
         "QLineEdit { background:rgba(251,251,250,1.000); color:rgba(28,28,30,1.000); border:1px solid "
         "rgba(0,0,0,0.090); border-radius:3px; }"
         "QLineEdit:focus { border:1px solid rgba(9,119,106,1.000); }"
         "QScrollBar::handle { background:rgba(0,0,0,0.200); border-radius:3px; }"
         "QTabBar::tab { background:rgba(238,238,236,1.000); color:rgba(105,105,110,1.000); padding:4px 10px; }"
         "QTabBar::tab:selected { background:rgba(255,255,255,1.000); color:rgba(28,28,30,1.000); }"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.resource) + (row.mode == ThemeMode::Dark ? " dark" : " light"));
        EXPECT_EQ(build_stylesheet(tokens_of(row.resource, row.mode)).toStdString(), row.sheet);
    }
    EXPECT_EQ(build_stylesheet(builtin_slate(ThemeMode::Dark)).toStdString(), rows[0].sheet);
}

// "%10" is placeholder ten; a radius with many digits does not disturb it.
TEST(BuildStylesheet, FillsPlaceholderTenAndTheRadius) {
    ThemeTokens t = builtin_slate(ThemeMode::Dark);
    t.radius = 10;
    t.scroll = QColor(1, 2, 3);
    const QString sheet = build_stylesheet(t);
    EXPECT_TRUE(sheet.contains("QScrollBar::handle { background:rgba(1,2,3,1.000); border-radius:10px; }"));
    EXPECT_EQ(sheet.count("border-radius:10px"), 2);
    EXPECT_FALSE(sheet.contains('%'));
}

TEST(BuildPalette, SetsTheRoleTable) {
    for (ThemeMode mode : {ThemeMode::Dark, ThemeMode::Light}) {
        for (const char* resource : {kSlateThemeResource, kGraphiteThemeResource}) {
            SCOPED_TRACE(resource);
            const ThemeTokens t = tokens_of(resource, mode);
            const QPalette p = build_palette(t);
            const struct {
                QPalette::ColorRole role;
                QColor colour;
            } all_groups[] = {
                {QPalette::Window, t.chrome},         {QPalette::WindowText, t.text},
                {QPalette::Base, t.bg},               {QPalette::AlternateBase, t.panel},
                {QPalette::Text, t.text},             {QPalette::Button, t.chrome2},
                {QPalette::ButtonText, t.text},       {QPalette::BrightText, t.accentText},
                {QPalette::Highlight, t.sel},         {QPalette::HighlightedText, t.text},
                {QPalette::ToolTipBase, t.overlay},   {QPalette::ToolTipText, t.text},
                {QPalette::PlaceholderText, t.textFaint}, {QPalette::Link, t.accent},
                {QPalette::Mid, t.border},            {QPalette::Dark, t.borderStrong},
            };
            for (const auto& row : all_groups) {
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                    const bool disabled_text = group == QPalette::Disabled &&
                                               (row.role == QPalette::Text || row.role == QPalette::WindowText ||
                                                row.role == QPalette::ButtonText);
                    const QBrush brush = p.brush(group, row.role);
                    EXPECT_EQ(brush.style(), Qt::SolidPattern) << row.role;
                    EXPECT_EQ(brush.color(), disabled_text ? t.textFaint : row.colour) << group << " " << row.role;
                }
            }
            EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::PlaceholderText));
            EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight).alpha(), t.sel.alpha());
            EXPECT_LT(t.sel.alpha(), 255);
            // Roles outside the table keep the default palette's values.
            const QPalette base;
            for (QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Shadow, QPalette::LinkVisited})
                EXPECT_EQ(p.brush(QPalette::Active, role), base.brush(QPalette::Active, role)) << role;
        }
    }
}

}  // namespace
}  // namespace zun_app
