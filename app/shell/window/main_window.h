// A main window of the program: the composition root of one window. It
// builds the parts, owns the tab container and the frame, and forwards what
// Qt hands a window (its close, drag and drop). The parts own their
// concerns: the document roads (open, open ways, save, close), the session
// recorder and restorer, the unsaved-changes policy, the menus made from the
// command table, the side panel, the language-server, source-control and
// plug-in bindings, the folders and projects, the title and status strip,
// and updates. The README's layout section maps each concern to its class.
#pragma once

#include <QMainWindow>

#include <memory>

namespace zun_app {

class CloseRoad;
class CommandPalette;
class EditorTabWidget;
class LspBinding;
class OpenRoad;
class OpenWays;
class PluginsBinding;
class QuarantineNotices;
class RecoveryKeeper;
class SaveRoad;
class SessionRecorder;
class SessionRestorer;
class SidePanel;
class SourceControlBinding;
class WindowSourceControl;
class UnsavedPolicy;
class WebPreviewHost;
class WindowMenus;
class WindowProjects;
class WindowStatus;
class WindowTabs;
class WindowUpdates;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // What a new window starts with.
    enum class Folders {
        Restore = 0,  // the stored workspace folders and active root (the first window)
        Empty = 1,    // no folders (New Window)
    };

    static constexpr int kInitialWidth = 1280;
    static constexpr int kInitialHeight = 800;

    explicit MainWindow(QWidget* parent = nullptr);
    MainWindow(QWidget* parent, Folders folders);
    ~MainWindow() override;

    // The window that reports process-wide errors: the active main window
    // that is not closing, else the first such top-level window.
    static MainWindow* reporter_window();
    // File > New Window: a window without folders that goes when closed.
    static void on_action_new_window();

    // The parts ------------------------------------------------------------------

    EditorTabWidget* tabs() const;
    WindowTabs& tab_host() const { return *tab_host_; }
    OpenRoad& open_road() const { return *open_road_; }
    OpenWays& open_ways() const { return *open_ways_; }
    SaveRoad& save_road() const { return *save_road_; }
    CloseRoad& close_road() const { return *close_road_; }
    QuarantineNotices& notices() const { return *notices_; }
    RecoveryKeeper* recovery_keeper() const { return recovery_; }
    UnsavedPolicy& policy() const { return *policy_; }
    SessionRecorder& session_recorder() const { return *recorder_; }
    SessionRestorer& session_restorer() const { return *restorer_; }
    SidePanel& side_panel() const { return *side_panel_; }
    WindowProjects& projects() const { return *projects_; }
    LspBinding& lsp() const { return *lsp_; }
    SourceControlBinding& source_control() const { return *source_control_; }
    WindowSourceControl& source_commands() const { return *source_commands_; }
    PluginsBinding& plugins() const { return *plugins_; }
    WindowMenus& menus() const { return *menus_; }
    WindowStatus& status() const { return *status_; }
    WindowUpdates& updates() const { return *updates_; }
    CommandPalette* command_palette() const { return palette_; }
    WebPreviewHost* web_preview_host() const { return previews_.get(); }

public slots:
    // Asks about unsaved changes everywhere; when nothing is cancelled, arms
    // the restart and quits so that the program starts again.
    void restart_application();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_parts();
    void connect_parts();
    // The window's services let go at its close: file tables, search roots
    // and the find-in-files run.
    void release_services();

    std::unique_ptr<WebPreviewHost> previews_;
    EditorTabWidget* tabs_ = nullptr;
    RecoveryKeeper* recovery_ = nullptr;
    CommandPalette* palette_ = nullptr;
    // Destroyed in reverse order, after the tabs and before the widgets.
    std::unique_ptr<WindowTabs> tab_host_;
    std::unique_ptr<SidePanel> side_panel_;
    std::unique_ptr<UnsavedPolicy> policy_;
    std::unique_ptr<WindowProjects> projects_;
    std::unique_ptr<QuarantineNotices> notices_;
    std::unique_ptr<OpenRoad> open_road_;
    std::unique_ptr<SaveRoad> save_road_;
    std::unique_ptr<CloseRoad> close_road_;
    std::unique_ptr<OpenWays> open_ways_;
    std::unique_ptr<SessionRecorder> recorder_;
    std::unique_ptr<SessionRestorer> restorer_;
    std::unique_ptr<LspBinding> lsp_;
    std::unique_ptr<SourceControlBinding> source_control_;
    std::unique_ptr<WindowSourceControl> source_commands_;
    std::unique_ptr<PluginsBinding> plugins_;
    std::unique_ptr<WindowStatus> status_;
    std::unique_ptr<WindowUpdates> updates_;
    std::unique_ptr<WindowMenus> menus_;
    // The context of the connections between parts: declared last, so that
    // it goes before every part they reach.
    QObject links_;
};

}  // namespace zun_app
