// The item model behind the folders panel: a one-column tree whose top level
// holds, in order, each open project's header row followed by its folders,
// a separator row (while a project is shown), then the free folders. Below
// every folder row it lists the folder's contents, read the first time the
// row is expanded and read again when asked to refresh. It also keeps the
// active root and answers the panel's and the window's questions about
// roots and projects.
//
// GUI thread only. Folders are read on listing threads: rows arrive in later
// turns of the event loop, in chunks, and `busy` says whether any listing is
// still on its way. Whether a root folder exists is checked there too, every
// couple of seconds, never while painting.
#pragma once

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/projects/panels/folder_node.h"
#include "app/projects/panels/folder_source.h"

class QMimeData;

namespace zun_app {

class GuiMailbox;
class ListingThreads;
struct ListingPlan;

class MultiRootFileModel : public QAbstractItemModel {
    Q_OBJECT

public:
    using Node = FolderNode;

    struct ProjectFolder {
        QString path;
        bool unreachable = false;  // a reach code other than 0
    };
    // One open project as the window hands it over.
    struct ProjectSection {
        QString file;  // the project file; identifies the section
        QString name;
        QList<ProjectFolder> folders;  // in project-file order
    };
    // One top-level row that should exist.
    struct WantedRow {
        QString path;
        QString section;
        QString name;
        bool project_folder = false;
        bool separator = false;
        bool header = false;
        bool unreachable = false;
    };

    enum Role {
        IsRootRole = Qt::UserRole + 1,  // 257
        IsDirRole,
        PathRole,
        SuffixRole,
        InActiveRootRole,
        ShowPathRole,
        DepthRole,
        MissingRole,
        IsSeparatorRole,
        IsProjectFolderRole,
        SectionRole,
        IsHeaderRole,  // 268
    };

    // The MIME type of a dragged folder row; its data is the path in UTF-8.
    static constexpr char kFolderMime[] = "application/x-zun-free-folder";
    // How often the existence of each root folder is checked again.
    static constexpr int kRootCheckIntervalMs = 2000;

    explicit MultiRootFileModel(QObject* parent = nullptr,
                                std::shared_ptr<const FolderSource> source = disk_folder_source());
    ~MultiRootFileModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    void fetchMore(const QModelIndex& parent) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString canonical(const QString& path);
    // The folder a drag carries; empty when it carries none.
    static QString dragged_folder(const QMimeData* mime);

    void add_root(const QString& path);
    void remove_root(const QString& path);
    void set_projects(const QList<ProjectSection>& sections);
    void set_active_root(const QString& path);

    QString active_root() const { return active_root_; }
    // The free folders in the order added, canonical, also those a project shows.
    QStringList free_roots() const { return free_roots_; }
    // Paths of the top-level folder rows that can be used, in row order.
    QStringList roots() const;
    QStringList project_roots() const;
    QStringList project_roots(const QString& project_file) const;
    QString active_section() const;
    QStringList section_ids() const;
    QString section_name(const QString& project_file) const;
    bool section_lists(const QString& project_file, const QString& folder) const;
    bool has_empty_section() const;
    int project_folder_count() const;
    bool is_project_root(const QString& folder) const;
    bool is_unavailable_folder(const QString& folder) const;
    bool can_join_project(const QString& folder) const;
    int header_row(const QString& project_file) const;
    int separator_row() const;
    int index_of_root(const QString& path) const;
    QString section_for_index(const QModelIndex& index) const;
    QString root_for_index(const QModelIndex& index) const;
    bool contains_directory(const QString& path) const;
    // Reads a listed folder again; its rows change in later turns.
    void refresh_directory(const QString& path);

    // Whether a listing or a root check is on its way or its rows still go in.
    bool busy() const;

private:
    // What a listing job reads of the tree: the folder's children, by
    // pointer. Nodes that go while the job runs are kept here until it ends.
    struct ListingHold;
    // A listed folder with a listing on its way or rows going in.
    struct Pending {
        uint64_t ticket = 0;        // the listing on its way; 0 while its rows go in
        bool rerun = false;         // asked for again meanwhile: list once more afterwards
        bool dropped_last = false;  // the previous listing was dropped as stale
        std::shared_ptr<ListingHold> hold;  // of the listing on its way
    };
    struct Arrival;

    const Node* find_node(const QString& path) const;
    QModelIndex index_for_node(const Node* node) const;
    Node* node_for(const QModelIndex& index) const;
    int row_of(const Node* node) const;
    static QString path_of(const Node* node);
    const Node* top_of(const Node* node) const;
    bool name_is_duplicated(const QString& name) const;
    bool in_active_root(const Node* node) const;

    std::vector<WantedRow> wanted_rows() const;
    void sync_rows();
    static bool is_wanted_row(const Node& node, const WantedRow& wanted);
    void remove_unwanted_rows(const std::vector<WantedRow>& wanted);
    void place_wanted_rows(const std::vector<WantedRow>& wanted);
    void update_row_sections(const std::vector<WantedRow>& wanted);
    std::unique_ptr<Node> make_row(const WantedRow& wanted) const;
    void keep_active_root_usable();

    // Listing (multi_root_file_model_listing.cpp).
    void populate(Node* node);
    void start_listing(Node* node, Pending& pending);
    void on_listed(std::shared_ptr<Arrival> arrival);
    void schedule_pump();
    void pump();
    bool apply_step(Arrival& arrival, const QElapsedTimer& turn);
    void finish_arrival(Node* node);
    void forget_subtree(const Node* gone);
    void dispose(std::vector<std::unique_ptr<Node>> nodes);
    void check_roots();
    void check_root(Node* node);
    void on_root_checked(Node* node, uint64_t ticket, bool exists);

    std::shared_ptr<const FolderSource> source_;
    std::unique_ptr<ListingThreads> threads_;
    std::shared_ptr<GuiMailbox> mailbox_;
    std::unique_ptr<Node> root_;
    QString active_root_;
    std::vector<ProjectSection> sections_;
    QStringList free_roots_;

    uint64_t next_ticket_ = 0;
    std::unordered_map<const Node*, Pending> pending_;  // folders with a listing on its way
    std::deque<std::shared_ptr<Arrival>> arrivals_;     // listings whose rows go in, oldest first
    std::unordered_map<const Node*, uint64_t> checks_;  // roots with an existence check on its way
    QTimer pump_timer_;
    QTimer check_timer_;
    QSet<QString> logged_folders_;  // folders whose unreadable names were logged
    std::vector<std::shared_ptr<ListingHold>> holding_;  // jobs that read nodes about to go
};

}  // namespace zun_app
