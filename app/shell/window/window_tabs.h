// The tab strip of a main window behind the tab host the document roads work
// against, and the wiring of every tab that enters it, whatever its kind:
// the recovery keeper first, then the label and dirty mark, the title and
// status read-outs, the session record, source control, the language
// server, dropped files and open-beside requests.
#pragma once

#include <QObject>

#include "app/sessions/host/tab_host.h"

namespace zun_app {

class EditorTabWidget;
class MainWindow;

class WindowTabs : public QObject, public TabHost {
    Q_OBJECT

public:
    static constexpr int kTabMessageMs = 4000;

    WindowTabs(MainWindow& window, EditorTabWidget* strip, QObject* parent = nullptr);

    // Wires the strip's own signals (close requests, the new-tab button,
    // the current tab and the strip's changes) to the window's parts.
    void connect_strip();
    // Null once delete_strip has run.
    EditorTabWidget* strip() const { return strip_; }
    // The window's teardown: every tab is let go by the recovery keeper with
    // its record kept, then the strip goes with its tabs, while the rest of
    // the window still exists.
    void delete_strip();

    bool has_strip() const override { return strip_ != nullptr; }
    int tab_count() const override;
    QWidget* page_at(int index) const override;
    int index_of(const QWidget* page) const override;
    QWidget* current_page() const override;
    void set_current_index(int index) override;
    void set_current_page(QWidget* page) override;
    int insert_tab(int index, DocumentTab* tab, const QString& label, const QString& path) override;
    void remove_tab(int index) override;
    void close_tab_now(int index) override;
    QSize page_size() const override;
    void connect_tab_signals(DocumentTab* tab) override;
    void refresh_tab_label(DocumentTab* tab) override;
    void follow_current_tab() override;
    QWidget* dialog_parent() override;
    void show_status(const QString& text, int timeout_ms) override;
    void show_status_now(const QString& text, int timeout_ms) override;
    void end_status(const QString& text) override;
    void bring_to_front(bool unminimize) override;
    void keep_in_front(QWidget* page) override;
    void persist_session_tabs() override;

private:
    bool is_current(const QWidget* page) const { return strip_ != nullptr && current_page() == page; }

    MainWindow& window_;
    EditorTabWidget* strip_;
};

}  // namespace zun_app
