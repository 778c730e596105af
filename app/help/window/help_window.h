// The one help window of the process: the numbered contents on the left and,
// on the right, an article, the search results or the "Article not found"
// page; back and forward history, links, a debounced search field, and the
// theme and the editor font followed while it lives.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QUrl>
#include <QWidget>

#include "app/help/help_target.h"
#include "app/help/search/help_search.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTextBlock;
class QTextBrowser;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zun_app::help {

struct ArticleMeta;

// Shows the help at `target`. The first call makes the window in the
// interface language then in force; later calls reuse it. An empty target
// opens the contents page on a new window and only raises a window that
// already shows a page. The window is hidden on close and deleted when the
// application is about to quit.
void open_help(const HelpTarget& target);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // One step of the history: the page and where it was scrolled when left.
    struct Visit {
        HelpTarget target;
        int scroll_value = 0;
        bool operator==(const Visit&) const = default;
    };

    // The pages of the stack, in order.
    enum Page : int { ArticlePage = 0, ResultsPage = 1, NotFoundPage = 2 };

    static constexpr int kHistoryLimit = 50;
    static constexpr int kSearchPauseMs = 150;
    static constexpr int kHeadingTintMs = 1500;

    explicit HelpWindow(const QString& lang, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // The window `open_help` made, or null before the first call and after
    // the application deleted it.
    static HelpWindow* instance();

    QString language() const { return lang; }
    // Whether any page was rendered yet.
    bool has_page_shown() const { return has_page; }

    // A new history step to `target`, scrolled to `scroll` unless the target
    // names an anchor of the article.
    void navigate(const HelpTarget& target, int scroll);
    void show_target(const HelpTarget& target) { navigate(target, 0); }
    void back();
    void forward();

    // A link clicked in the article page: another article, a web address
    // for the desktop, or the not-found page naming it.
    void follow(const QUrl& url);
    void open_tree_item(const QTreeWidgetItem* item);
    void open_result(const QListWidgetItem* item);

    // Runs the search of the field's text (150 ms after its last change).
    void run_search();
    // Types `text` into the search field, which starts the pause as typing does.
    void set_query(const QString& text);

    int scroll() const;
    void apply_theme();
    void apply_fonts();

    // Shows page 2 saying that `text` names no article.
    void show_not_found(const QString& text);
    // Makes the contents row of `slug` current, or none.
    void select_in_tree(const QString& slug);
    // The rich text of one result row, every outside text escaped.
    QString result_row(const HelpHit& hit, const QString& query) const;
    void fit_results();

    // The page: `target` rendered into the article page (or the not-found
    // page), the query and heading marks and the text column.
    void render(const HelpTarget& target, int scroll);
    void highlight_query(bool scroll_to_first);
    void highlight_heading(int index);
    void fit_column();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct HelpWindowProbe;

    void build_layout();
    void build_menu_bar();
    void connect_widgets();
    void fill_tree();
    void set_page(int index);
    void update_history_buttons();
    void add_header(const ArticleMeta& meta, const QString& section);
    void restyle_code(QTextBlock block, const QStringList& families, const QColor& colour);
    void merge_text(QTextBlock block, const QTextCharFormat& format);
    static QTextCharFormat chip(const QString& label, const QString& value);
    void zoom_page(int points);

    QString lang;
    QHash<QString, QString> section_of;
    HelpTarget current;
    bool has_page = false;
    int page = ArticlePage;
    int page_before_search = ArticlePage;
    QList<Visit> back_stack;
    QList<Visit> forward_stack;
    QString query;
    int body_start = 0;

    QToolButton* back_button = nullptr;
    QToolButton* forward_button = nullptr;
    QToolButton* contents_button = nullptr;
    QLineEdit* search_edit = nullptr;
    QLabel* hint_label = nullptr;
    QTimer* search_timer = nullptr;
    QTreeWidget* tree = nullptr;
    QStackedWidget* pages = nullptr;
    QTextBrowser* browser = nullptr;
    QLabel* results_label = nullptr;
    QListWidget* results_list = nullptr;
    QLabel* missing_label = nullptr;
    QWidget* toolbar = nullptr;
};

}  // namespace zun_app::help
