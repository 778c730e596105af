// The folders and projects side panel of a window: a head bar, a hint, the
// tree of project sections and free folders over a MultiRootFileModel, an
// empty page while nothing is open, and the drop zone that shows which
// project a dragged free folder would join. It watches the folders that are
// expanded and refreshes them when they change on disk. It never opens a
// file, writes a project file or touches settings: every request leaves it
// as a signal.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/projects/panels/multi_root_file_model.h"

class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class QTreeView;

namespace zun_app {

class DotsButton;
class FolderWatcher;

class ProjectTreePanel : public QWidget {
    Q_OBJECT

public:
    using AddToProjectCheck = std::function<bool(const QString& project_file, const QString& folder)>;

    // One entry of a row's context menu.
    struct RowActionEntry {
        enum Kind { MakeActive = 0, AddToProject = 1, ExcludeFromDefender = 2, RemoveFromProject = 3, RemoveFolder = 4 };
        int kind = MakeActive;
        QString text;
        QString project;       // the project file it acts on (AddToProject, RemoveFromProject)
        QString project_name;  // that project's name (AddToProject)
    };
    // The project a dragged folder would join at some height, and its band.
    struct DropTarget {
        QString project;  // empty for none
        QRect zone;       // panel coordinates; null for none
    };

    explicit ProjectTreePanel(QWidget* parent = nullptr);
    // With the tree reading the file system through `source`.
    ProjectTreePanel(QWidget* parent, std::shared_ptr<const FolderSource> source);
    ~ProjectTreePanel() override;

    void add_root(const QString& path);
    void remove_root(const QString& path);
    void set_projects(const QList<MultiRootFileModel::ProjectSection>& sections);
    // Shows or hides the mark of a shown project whose file does not hold
    // what the panel shows.
    void set_project_unsaved(const QString& project_file, bool unsaved);
    void set_active_root(const QString& path);
    QString active_root() const;
    QStringList roots() const;
    QStringList free_roots() const;
    QStringList project_roots() const;
    QStringList project_roots(const QString& project_file) const;
    // The project whose folder is the active root; empty for none.
    QString current_project() const;

    void set_project_menu(QMenu* menu);
    QMenu* project_menu() const { return project_menu_; }
    // Installs the window's test whether a folder may join a project; an
    // empty function allows every join.
    void set_add_to_project_check(AddToProjectCheck check) { add_to_project_check_ = std::move(check); }
    void apply_content_font(const QFont& font);

    // The context menu entries for a row in root folder `root` of the
    // project `project` (empty for a free folder).
    QList<RowActionEntry> row_actions(const QString& root, const QString& project) const;
    DropTarget drop_target_at(int y) const;
    // Whether a drop at `position` (panel coordinates) would be taken;
    // shows or hides the drop zone to match.
    bool track_drag(const QPoint& position);
    // Starts watching an expanded folder row.
    void watch_directory(const QModelIndex& index);

signals:
    void openFileRequested(const QString& path);
    void rootsChanged();
    void activeRootChanged();
    void freeRootsChanged();
    void openFolderRequested();
    void openProjectRequested();
    void addFolderToProjectRequested(const QString& project, const QString& folder);
    void removeFolderFromProjectRequested(const QString& project, const QString& folder);
    void excludeFromDefenderRequested(const QString& path);
    void excludeProjectFromDefenderRequested(const QString& project);
    void closeProjectRequested(const QString& project);
    void renameProjectRequested(const QString& project);
    void searchSettingsRequested(const QString& project_file);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    QWidget* build_head();
    QWidget* build_empty_state();
    QToolButton* init_head_action(QToolButton* button, const QString& text, const QString& tool_tip);
    void apply_theme();
    void update_head();
    void update_empty_state();
    template <class Change>
    void change_roots(Change change);
    void emit_changes(const QStringList& old_roots, const QStringList& old_free, const QString& old_active);
    void install_section_widgets();
    void install_separator_widget();
    QWidget* build_section_widget(const QString& project_file);
    void move_current_row_to_active();
    void make_row_folder_active(const QModelIndex& index);
    void show_context_menu(const QPoint& position);
    void fill_row_menu(QMenu* menu, const QList<RowActionEntry>& entries) const;
    void run_row_action(const RowActionEntry& entry, const QString& root);
    void end_drag();
    void unwatch_directory(const QModelIndex& index);
    void on_directory_changed(const QString& path);
    void prune_watched();

    MultiRootFileModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    FolderWatcher* watcher_ = nullptr;
    QWidget* head_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* open_folder_button_ = nullptr;
    DotsButton* projects_button_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* empty_state_ = nullptr;
    QFrame* drop_zone_ = nullptr;
    QMenu* project_menu_ = nullptr;
    AddToProjectCheck add_to_project_check_;
    QString dragged_folder_;
    QHash<QString, bool> join_cache_;
    QStringList unsaved_projects_;
    bool applying_roots_ = false;
    bool prune_queued_ = false;
};

}  // namespace zun_app
