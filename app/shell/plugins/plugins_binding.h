// Plug-ins in a window: loading the plug-in folder once per process at
// start-up, the Plugins panel's rows and its switch, which takes effect at
// once on the plug-in manager, the stored switch-off list and everything that
// depends on the set of enabled plug-ins.
//
// Switched-off plug-ins are still opened and initialised at start-up; the
// switch only hides them from the plug-in manager's finders.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>

namespace zun_app {

class LspBinding;
class PluginsPanel;
class SourceControlBinding;
class TabHost;
class WebPreviewHost;

class PluginsBinding : public QObject {
    Q_OBJECT

public:
    static constexpr int kPluginsLoadedMs = 3000;

    PluginsBinding(TabHost& host, PluginsPanel* panel, SourceControlBinding& source_control, LspBinding& lsp,
                   WebPreviewHost* previews, QObject* parent = nullptr);

    // Recomputes the built-in "documents" file set from the enabled rich
    // readers, marks it ready and lets every window recompute its roots.
    static void refresh_document_set();
    // False until refresh_document_set has run once.
    static bool& document_set_ready();

    // Loads the ABI plug-ins of `dir` once per process (file-name order, the
    // Qt-version manifest beside each file decides), applies the switch-off
    // list "plugins/disabled" and updates everything that follows the set of
    // plug-ins: themes, the documents file set, the Plugins panel, the
    // source-control entry points, the status bar and the language server.
    void load_plugins(const std::filesystem::path& dir);
    // The start-up's web plug-in step (the first window only): the window's
    // preview host binds the web preview plug-ins of `dir` (nothing for an
    // empty path), then the Plugins panel is refreshed in every case.
    void load_web_plugins(const std::filesystem::path& dir);
    // Rebuilds the Plugins panel's rows from the loaded ABI plug-ins and the
    // web preview plug-ins; nothing without a panel.
    void refresh_plugins_panel();
    PluginsPanel* plugins_panel() const { return panel_; }
    // The panel's switch: takes effect at once, nothing restarts.
    void on_plugin_toggled(const QString& id, bool enabled);

private:
    TabHost& host_;
    PluginsPanel* panel_;
    SourceControlBinding& source_control_;
    LspBinding& lsp_;
    WebPreviewHost* previews_;
};

}  // namespace zun_app
