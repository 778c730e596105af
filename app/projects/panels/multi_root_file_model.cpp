#include "app/projects/panels/multi_root_file_model.h"

#include <QMimeData>

#include <algorithm>

#include "app/projects/panels/listing_threads.h"
#include "app/projects/project/project_paths.h"
#include "app/settings_themes/widgets/plain_tool_tip.h"

namespace zun_app {

namespace {

// Listing threads of one model: enough to keep several folders and a stuck
// mount apart, few enough not to crowd the machine.
constexpr int kListingThreads = 4;

// The loaded child of `node` named exactly `name`. The children are sorted,
// folders first, so each group is searched by halves.
const FolderNode* find_child(const FolderNode* node, const QString& name) {
    const auto& children = node->children;
    const auto files = children.begin() + node->folder_count;
    for (const auto& [first, last] : {std::pair(children.begin(), files), std::pair(files, children.end())}) {
        auto at = std::partition_point(first, last, [&](const std::unique_ptr<FolderNode>& c) {
            return listed_before(c->name, name);
        });
        for (; at != last && !listed_before(name, (*at)->name); ++at) {
            if ((*at)->name == name) return at->get();
        }
    }
    return nullptr;
}

QString suffix_of(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

MultiRootFileModel::MultiRootFileModel(QObject* parent, std::shared_ptr<const FolderSource> source)
    : QAbstractItemModel(parent),
      source_(std::move(source)),
      threads_(std::make_unique<ListingThreads>(kListingThreads)),
      mailbox_(std::make_shared<GuiMailbox>(this)),
      root_(std::make_unique<Node>()) {
    root_->is_dir = true;
    root_->fetched = true;
    pump_timer_.setSingleShot(true);
    pump_timer_.setInterval(0);
    connect(&pump_timer_, &QTimer::timeout, this, &MultiRootFileModel::pump);
    check_timer_.setInterval(kRootCheckIntervalMs);
    connect(&check_timer_, &QTimer::timeout, this, &MultiRootFileModel::check_roots);
}

MultiRootFileModel::~MultiRootFileModel() {
    mailbox_->close();
    // Listing jobs still running read nodes of the tree: it goes when the
    // last of them ends.
    for (const auto& [node, pending] : pending_) {
        if (pending.hold) holding_.push_back(pending.hold);
    }
    pending_.clear();
    std::vector<std::unique_ptr<Node>> tree;
    tree.push_back(std::move(root_));
    dispose(std::move(tree));
}

// An index carries its parent node and its row: the view lays out a million
// rows asking for their indexes and flags, and each then reads only the one
// parent, not a million nodes.
MultiRootFileModel::Node* MultiRootFileModel::node_for(const QModelIndex& index) const {
    if (!index.isValid()) return root_.get();
    return static_cast<Node*>(index.internalPointer())->children[static_cast<size_t>(index.row())].get();
}

int MultiRootFileModel::row_of(const Node* node) const {
    const auto& siblings = node->parent->children;
    const size_t count = siblings.size();
    if (count == 0) return -1;
    size_t hint = node->row_hint;
    if (hint < count && siblings[hint].get() == node) return static_cast<int>(hint);
    // Rows before it came or went since the hint was set: look outwards
    // from the hint, where a few such changes leave the node.
    if (hint >= count) hint = count - 1;
    for (size_t d = 1; d <= count; ++d) {
        if (hint + d < count && siblings[hint + d].get() == node) hint += d;
        else if (d <= hint && siblings[hint - d].get() == node) hint -= d;
        else continue;
        const_cast<Node*>(node)->row_hint = static_cast<uint32_t>(hint);
        return static_cast<int>(hint);
    }
    return -1;
}

QModelIndex MultiRootFileModel::index_for_node(const Node* node) const {
    if (node == nullptr || node == root_.get()) return {};
    return createIndex(row_of(node), 0, node->parent);
}

QString MultiRootFileModel::path_of(const Node* node) {
    if (node->parent == nullptr || node->parent->parent == nullptr) return node->path;
    QString folder = path_of(node->parent);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + node->name;
}

const MultiRootFileModel::Node* MultiRootFileModel::top_of(const Node* node) const {
    while (node->parent != nullptr && node->parent != root_.get()) node = node->parent;
    return node;
}

bool MultiRootFileModel::name_is_duplicated(const QString& name) const {
    int count = 0;
    for (const auto& row : root_->children) {
        if (row->is_root && row->name == name && ++count > 1) return true;
    }
    return false;
}

bool MultiRootFileModel::in_active_root(const Node* node) const {
    const Node* top = top_of(node);
    return top->is_root && !top->unreachable && !active_root_.isEmpty() && top->path == active_root_;
}

QModelIndex MultiRootFileModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0)) return {};
    const Node* node = node_for(parent);
    if (static_cast<size_t>(row) >= node->children.size()) return {};
    return createIndex(row, 0, const_cast<Node*>(node));
}

QModelIndex MultiRootFileModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return index_for_node(static_cast<const Node*>(index.internalPointer()));
}

int MultiRootFileModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(node_for(parent)->children.size());
}

int MultiRootFileModel::columnCount(const QModelIndex&) const { return 1; }

bool MultiRootFileModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = node_for(parent);
    if (node == root_.get()) return !node->children.empty();
    if (parent.column() > 0) return false;
    return node->is_dir && !node->unreachable;
}

bool MultiRootFileModel::canFetchMore(const QModelIndex& parent) const {
    const Node* node = node_for(parent);
    return node->is_dir && !node->fetched && !node->unreachable;
}

void MultiRootFileModel::fetchMore(const QModelIndex& parent) {
    Node* node = node_for(parent);
    if (node->fetched || !node->is_dir || node->unreachable) return;
    populate(node);
}

Qt::ItemFlags MultiRootFileModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const auto* parent = static_cast<const Node*>(index.internalPointer());
    if (parent != root_.get()) {
        // Tells the view it need not ask a file row for children.
        const bool file = static_cast<uint32_t>(index.row()) >= parent->folder_count;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | (file ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
    }
    const Node* node = node_for(index);
    if (node->is_separator || node->is_header) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (node->is_root && !node->is_project_folder && can_join_project(node->path)) flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QVariant MultiRootFileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* node = node_for(index);
    const bool top_root = node->is_root && node->parent == root_.get();
    switch (role) {
    case Qt::DisplayRole:
        return node->name;
    case Qt::ToolTipRole: {
        const QString path = path_of(node);
        return path.isEmpty() ? QVariant() : QVariant(plain_tool_tip(path));
    }
    case IsRootRole:
        return node->is_root;
    case IsDirRole:
        return node->is_dir;
    case PathRole:
        return path_of(node);
    case SuffixRole:
        return suffix_of(node->name);
    case InActiveRootRole:
        return in_active_root(node);
    case ShowPathRole:
        return top_root && (node->unreachable || name_is_duplicated(node->name));
    case DepthRole: {
        int depth = 0;
        for (const Node* n = node->parent; n != root_.get(); n = n->parent) ++depth;
        return depth;
    }
    case MissingRole:
        return top_root && (node->unreachable || node->missing);
    case IsSeparatorRole:
        return node->is_separator;
    case IsProjectFolderRole:
        return top_root && node->is_project_folder;
    case SectionRole:
        return top_of(node)->section;
    case IsHeaderRole:
        return node->is_header;
    default:
        return {};
    }
}

QStringList MultiRootFileModel::mimeTypes() const { return {QString::fromLatin1(kFolderMime)}; }

QMimeData* MultiRootFileModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.first().isValid()) return nullptr;
    const Node* node = node_for(indexes.first());
    if (!node->is_root || node->parent != root_.get()) return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kFolderMime), node->path.toUtf8());
    return mime;
}

QString MultiRootFileModel::canonical(const QString& path) { return canonical_path(path); }

QString MultiRootFileModel::dragged_folder(const QMimeData* mime) {
    const QString format = QString::fromLatin1(kFolderMime);
    if (mime == nullptr || !mime->hasFormat(format)) return {};
    return QString::fromUtf8(mime->data(format));
}

QStringList MultiRootFileModel::roots() const {
    QStringList out;
    for (const auto& row : root_->children) {
        if (row->is_root && !row->unreachable) out.append(row->path);
    }
    return out;
}

QStringList MultiRootFileModel::project_roots() const {
    QStringList out;
    for (const auto& row : root_->children) {
        if (row->is_root && row->is_project_folder && !row->unreachable) out.append(row->path);
    }
    return out;
}

QStringList MultiRootFileModel::project_roots(const QString& project_file) const {
    QStringList out;
    for (const auto& row : root_->children) {
        if (row->is_root && row->is_project_folder && !row->unreachable && row->section == project_file)
            out.append(row->path);
    }
    return out;
}

QString MultiRootFileModel::active_section() const {
    for (const auto& row : root_->children) {
        if (row->is_project_folder && !row->unreachable && row->path == active_root_) return row->section;
    }
    return {};
}

QStringList MultiRootFileModel::section_ids() const {
    QStringList out;
    for (const ProjectSection& section : sections_) out.append(section.file);
    return out;
}

QString MultiRootFileModel::section_name(const QString& project_file) const {
    for (const ProjectSection& section : sections_) {
        if (section.file == project_file) return section.name;
    }
    return {};
}

bool MultiRootFileModel::section_lists(const QString& project_file, const QString& folder) const {
    for (const ProjectSection& section : sections_) {
        if (section.file != project_file) continue;
        return std::any_of(section.folders.begin(), section.folders.end(),
                           [&](const ProjectFolder& f) { return same_path(f.path, folder); });
    }
    return false;
}

bool MultiRootFileModel::has_empty_section() const {
    return std::any_of(sections_.begin(), sections_.end(), [](const ProjectSection& s) { return s.folders.isEmpty(); });
}

int MultiRootFileModel::project_folder_count() const {
    int count = 0;
    for (const ProjectSection& section : sections_) count += static_cast<int>(section.folders.size());
    return count;
}

bool MultiRootFileModel::is_project_root(const QString& folder) const {
    const QString key = path_key(folder);
    for (const ProjectSection& section : sections_) {
        for (const ProjectFolder& f : section.folders) {
            if (path_key(f.path) == key) return true;
        }
    }
    return false;
}

bool MultiRootFileModel::is_unavailable_folder(const QString& folder) const {
    const QString key = path_key(folder);
    for (const ProjectSection& section : sections_) {
        for (const ProjectFolder& f : section.folders) {
            if (f.unreachable && path_key(f.path) == key) return true;
        }
    }
    return false;
}

bool MultiRootFileModel::can_join_project(const QString& folder) const {
    const QString key = path_key(folder);
    return std::any_of(sections_.begin(), sections_.end(), [&](const ProjectSection& section) {
        return std::none_of(section.folders.begin(), section.folders.end(),
                            [&](const ProjectFolder& f) { return path_key(f.path) == key; });
    });
}

int MultiRootFileModel::header_row(const QString& project_file) const {
    for (size_t i = 0; i < root_->children.size(); ++i) {
        const Node& row = *root_->children[i];
        if (row.is_header && row.section == project_file) return static_cast<int>(i);
    }
    return -1;
}

int MultiRootFileModel::separator_row() const {
    for (size_t i = 0; i < root_->children.size(); ++i) {
        if (root_->children[i]->is_separator) return static_cast<int>(i);
    }
    return -1;
}

int MultiRootFileModel::index_of_root(const QString& path) const {
    for (size_t i = 0; i < root_->children.size(); ++i) {
        const Node& row = *root_->children[i];
        if (row.is_root && !row.unreachable && same_path(row.path, path)) return static_cast<int>(i);
    }
    return -1;
}

QString MultiRootFileModel::section_for_index(const QModelIndex& index) const {
    return index.isValid() ? data(index, SectionRole).toString() : QString();
}

QString MultiRootFileModel::root_for_index(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const Node* top = top_of(node_for(index));
    return top->is_root ? top->path : QString();
}

bool MultiRootFileModel::contains_directory(const QString& path) const {
    const Node* node = find_node(path);
    return node != nullptr && node->is_dir;
}

const MultiRootFileModel::Node* MultiRootFileModel::find_node(const QString& path) const {
    if (path.isEmpty()) return nullptr;
    const Node* best = nullptr;
    for (const auto& row : root_->children) {
        if (!row->is_root || row->unreachable) continue;
        const QString& root = row->path;
        const bool claims = path == root || (path.size() > root.size() && path.startsWith(root) &&
                                              (root.endsWith(QLatin1Char('/')) || path[root.size()] == QLatin1Char('/')));
        if (claims && (best == nullptr || root.size() > best->path.size())) best = row.get();
    }
    if (best == nullptr || path == best->path) return best;
    const Node* node = best;
    const QStringList parts = path.mid(best->path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!node->fetched || node->children.empty()) return nullptr;
        node = find_child(node, part);
        if (node == nullptr) return nullptr;
    }
    return node;
}

}  // namespace zun_app
