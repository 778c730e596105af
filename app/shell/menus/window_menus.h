// The menu bar of a window, made from its command table: File (with the
// Project submenu and the projects menu), Edit, View and Help, the rules
// that enable Export to PDF, Undo, Redo and Preview, change navigation, and
// the About box. The Line Separators and Encoding items, the two recent menus
// and the Appearance submenu are built by their own parts.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "app/shell/menus/command_table.h"

class QAction;
class QMainWindow;
class QMenu;

namespace zun_app {

class AppearanceMenu;
class CommandPalette;
class EncodingMenus;
class LspBinding;
class OpenRoad;
class OpenWays;
class RecentMenus;
class SaveRoad;
class SidePanel;
class TabHost;
class WebPreviewHost;
class WindowProjects;

class WindowMenus : public QObject {
    Q_OBJECT

public:
    static constexpr int kChangeMessageMs = 4000;

    // What the commands run.
    struct Parts {
        QMainWindow& window;
        TabHost& tabs;
        OpenRoad& road;
        OpenWays& ways;
        SaveRoad& save;
        WindowProjects& projects;
        SidePanel& side_panel;
        LspBinding& lsp;
        CommandPalette* palette;
        WebPreviewHost* previews;
        // File > New Window and Help > Check for Updates….
        std::function<void()> new_window;
        std::function<void()> check_updates;
    };
    explicit WindowMenus(const Parts& parts, QObject* parent = nullptr);
    ~WindowMenus() override;

    // Builds the whole menu bar and the projects menu.
    void build_menus();

    CommandTable& commands() { return commands_; }
    EncodingMenus& encoding() const { return *encoding_; }
    RecentMenus& recent() const { return *recent_; }
    AppearanceMenu& appearance() const { return *appearance_; }
    QMenu* encoding_menu() const;
    QMenu* open_recent_menu() const;
    QMenu* appearance_menu() const;
    QAction* source_control_action() const;

    // The rules of the items that follow the current tab.
    void update_preview_action();
    void update_undo_actions();
    void update_export_pdf_action();
    // "git" is offered or withdrawn.
    void set_source_control_available(bool available);

    // The commands with more than one line to them.
    void on_action_next_change() { navigate_change(1); }
    void on_action_prev_change() { navigate_change(-1); }
    void on_action_toggle_preview();
    void on_action_command_palette();
    void on_action_about();
    void open_file_associations_dialog();

private:
    void build_file_menu();
    void build_project_menu(QMenu* menu);
    void build_edit_menu();
    void build_view_menu();
    void build_help_menu();
    void navigate_change(int direction);
    bool export_pdf_enabled() const;

    Parts parts_;
    CommandTable commands_;
    std::unique_ptr<EncodingMenus> encoding_;
    std::unique_ptr<RecentMenus> recent_;
    std::unique_ptr<AppearanceMenu> appearance_;
    bool source_control_available_ = false;
};

}  // namespace zun_app
