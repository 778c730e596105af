// Plug-in loading at start-up and the Plugins panel's switch: the plug-in
// folder is scanned once per process, and a switch takes effect at once on
// the plug-in manager, the stored switch-off list and everything that
// depends on the set of enabled plug-ins.
//
// Switched-off plug-ins are still opened and initialised at start-up; the
// switch only hides them from the plug-in manager's finders.
#include <QLibraryInfo>
#include <QList>
#include <QSettings>
#include <QStatusBar>
#include <QStringList>

#include "app/editor_tab/preview/web_preview_host.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/shell/plugins/plugin_row_info.h"
#include "app/shell/plugins/plugin_scan.h"
#include "app/shell/plugins/plugin_themes.h"
#include "app/shell/plugins/plugins_panel.h"
#include "app/shell/window/main_window.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {
namespace {

const QString kDisabledKey = QStringLiteral("plugins/disabled");

QStringList stored_disabled_ids() {
    return QSettings().value(kDisabledKey).toStringList();
}

}  // namespace

void MainWindow::load_plugins(const std::filesystem::path& dir) {
    editor::PluginManager& manager = plugin_manager();
    load_plugin_folder(manager, dir, QLibraryInfo::version());

    for (const QString& id : stored_disabled_ids()) manager.set_enabled(id.toStdString(), false);

    ThemeManager::instance().setPluginThemes(collect_plugin_themes(manager));
    refresh_document_set();
    refresh_plugins_panel();
    sync_vcs_nav();
    statusBar()->showMessage(tr("Plugins loaded: %1").arg(manager.plugins().size()), kPluginsLoadedMs);
    apply_lsp_setting();
}

void MainWindow::refresh_plugins_panel() {
    if (plugins_panel_ == nullptr) return;
    const editor::PluginManager& manager = plugin_manager();
    QList<PluginRowInfo> rows;
    for (const editor::LoadedPlugin& plugin : manager.plugins()) {
        if (plugin.info == nullptr) continue;
        const bool enabled = plugin.info->id == nullptr || manager.is_enabled(editor::plugin_id(plugin));
        rows.append(plugin_row_info(*plugin.info, enabled));
    }
    if (previews_ != nullptr) {
        for (const QJsonObject& metadata : previews_->metadata) rows.append(core_plugin_row_info(metadata));
    }
    plugins_panel_->set_plugins(rows);
}

void MainWindow::on_plugin_toggled(const QString& id, bool enabled) {
    editor::PluginManager& manager = plugin_manager();
    manager.set_enabled(id.toStdString(), enabled);

    QSettings settings;
    QStringList disabled = settings.value(kDisabledKey).toStringList();
    disabled.removeAll(id);
    if (!enabled) disabled.append(id);
    settings.setValue(kDisabledKey, disabled);

    ThemeManager::instance().setPluginThemes(collect_plugin_themes(manager));
    refresh_document_set();
    sync_vcs_nav();
    // The source-control panel refreshes itself once it exists; its page is
    // empty for now.
}

}  // namespace zun_app
