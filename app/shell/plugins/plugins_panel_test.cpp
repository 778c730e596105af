#include "app/shell/plugins/plugins_panel.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/elided_label.h"
#include "app/settings_themes/widgets/toggle_switch.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

PluginRowInfo row(const QString& id, const QString& name, const QString& version = {}, const QString& description = {}) {
    PluginRowInfo info;
    info.id = id;
    info.name = name;
    info.version = version;
    info.role = QStringLiteral(".md .markdown");
    info.description = description;
    return info;
}

// The visible widgets of one kind with the object name, in creation order.
template <typename W>
QList<W*> shown(const PluginsPanel& panel, const char* name) {
    QList<W*> out;
    for (W* widget : panel.findChildren<W*>(QLatin1String(name))) {
        if (widget->isVisibleTo(&panel)) out.append(widget);
    }
    return out;
}

QStringList texts(const QList<QLabel*>& labels) {
    QStringList out;
    for (QLabel* label : labels) {
        auto* elided = qobject_cast<ElidedLabel*>(label);
        out << (elided != nullptr ? elided->full_text() : label->text());
    }
    return out;
}

TEST(PluginsPanel, AnEmptyPanelShowsItsHeadingThenBothGroupsWithTheirEmptyTexts) {
    PluginsPanel panel;
    EXPECT_EQ(help::context_of(&panel), help::kPluginsLink);
    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginHead")), QStringList{"Plugins"});
    EXPECT_TRUE(shown<QLabel>(panel, "pluginGroupTitle").isEmpty());  // until the first set_plugins

    panel.set_plugins({});
    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginGroupTitle")),
              (QStringList{QString::fromUtf8("TRUSTED  ·  native · C ABI v1"),
                           QString::fromUtf8("SANDBOXED  ·  WASM · isolated")}));
    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginEmpty")),
              (QStringList{"No plugins loaded", "WASM tier not available yet"}));
    EXPECT_EQ(shown<QLabel>(panel, "pluginEmpty").front()->contentsMargins(), QMargins(12, 8, 12, 10));
}

TEST(PluginsPanel, RowsShowNameVersionRoleAndDescriptionAsPlainText) {
    PluginsPanel panel;
    PluginRowInfo web = row("org.zun.preview.html", "HTML Preview", "0.9");
    web.role = "web preview";
    web.core = true;
    PluginRowInfo sandboxed = row("org.zun.wasm", "Sandboxed one");
    panel.set_plugins({row("a", "<b>Bold</b> & Co", "1.0", QString::fromUtf8("Liest ‹RTL› עברית 📄")),
                       row("b", "No version"), web, [&] {
                           sandboxed.sandboxed = true;
                           return sandboxed;
                       }()});

    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginName")),
              (QStringList{"<b>Bold</b> & Co", "No version", "HTML Preview", "Sandboxed one"}));
    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginVer")), (QStringList{"1.0", "0.9"}));
    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginMeta")),
              (QStringList{QString::fromUtf8(".md .markdown  ·  Liest ‹RTL› עברית 📄"), ".md .markdown", "web preview",
                           ".md .markdown"}));
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        if (label->objectName().startsWith("pluginName") || label->objectName() == "pluginVer" ||
            label->objectName() == "pluginMeta")
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // The web preview row has the core badge and no switch; the others a switch.
    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginCore")), QStringList{"core"});
    EXPECT_EQ(panel.findChildren<ToggleSwitch*>().size(), 3);
    // The sandboxed row fills the second group, which then has no empty text.
    EXPECT_EQ(texts(shown<QLabel>(panel, "pluginEmpty")), QStringList{});
}

TEST(PluginsPanel, ASwitchUpdatesTheStoredRowsAndReportsOnce) {
    PluginsPanel panel;
    panel.set_plugins({row("org.zun.a", "A"), row("org.zun.b", "B")});
    QSignalSpy toggled(&panel, &PluginsPanel::pluginToggled);
    QList<ToggleSwitch*> switches = panel.findChildren<ToggleSwitch*>();
    ASSERT_EQ(switches.size(), 2);
    EXPECT_TRUE(switches[0]->isChecked() && switches[1]->isChecked());

    switches[1]->click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.front().at(0).toString(), "org.zun.b");
    EXPECT_FALSE(toggled.front().at(1).toBool());
    EXPECT_TRUE(panel.rows().at(0).enabled);
    EXPECT_FALSE(panel.rows().at(1).enabled);

    // A rebuild (as after a theme change) shows the new state.
    panel.rebuild();
    QList<ToggleSwitch*> rebuilt;
    for (ToggleSwitch* s : panel.findChildren<ToggleSwitch*>())
        if (s->isVisibleTo(&panel)) rebuilt.append(s);
    ASSERT_EQ(rebuilt.size(), 2);
    EXPECT_TRUE(rebuilt[0]->isChecked());
    EXPECT_FALSE(rebuilt[1]->isChecked());
}

TEST(PluginsPanel, ALongNameIsElidedAndNeverWidensThePanel) {
    PluginsPanel panel;
    const QString long_name = QString::fromUtf8("非常に長いプラグイン名 ") + QString(300, u'W');
    panel.set_plugins({row("org.zun.long", long_name, "10.20.30", long_name)});
    panel.resize(260, 400);
    panel.show();
    EXPECT_LT(panel.minimumSizeHint().width(), 260);
    EXPECT_LE(panel.width(), 260);
    QList<QLabel*> names = shown<QLabel>(panel, "pluginName");
    ASSERT_EQ(names.size(), 1);
    EXPECT_LT(names.front()->width(), 260);
    EXPECT_TRUE(names.front()->text().endsWith(QChar(0x2026))) << names.front()->text().toStdString();
}

TEST(PluginsPanel, TheStyleSheetIsFilledFromTheThemeWithQuotedMonoFamilies) {
    PluginsPanel panel;
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QString sheet = panel.styleSheet();
    EXPECT_EQ(sheet, PluginsPanel::style_sheet_for_theme());
    EXPECT_FALSE(sheet.contains(u'%'));
    EXPECT_TRUE(sheet.contains("QLabel#pluginHead { color:" + t.textDim.name() + "; background:" + t.panel.name()));
    EXPECT_TRUE(sheet.contains("font-family:" + css_font_families(t.mono) + ";"));
    if (t.mono.contains(u' ')) EXPECT_TRUE(sheet.contains(u'"'));
}

}  // namespace
}  // namespace zun_app
