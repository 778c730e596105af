// Closing tabs and windows without losing edits. A tab the user closes loses
// its recovery record; a window that closes keeps the records of its tabs for
// the next start and asks only about the edits no record holds.
#pragma once

#include <QList>
#include <QObject>

class QCloseEvent;

namespace zun_app {

class DocumentTab;
class RecoveryKeeper;
class SaveRoad;
class TabHost;

class CloseRoad : public QObject {
    Q_OBJECT

public:
    // How long unprotected waits, over all its tabs together, for base
    // fingerprints still being computed.
    static constexpr int kBaseWaitMs = 5000;

    CloseRoad(TabHost& host, RecoveryKeeper& keeper, SaveRoad& save, QObject* parent = nullptr);
    ~CloseRoad() override;

    // The strip's close request: a dirty tab asks first (No is the default).
    void on_tab_close(int index);
    // The document tabs with unsaved changes, in strip order.
    QList<DocumentTab*> dirty_tabs() const;
    // Those of `tabs`, in order, whose edits no recovery record holds; the
    // others' records are written before it returns.
    QList<DocumentTab*> unprotected(const QList<DocumentTab*>& tabs);
    // The Save / Discard / Cancel question for `tabs`: true when closing
    // may go on.
    bool save_or_discard(const QList<DocumentTab*>& tabs);
    // The question for this window's dirty tabs only.
    bool save_or_discard_dirty_tabs();
    // Runs the question for the dirty tabs of this window, then of every
    // other window; false once one is cancelled.
    bool save_or_discard_dirty_tabs_everywhere();
    // Lets the window close: the tabs' records stay for the next start.
    void accept_close(QCloseEvent* event);

    // True from the accepted close (or the window's teardown) on: the
    // window asks nothing more and reports nothing.
    bool closing() const { return closing_; }
    void set_closing() { closing_ = true; }

private:
    // The roads of every window, in the order the windows were made.
    static QList<CloseRoad*>& roads();

    TabHost& host_;
    RecoveryKeeper& keeper_;
    SaveRoad& save_;
    bool closing_ = false;
};

}  // namespace zun_app
