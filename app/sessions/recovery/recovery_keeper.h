// Keeps the unsaved text of open tabs in recovery records, so that a crash
// loses nothing.
//
// Stand-in: it keeps its two callbacks but watches no tab and writes,
// restores and deletes no record yet; the recovery issue fills it in place.
// Interim stand-in (replaced by the recovery work): file_of, adopt and
// release only keep the map of adopted record files and the live ids.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace zun_app {

class DocumentTab;

class RecoveryKeeper : public QObject {
    Q_OBJECT

public:
    // The owner of a tab (a project root, or empty), and whether an owner
    // keeps unsaved changes across restarts.
    using OwnerOf = std::function<QString(const DocumentTab*)>;
    using KeepsUnsaved = std::function<bool(const QString& owner)>;

    RecoveryKeeper(OwnerOf owner_of, KeepsUnsaved keeps_unsaved, QObject* parent = nullptr);

    // Reaction to a tab's recoveryDiscarded(): deletes its record.
    // Stand-in: there are no records, so nothing to delete.
    void discard(DocumentTab* tab);

    enum class Release { Keep = 0, Delete = 1 };
    // The record file the keeper holds for the tab; empty when none.
    QString file_of(const DocumentTab* tab) const;
    // Makes `record_file` the tab's record.
    void adopt(DocumentTab* tab, const QString& record_file);
    // Lets the tab go; Delete also deletes its record file.
    void release(DocumentTab* tab, Release how);

    QString owner_of(const DocumentTab* tab) const { return owner_of_ ? owner_of_(tab) : QString(); }
    bool keeps_unsaved(const QString& owner) const { return keeps_unsaved_ && keeps_unsaved_(owner); }

private:
    OwnerOf owner_of_;
    KeepsUnsaved keeps_unsaved_;
    QHash<const DocumentTab*, QString> files_;
};

}  // namespace zun_app
