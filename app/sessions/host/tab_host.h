// The tab strip of a window as the document roads see it: adding, finding,
// replacing and removing tabs, the current tab, where questions and status
// messages go, and the session's two hooks. The main window implements it,
// so that the roads, the unsaved-changes policy and the session recorder and
// restorer never see the window itself.
#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QString>

class QWidget;

namespace zun_app {

class DocumentTab;
class EditorWidget;

class TabHost {
    Q_DECLARE_TR_FUNCTIONS(zun_app::TabHost)

public:
    virtual ~TabHost();

    // False once the window's teardown has taken the strip away: nothing is
    // added then, and the strip reads as empty.
    virtual bool has_strip() const = 0;

    // The strip, in order; a page that is no document tab counts as well.
    virtual int tab_count() const = 0;
    virtual QWidget* page_at(int index) const = 0;
    // -1 for a page the strip does not hold.
    virtual int index_of(const QWidget* page) const = 0;
    virtual QWidget* current_page() const = 0;
    virtual void set_current_index(int index) = 0;
    virtual void set_current_page(QWidget* page) = 0;

    // Puts `tab` at `index` (at the end for -1) with `label` as its text and,
    // for a non-empty `path`, that path as its tooltip; the index it got.
    // Only the strip's first tab becomes current by this.
    virtual int insert_tab(int index, DocumentTab* tab, const QString& label, const QString& path) = 0;
    // Takes the page at `index` out of the strip without destroying it.
    virtual void remove_tab(int index) = 0;
    // Lets the tab at `index` go with its recovery record deleted, tells the
    // language server that its file closed, and destroys it.
    virtual void close_tab_now(int index) = 0;
    // The size the pages are shown at; invalid while unknown.
    virtual QSize page_size() const = 0;

    // Wires a tab already in the strip to the window: the recovery keeper
    // watches it first, then its signals reach the window's reactions.
    virtual void connect_tab_signals(DocumentTab* tab) = 0;
    // The tab's text, tooltip and dirty mark again; for the current tab the
    // title and the status segments as well.
    virtual void refresh_tab_label(DocumentTab* tab) = 0;
    // The title, the status segments and the menu items that follow the
    // current tab, derived from it again.
    virtual void follow_current_tab() = 0;

    // Where questions are asked.
    virtual QWidget* dialog_parent() = 0;
    virtual void show_status(const QString& text, int timeout_ms) = 0;
    // The same, painted before it returns, for work that holds the event
    // loop next.
    virtual void show_status_now(const QString& text, int timeout_ms) = 0;
    // Clears the status message when it is still `text` (the work it told
    // of is over).
    virtual void end_status(const QString& text) = 0;
    // Raises and activates the window; with `unminimize` a minimized window
    // is shown normally first.
    virtual void bring_to_front(bool unminimize) = 0;

    // The session: during a restore pass `page` (a tab the user opened)
    // stays in front; the strip is recorded into the session records now.
    virtual void keep_in_front(QWidget* page) = 0;
    virtual void persist_session_tabs() = 0;

    // Read-outs over the strip.
    DocumentTab* tab_at(int index) const;
    DocumentTab* current_tab() const;
    EditorWidget* current_editor() const;
    // The tab's file name; for a tab without a file its title, or "[Untitled]".
    QString display_name(const DocumentTab* tab) const;
};

}  // namespace zun_app
