// The language-server binding of a window: whether the session runs, with
// which program, root and compilation database, a restart when the root
// really moves, the View menu's two items, and diagnostics routed to the
// tab that shows their file.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

class QTimer;

namespace zun_app {

class LspManager;
class ProjectTreePanel;
class TabHost;

class LspBinding : public QObject {
    Q_OBJECT

public:
    static constexpr int kLspRootCheckMs = 300;

    // `folders` (may be null) gives the active root.
    LspBinding(TabHost& host, ProjectTreePanel* folders, QObject* parent = nullptr);

    LspManager* lsp_manager() const { return lsp_; }
    // Starts or stops the language-server session from the settings.
    void apply_lsp_setting();
    // The active folder of the folders panel, else the current file's folder.
    QString context_root() const;
    // The work tree above the context root, else the context root itself.
    QString lsp_root_path() const;
    QString discover_compile_commands_dir() const;
    // Runs the project-configuration plug-in; returns its result code (0
    // when there is none) and shows its message.
    int ensure_project_config(bool report);
    // Stops the session and clears every editor tab's diagnostics.
    void stop_lsp();
    // Checks the root 300 ms after the last call while a session runs.
    void schedule_lsp_root_check();
    void restart_lsp_if_root_changed();
    QString lsp_root() const { return lsp_root_; }
    // The View menu's "Show LSP Diagnostics" (its check state) and
    // "Refresh UE clangd Config".
    void on_action_show_lsp_diagnostics(bool checked);
    void on_action_refresh_project_config();
    // Routes diagnostics of `path` to the first editor tab that shows the
    // same file; drops them when none does.
    void route_diagnostics(const QString& path, const std::vector<EditorDiagnostic>& diagnostics);

private:
    TabHost& host_;
    ProjectTreePanel* folders_;
    LspManager* lsp_ = nullptr;
    QString lsp_root_;
    QTimer* lsp_root_timer_ = nullptr;
};

}  // namespace zun_app
