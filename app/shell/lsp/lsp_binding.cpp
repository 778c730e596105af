#include "app/shell/lsp/lsp_binding.h"

#include <QStandardPaths>
#include <QTimer>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/editor_tab/tab/document_tab.h"
#include "app/plugin_host/process_plugins.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/lsp/lsp_paths.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

constexpr int kNotFoundMs = 8000;
constexpr int kFallbackMs = 12000;

}  // namespace

LspBinding::LspBinding(TabHost& host, ProjectTreePanel* folders, QObject* parent)
    : QObject(parent), host_(host), folders_(folders) {
    lsp_ = new LspManager(this);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settings/lsp/enabled") || key == QLatin1String("settings/lsp/clangdPath"))
            apply_lsp_setting();
    });
    connect(lsp_, &LspManager::diagnosticsReady, this, &LspBinding::route_diagnostics);
    if (folders_ != nullptr)
        connect(folders_, &ProjectTreePanel::activeRootChanged, this, &LspBinding::schedule_lsp_root_check);
}

void LspBinding::apply_lsp_setting() {
    SettingsStore& settings = SettingsStore::instance();
    if (!settings.value(QStringLiteral("settings/lsp/enabled")).toBool()) {
        if (lsp_->running()) stop_lsp();
        return;
    }
    if (lsp_->running()) return;  // a new program or root waits for the next start
    const QString configured = settings.value(QStringLiteral("settings/lsp/clangdPath")).toString();
    const QString found = QStandardPaths::findExecutable(configured);
    if (found.isEmpty()) {
        host_.show_status(tr("LSP: clangd not found in PATH (\"%1\") — diagnostics unavailable").arg(configured),
                          kNotFoundMs);
    }
    const QString compile_dir = discover_compile_commands_dir();
    if (compile_dir.isEmpty()) ensure_project_config(false);
    const QString root = lsp_root_path();
    lsp_->start(plugin_manager(), found.isEmpty() ? configured : found, compile_dir, root);
    if (lsp_->running()) lsp_root_ = root;
    if (!found.isEmpty() && compile_dir.isEmpty()) {
        host_.show_status(tr("LSP: compile_commands.json not found — diagnostics running in fallback mode "
                             "(false positives/truncated errors possible); generate the database for accuracy"),
                          kFallbackMs);
    }
    if (!lsp_->running()) return;
    for (int i = 0; i < host_.tab_count(); ++i) {
        if (auto* editor = qobject_cast<EditorWidget*>(host_.page_at(i))) editor->resync_lsp();
    }
}

QString LspBinding::context_root() const {
    if (folders_ != nullptr && !folders_->active_root().isEmpty()) return folders_->active_root();
    const DocumentTab* tab = host_.current_tab();
    if (tab == nullptr || tab->path_empty()) return {};
    return text_path(tab->current_path().parent_path());
}

QString LspBinding::lsp_root_path() const {
    const QString context = context_root();
    if (context.isEmpty()) return {};
    const std::filesystem::path work_tree = find_repo_workdir_root(fs_path(context));
    return work_tree.empty() ? context : text_path(work_tree);
}

QString LspBinding::discover_compile_commands_dir() const {
    const QString root = lsp_root_path();
    if (root.isEmpty()) return {};
    const std::filesystem::path dir = find_compile_commands_dir(fs_path(root));
    return dir.empty() ? QString() : text_path(dir);
}

int LspBinding::ensure_project_config(bool report) {
    const editor::LoadedPlugin* plugin = plugin_manager().find_project_config();
    if (plugin == nullptr || plugin->info == nullptr || plugin->info->project_config_ensure == nullptr) return 0;
    const QString root = lsp_root_path();
    if (root.isEmpty()) return 0;
    const DocumentTab* tab = host_.current_tab();
    const QByteArray root_utf8 = root.toUtf8();
    const QByteArray file_utf8 =
        tab == nullptr || tab->path_empty() ? QByteArray() : text_path(tab->current_path()).toUtf8();
    // Never forced: an unchanged project file leaves the configuration alone and
    // the command says so.
    const EditorProjectConfigRequest request{root_utf8.constData(), file_utf8.constData(), 0};
    const int code = plugin->info->project_config_ensure(&request);
    switch (code) {
        case EDITOR_PROJECT_CONFIG_CURRENT:
            if (report) host_.show_status(tr("UE: .clangd is already up to date"), 5000);
            break;
        case EDITOR_PROJECT_CONFIG_WRITTEN:
            host_.show_status(tr("UE: .clangd generated from the UBT project — clangd is now accurate"), 8000);
            break;
        case EDITOR_PROJECT_CONFIG_NO_PROJECT_FILES:
            host_.show_status(tr("UE project without VS project files — generate them (right-click the "
                                 ".uproject → Generate…), then retry"),
                              12000);
            break;
        case EDITOR_PROJECT_CONFIG_FAILED:
            host_.show_status(tr("UE: failed to generate .clangd (parse/write error)"), 8000);
            break;
        default:
            break;
    }
    return code;
}

void LspBinding::stop_lsp() {
    lsp_->stop();
    lsp_root_.clear();
    for (int i = 0; i < host_.tab_count(); ++i) {
        if (auto* editor = qobject_cast<EditorWidget*>(host_.page_at(i))) editor->set_diagnostics({});
    }
}

void LspBinding::on_action_show_lsp_diagnostics(bool checked) {
    SettingsStore::instance().setValue(QStringLiteral("settings/lsp/enabled"), checked);
    apply_lsp_setting();
}

void LspBinding::on_action_refresh_project_config() {
    if (ensure_project_config(true) != EDITOR_PROJECT_CONFIG_WRITTEN || !lsp_->running()) return;
    stop_lsp();
    apply_lsp_setting();
}

void LspBinding::schedule_lsp_root_check() {
    if (!lsp_->running()) return;
    if (lsp_root_timer_ == nullptr) {
        lsp_root_timer_ = new QTimer(this);
        lsp_root_timer_->setSingleShot(true);
        lsp_root_timer_->setInterval(kLspRootCheckMs);
        connect(lsp_root_timer_, &QTimer::timeout, this, &LspBinding::restart_lsp_if_root_changed);
    }
    lsp_root_timer_->start();
}

void LspBinding::restart_lsp_if_root_changed() {
    if (!lsp_->running()) return;
    const QString candidate = lsp_root_path();
    if (!lsp_restart_needed(fs_path(lsp_root_), fs_path(candidate))) return;
    stop_lsp();
    apply_lsp_setting();
}

void LspBinding::route_diagnostics(const QString& path, const std::vector<EditorDiagnostic>& diagnostics) {
    const std::filesystem::path wanted = comparable_path(fs_path(path));
    for (int i = 0; i < host_.tab_count(); ++i) {
        auto* editor = qobject_cast<EditorWidget*>(host_.page_at(i));
        if (editor == nullptr || editor->path_empty()) continue;
        if (comparable_path(editor->current_path()) == wanted) {
            editor->set_diagnostics(diagnostics);
            return;
        }
    }
}

}  // namespace zun_app
