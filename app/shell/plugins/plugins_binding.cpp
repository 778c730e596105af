#include "app/shell/plugins/plugins_binding.h"

#include <QFile>
#include <QLibraryInfo>
#include <QList>
#include <QSettings>
#include <QStringList>

#include "app/editor_tab/preview/web_preview_host.h"
#include "app/plugin_host/process_plugins.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/search_panel/extract/rich_text_extractor.h"
#include "app/search_panel/rules/file_sets.h"
#include "app/sessions/host/tab_host.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/shell/lsp/lsp_binding.h"
#include "app/shell/plugins/plugin_row_info.h"
#include "app/shell/plugins/plugin_scan.h"
#include "app/shell/plugins/plugin_themes.h"
#include "app/shell/plugins/plugins_panel.h"
#include "app/shell/projects/window_projects.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {
namespace {

const QString kDisabledKey = QStringLiteral("plugins/disabled");

QStringList stored_disabled_ids() {
    return QSettings().value(kDisabledKey).toStringList();
}

}  // namespace

PluginsBinding::PluginsBinding(TabHost& host, PluginsPanel* panel, SourceControlBinding& source_control, LspBinding& lsp,
                               WebPreviewHost* previews, QObject* parent)
    : QObject(parent), host_(host), panel_(panel), source_control_(source_control), lsp_(lsp), previews_(previews) {
    if (panel_ != nullptr) connect(panel_, &PluginsPanel::pluginToggled, this, &PluginsBinding::on_plugin_toggled);
}

void PluginsBinding::refresh_document_set() {
    file_sets::set_document_patterns(rich_reader_patterns(plugin_manager()));
    document_set_ready() = true;
    WindowProjects::sync_all_search_roots();
}

bool& PluginsBinding::document_set_ready() {
    static bool ready = false;
    return ready;
}

void PluginsBinding::load_plugins(const std::filesystem::path& dir) {
    editor::PluginManager& manager = plugin_manager();
    load_plugin_folder(manager, dir, QLibraryInfo::version());

    for (const QString& id : stored_disabled_ids()) manager.set_enabled(id.toStdString(), false);

    ThemeManager::instance().setPluginThemes(collect_plugin_themes(manager));
    refresh_document_set();
    refresh_plugins_panel();
    source_control_.sync_vcs_nav();
    host_.show_status(tr("Plugins loaded: %1").arg(manager.plugins().size()), kPluginsLoadedMs);
    lsp_.apply_lsp_setting();
}

void PluginsBinding::load_web_plugins(const std::filesystem::path& dir) {
    if (previews_ != nullptr && !dir.empty()) previews_->load(QFile::decodeName(dir.c_str()));
    refresh_plugins_panel();
}

void PluginsBinding::refresh_plugins_panel() {
    if (panel_ == nullptr) return;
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
    panel_->set_plugins(rows);
}

void PluginsBinding::on_plugin_toggled(const QString& id, bool enabled) {
    editor::PluginManager& manager = plugin_manager();
    manager.set_enabled(id.toStdString(), enabled);

    QSettings settings;
    QStringList disabled = settings.value(kDisabledKey).toStringList();
    disabled.removeAll(id);
    if (!enabled) disabled.append(id);
    settings.setValue(kDisabledKey, disabled);

    ThemeManager::instance().setPluginThemes(collect_plugin_themes(manager));
    refresh_document_set();
    source_control_.sync_vcs_nav();
    source_control_.refresh_source_control();
}

}  // namespace zun_app
