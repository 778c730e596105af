// The folders and projects side panel of a window.
//
// Stand-in: it keeps its roots and its active root and declares every
// signal, but shows no tree, opens no project and never emits; the projects
// issue fills it in place.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace zun_app {

class ProjectTreePanel : public QWidget {
    Q_OBJECT

public:
    using AddToProjectCheck = std::function<bool(const QString& project_file, const QString& folder)>;

    explicit ProjectTreePanel(QWidget* parent = nullptr);

    // Adds `folder` as a root (an equal path only once) and emits
    // rootsChanged and freeRootsChanged.
    void add_root(const QString& folder);
    QStringList roots() const { return roots_; }
    QString active_root() const { return active_root_; }
    // Marks `folder` as the active root and emits activeRootChanged.
    void set_active_root(const QString& folder);
    // The project file of the active project section; empty, as no project
    // is shown yet.
    QString current_project() const { return {}; }

    void set_project_menu(QMenu* menu) { project_menu_ = menu; }
    QMenu* project_menu() const { return project_menu_; }
    void set_add_to_project_check(AddToProjectCheck check) { add_to_project_check_ = std::move(check); }
    void apply_content_font(const QFont& font);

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

private:
    QStringList roots_;
    QString active_root_;
    QMenu* project_menu_ = nullptr;
    AddToProjectCheck add_to_project_check_;
    QLabel* list_ = nullptr;
};

}  // namespace zun_app
