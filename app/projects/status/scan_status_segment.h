// The status-bar button that shows background work on folders: the check of
// their file lists, otherwise the build of their content index. Hidden while
// neither runs; a click opens a popup listing every folder seen so far with
// its state. It has no timer: it redraws when either service reports.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QToolButton>

#include <vector>

#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace zun_app {

class ScanStatusSegment : public QToolButton {
    Q_OBJECT

public:
    // Follows the process-wide services.
    explicit ScanStatusSegment(QWidget* parent = nullptr);
    ScanStatusSegment(FileTableService& tables, ContentIndexService& index, QWidget* parent = nullptr);

    // Reads both services again.
    void refresh();
    void apply(const FileTableService::Progress& progress);
    void apply_index(const ContentIndexService::Progress& progress);
    // A root whose check ended joins the list; nothing is redrawn.
    void note_finished(const QString& root);
    // Opens the folders popup above `anchor` (the segment itself while it is
    // visible), so the list can be opened while the segment is hidden.
    void show_folders(QWidget* anchor);

    // The last path component, or the whole path when it has none ("/").
    static QString folder_name(const QString& path);
    QString number_text() const;
    QFrame* popup() const { return popup_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connect_services();
    void update_shown();
    void rebuild_popup();
    void place_popup();
    void apply_theme();
    void add_folder(const QString& root);

    // One row of the popup, kept and updated in place from report to report.
    struct FolderRow {
        QWidget* row = nullptr;
        QLabel* icon = nullptr;
        QLabel* name = nullptr;
        QLabel* path = nullptr;
        QLabel* state = nullptr;
        QVBoxLayout* texts = nullptr;
        QProgressBar* bar = nullptr;  // the current folder's only
    };
    FolderRow make_row();

    FileTableService& tables_;
    ContentIndexService& index_;
    FileTableService::Progress files_;
    ContentIndexService::Progress building_;
    QStringList folders_;  // every root seen, in the order first seen
    QSet<QString> stretch_;
    QFrame* popup_ = nullptr;
    QLabel* header_ = nullptr;
    std::vector<FolderRow> rows_;
    QPointer<QWidget> anchor_;
};

}  // namespace zun_app
