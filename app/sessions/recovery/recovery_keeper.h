// Keeps the unsaved text of open tabs in recovery records, so that a crash
// loses nothing.
//
// Stand-in: it keeps its two callbacks but watches no tab and writes,
// restores and deletes no record yet; the recovery issue fills it in place.
#pragma once

#include <QObject>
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

    // Interim stand-in (replaced by the recovery work): watching keeps
    // nothing, and flush writes no record, so it answers false.
    void watch(DocumentTab* tab);
    bool flush(DocumentTab* tab);

    // Reaction to a tab's recoveryDiscarded(): deletes its record.
    // Stand-in: there are no records, so nothing to delete.
    void discard(DocumentTab* tab);

    QString owner_of(const DocumentTab* tab) const { return owner_of_ ? owner_of_(tab) : QString(); }
    bool keeps_unsaved(const QString& owner) const { return keeps_unsaved_ && keeps_unsaved_(owner); }

private:
    OwnerOf owner_of_;
    KeepsUnsaved keeps_unsaved_;
};

}  // namespace zun_app
