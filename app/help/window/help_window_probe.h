// Test access to the help window's state and widgets (tests only).
#pragma once

#include <QStackedWidget>

#include "app/help/window/help_window.h"

namespace zun_app::help {

struct HelpWindowProbe {
    HelpWindow* window;

    const HelpTarget& current() const { return window->current; }
    int page() const { return window->page; }
    int shown_page() const { return window->pages->currentIndex(); }
    const QList<HelpWindow::Visit>& back_stack() const { return window->back_stack; }
    const QList<HelpWindow::Visit>& forward_stack() const { return window->forward_stack; }
    const QString& query() const { return window->query; }
    int body_start() const { return window->body_start; }
    const QHash<QString, QString>& section_of() const { return window->section_of; }

    // Marks `text` on the article page as a chosen search result does.
    void mark(const QString& text) const {
        window->query = text;
        window->highlight_query(true);
    }

    QToolButton* back_button() const { return window->back_button; }
    QToolButton* forward_button() const { return window->forward_button; }
    QLineEdit* search_edit() const { return window->search_edit; }
    QLabel* hint_label() const { return window->hint_label; }
    QTreeWidget* tree() const { return window->tree; }
    QTextBrowser* browser() const { return window->browser; }
    QLabel* results_label() const { return window->results_label; }
    QListWidget* results_list() const { return window->results_list; }
    QLabel* missing_label() const { return window->missing_label; }
    QStackedWidget* pages() const { return window->pages; }
};

}  // namespace zun_app::help

