// The side panel of a window and the frame around it: the activity bar on
// the left edge switches, collapses and restores a stack of the folders,
// find-in-files, plug-ins and source-control pages, and opens the settings
// page, which replaces the splitter of side panel and editor column while it
// is open.
#pragma once

#include <QObject>
#include <QString>

class QMainWindow;
class QSplitter;
class QStackedWidget;
class QWidget;

namespace zun_app {

class ActivityBar;
class FindInFilesDock;
class PluginsPanel;
class ProjectTreePanel;
class SettingsView;
class SourceControlPanel;

class SidePanel : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultSidePanelWidth = 270;

    // Builds the stack of side pages, owned by `window`.
    explicit SidePanel(QMainWindow& window, QObject* parent = nullptr);

    // Builds the frame: the activity bar beside the main stack of the
    // splitter (side stack | `editor_column`) and the settings page. The
    // returned widget is the window's central widget.
    QWidget* build_shell(QWidget* editor_column);

    void on_activity(const QString& id);
    void show_panel(const QString& id);
    void collapse_panel();
    void on_toggle_side_bar();
    void open_settings();
    void close_settings();
    bool settings_open() const;
    // View > Source Control: collapses a shown "git" page, else shows it.
    void toggle_source_control();
    // Edit > Find in Files.
    void on_action_find_in_files();
    // Offers or withdraws "git"; a shown "git" page collapses when withdrawn.
    void set_source_control_available(bool available);
    void apply_panel_fonts();

    // The id of the side panel shown; empty while the side panel is collapsed.
    const QString& active_panel_id() const { return active_panel_; }
    int side_panel_width() const { return side_panel_width_; }
    ProjectTreePanel* folders_panel() const { return folders_; }
    FindInFilesDock* find_in_files() const { return find_in_files_; }
    PluginsPanel* plugins_panel() const { return plugins_panel_; }
    SourceControlPanel* source_control_panel() const { return source_control_panel_; }
    ActivityBar* activity_bar() const { return activity_bar_; }
    QStackedWidget* main_stack() const { return main_stack_; }
    QStackedWidget* side_stack() const { return side_stack_; }
    QSplitter* splitter() const { return splitter_; }
    QWidget* settings_page() const;
    SettingsView* settings_view() const { return settings_page_; }

signals:
    // A page is being shown ("git", "search", "plugin" or "files"), before
    // it takes the keyboard focus.
    void panelShowing(const QString& id);

private:
    QMainWindow& window_;
    QStackedWidget* side_stack_ = nullptr;
    ProjectTreePanel* folders_ = nullptr;
    FindInFilesDock* find_in_files_ = nullptr;
    PluginsPanel* plugins_panel_ = nullptr;
    SourceControlPanel* source_control_panel_ = nullptr;
    ActivityBar* activity_bar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QStackedWidget* main_stack_ = nullptr;
    SettingsView* settings_page_ = nullptr;
    QString active_panel_;
    int side_panel_width_ = kDefaultSidePanelWidth;
};

}  // namespace zun_app
