#include "app/projects/vcs/change_list_model.h"

#include <utility>

namespace zun_app {

void ChangeListModel::set_rows(QVector<PanelRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ChangeListModel::rowCount(const QModelIndex&) const { return static_cast<int>(rows_.size()); }

QVariant ChangeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
    const PanelRow& row = rows_.at(index.row());
    switch (role) {
        case IsHeaderRole:
            return row.is_header;
        case StagedRole:
            return row.staged;
        case AbsPathRole:
            return row.abs_path;
        case NameRole:
            return row.name;
        case FolderRole:
            return row.folder;
        case StatusRole:
            return row.status;
        case CountRole:
            return row.count;
        default:
            return {};
    }
}

Qt::ItemFlags ChangeListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows_.size()) return Qt::NoItemFlags;
    if (rows_.at(index.row()).is_header) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace zun_app
