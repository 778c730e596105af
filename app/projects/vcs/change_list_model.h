// The rows of the source-control list: a head per section ("STAGED CHANGES",
// "CHANGES") followed by its files. Views read every fact by role only.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>

#include <cstdint>

namespace zun_app {

struct PanelRow {
    bool is_header = false;
    bool staged = false;  // the row belongs to "STAGED CHANGES"
    QString abs_path;
    QString name;
    QString folder;
    uint32_t status = 0;  // the code of the row's side
    int count = 0;        // files of the section, on heads only
};

class ChangeListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        StagedRole,
        AbsPathRole,
        NameRole,
        FolderRole,
        StatusRole,
        CountRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces every row in one reset.
    void set_rows(QVector<PanelRow> rows);
    const QVector<PanelRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVector<PanelRow> rows_;
};

}  // namespace zun_app
