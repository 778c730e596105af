// The ways a path reaches the open road: one path of any kind, a batch,
// requests from outside the window, drag and drop, the Open File dialog, the
// recent-files menu and the New command; and the two commands that make a
// tab without a file: a recovered text opened beside its file and the text
// layer of a PDF.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QDropEvent;
class QMimeData;

namespace zun_app {

class EditorWidget;
class OpenProjects;
class OpenRoad;
class RecoveryKeeper;
class TabHost;
class UnsavedPolicy;
class WebPreviewHost;
class WorkspaceHost;

class OpenWays : public QObject {
    Q_OBJECT

public:
    OpenWays(TabHost& host, OpenRoad& road, WorkspaceHost& workspace, const OpenProjects& projects,
             RecoveryKeeper& keeper, const UnsavedPolicy& policy, WebPreviewHost* previews, QObject* parent = nullptr);

    // Opens a project file as a project, adds a folder as a workspace root
    // and opens a regular file in a tab; true only when a tab shows the file.
    bool open_path(const QString& path);
    // Projects first, then everything else in order; the last tab opened
    // stays in front of a running session restore.
    void open_paths(const QStringList& paths);
    // open_paths, then shows the window normally, raises and activates it.
    void handle_external_open(const QStringList& paths);
    // Drag and drop onto the window: local files and folders are accepted.
    static bool offers_paths(const QMimeData* data);
    void on_drop(QDropEvent* event);
    // A path dropped on a text tab: the next event-loop turn opens every
    // path dropped until then, in the order reported.
    void queue_dropped_path(const QString& path);
    const QStringList& pending_dropped_paths() const { return pending_drops_; }

    void on_action_open_file();
    // A new untitled text tab in the encoding of the setting.
    void on_action_new();
    // Opens an entry of the recent-files menu; a gone file asks whether to
    // drop it from the list.
    void open_recent(const QString& path);
    // A recovered text as a new untitled, modified tab titled `title`, whose
    // recovery record is written at once. True when that record is on disk
    // (or the policy keeps no records), so the source's may go.
    bool open_beside(EditorWidget* editor, const QString& text, const QString& title);
    // The text layer of a PDF as a new untitled rich document.
    void on_pdf_extract(const QString& source_path);

private:
    TabHost& host_;
    OpenRoad& road_;
    WorkspaceHost& workspace_;
    const OpenProjects& projects_;
    RecoveryKeeper& keeper_;
    const UnsavedPolicy& policy_;
    WebPreviewHost* previews_;
    QStringList pending_drops_;
};

}  // namespace zun_app
