// The source-control worker of a window, living on the window's own thread,
// and one changed file it reports. Stand-in: no version-control provider
// exists yet, so a refresh answers at once with no changes and no branch.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

namespace zun_app {

struct ChangeItem {
    QString path;
    QString status;
    bool staged = false;
};

class SourceControlWorker : public QObject {
    Q_OBJECT

public:
    explicit SourceControlWorker(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    void refresh(quintptr info_ptr, quintptr ctx, const QString& repo_root, quint64 epoch);

signals:
    void refreshed(const QVector<zun_app::ChangeItem>& items, const QString& branch, quint64 epoch);
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::ChangeItem)
