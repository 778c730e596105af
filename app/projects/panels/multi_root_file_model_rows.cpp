// The top level of the folders tree: project headers and folders, the
// separator and the free folders, kept in line with the sections and free
// folders by single-row removals, moves and insertions; and the active root.
#include "app/projects/panels/multi_root_file_model.h"

#include <QFileInfo>

#include <algorithm>

#include "app/projects/project/project_paths.h"

namespace zun_app {

void MultiRootFileModel::add_root(const QString& path) {
    const QString folder = canonical_path(path);
    if (folder.isEmpty()) return;
    if (std::any_of(free_roots_.begin(), free_roots_.end(), [&](const QString& f) { return same_path(f, folder); }))
        return;
    free_roots_.append(folder);
    sync_rows();
}

void MultiRootFileModel::remove_root(const QString& path) {
    const auto find = [&](const QString& wanted) {
        return std::find_if(free_roots_.begin(), free_roots_.end(),
                            [&](const QString& f) { return same_path(f, wanted); });
    };
    auto it = find(path);
    if (it == free_roots_.end()) {
        if (is_unavailable_folder(path)) return;
        it = find(canonical_path(path));
    }
    if (it == free_roots_.end()) return;
    free_roots_.erase(it);
    sync_rows();
}

void MultiRootFileModel::set_projects(const QList<ProjectSection>& sections) {
    sections_.clear();
    QStringList files;
    for (const ProjectSection& given : sections) {
        if (given.file.isEmpty() || files.contains(given.file)) continue;
        files.append(given.file);
        ProjectSection section{given.file, given.name, {}};
        QStringList keys;
        for (const ProjectFolder& folder : given.folders) {
            const QString path = folder.unreachable ? folder.path : canonical_path(folder.path);
            if (path.isEmpty()) continue;
            const QString key = path_key(path);
            if (keys.contains(key)) continue;
            keys.append(key);
            section.folders.append({path, folder.unreachable});
        }
        sections_.push_back(std::move(section));
    }
    sync_rows();
}

std::vector<MultiRootFileModel::WantedRow> MultiRootFileModel::wanted_rows() const {
    std::vector<WantedRow> rows;
    QStringList placed;  // keys of the available project folders shown so far
    for (const ProjectSection& section : sections_) {
        WantedRow header;
        header.header = true;
        header.section = section.file;
        header.name = section.name;
        rows.push_back(std::move(header));
        for (const ProjectFolder& folder : section.folders) {
            if (!folder.unreachable) {
                const QString key = path_key(folder.path);
                if (placed.contains(key)) continue;
                placed.append(key);
            }
            WantedRow row;
            row.project_folder = true;
            row.path = folder.path;
            row.section = section.file;
            row.unreachable = folder.unreachable;
            rows.push_back(std::move(row));
        }
    }
    if (!sections_.empty()) {
        WantedRow separator;
        separator.separator = true;
        rows.push_back(std::move(separator));
    }
    for (const QString& folder : free_roots_) {
        if (placed.contains(path_key(folder))) continue;
        WantedRow row;
        row.path = folder;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool MultiRootFileModel::is_wanted_row(const Node& node, const WantedRow& wanted) {
    if (node.is_separator != wanted.separator || node.is_header != wanted.header ||
        node.is_project_folder != wanted.project_folder || node.unreachable != wanted.unreachable ||
        node.path != wanted.path)
        return false;
    if ((!wanted.project_folder || wanted.unreachable) && node.section != wanted.section) return false;
    return !wanted.header || node.name == wanted.name;
}

std::unique_ptr<MultiRootFileModel::Node> MultiRootFileModel::make_row(const WantedRow& wanted) const {
    auto node = std::make_unique<Node>();
    node->path = wanted.path;
    if (wanted.header) {
        node->name = wanted.name;
    } else {
        node->name = QFileInfo(wanted.path).fileName();
        if (node->name.isEmpty()) node->name = wanted.path;
    }
    node->is_separator = wanted.separator;
    node->is_header = wanted.header;
    node->is_project_folder = wanted.project_folder;
    node->section = wanted.section;
    node->unreachable = wanted.unreachable;
    node->is_root = node->is_dir = !wanted.header && !wanted.separator;
    node->fetched = wanted.header || wanted.separator || wanted.unreachable;
    node->parent = root_.get();
    return node;
}

void MultiRootFileModel::remove_unwanted_rows(const std::vector<WantedRow>& wanted) {
    auto& rows = root_->children;
    for (size_t i = rows.size(); i-- > 0;) {
        const bool keep = std::any_of(wanted.begin(), wanted.end(),
                                      [&](const WantedRow& w) { return is_wanted_row(*rows[i], w); });
        if (keep) continue;
        beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
        std::vector<std::unique_ptr<Node>> gone;
        gone.push_back(std::move(rows[i]));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t k = i; k < rows.size(); ++k) rows[k]->row_hint = static_cast<uint32_t>(k);
        forget_subtree(gone.front().get());
        endRemoveRows();
        dispose(std::move(gone));
    }
}

void MultiRootFileModel::place_wanted_rows(const std::vector<WantedRow>& wanted) {
    auto& rows = root_->children;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (i < rows.size() && is_wanted_row(*rows[i], wanted[i])) continue;
        size_t found = rows.size();
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (is_wanted_row(*rows[j], wanted[i])) {
                found = j;
                break;
            }
        }
        if (found < rows.size()) {
            beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, static_cast<int>(i));
            std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(found),
                        rows.begin() + static_cast<std::ptrdiff_t>(found) + 1);
            for (size_t k = i; k <= found; ++k) rows[k]->row_hint = static_cast<uint32_t>(k);
            endMoveRows();
            continue;
        }
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), make_row(wanted[i]));
        for (size_t k = i; k < rows.size(); ++k) rows[k]->row_hint = static_cast<uint32_t>(k);
        endInsertRows();
        if (rows[i]->is_root && !rows[i]->unreachable) check_root(rows[i].get());
    }
}

void MultiRootFileModel::update_row_sections(const std::vector<WantedRow>& wanted) {
    auto& rows = root_->children;
    for (size_t i = 0; i < rows.size() && i < wanted.size(); ++i) {
        if (rows[i]->section == wanted[i].section) continue;
        rows[i]->section = wanted[i].section;
        const QModelIndex row = index(static_cast<int>(i), 0);
        emit dataChanged(row, row, {SectionRole});
    }
}

void MultiRootFileModel::sync_rows() {
    const std::vector<WantedRow> wanted = wanted_rows();
    remove_unwanted_rows(wanted);
    place_wanted_rows(wanted);
    update_row_sections(wanted);
    keep_active_root_usable();
    const bool any_root = !roots().isEmpty();
    if (any_root && !check_timer_.isActive()) check_timer_.start();
    if (!any_root) check_timer_.stop();
}

void MultiRootFileModel::set_active_root(const QString& path) {
    const auto find = [&](const QString& wanted) -> const Node* {
        for (const auto& row : root_->children) {
            if (row->is_root && !row->unreachable && same_path(row->path, wanted)) return row.get();
        }
        return nullptr;
    };
    const Node* row = find(path);
    if (row == nullptr) {
        if (is_unavailable_folder(path)) return;
        row = find(canonical_path(path));
        if (row == nullptr) return;
    }
    if (row->path == active_root_) return;
    active_root_ = row->path;
    if (!root_->children.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(root_->children.size()) - 1, 0), {InActiveRootRole});
}

void MultiRootFileModel::keep_active_root_usable() {
    const QStringList available = roots();
    const QString before = active_root_;
    if (available.isEmpty()) {
        active_root_.clear();
    } else if (const auto it = std::find_if(available.begin(), available.end(),
                                            [&](const QString& r) { return same_path(r, active_root_); });
               it != available.end() && !active_root_.isEmpty()) {
        active_root_ = *it;
    } else {
        active_root_.clear();
        set_active_root(available.first());
        return;
    }
    if (active_root_ != before && !root_->children.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(root_->children.size()) - 1, 0), {InActiveRootRole});
}

}  // namespace zun_app
