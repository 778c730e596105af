// The find-in-files side panel of a window: a query row with three option
// toggles and a history button, a row of chips for where to search and
// which files to take, a status line with three notices, the virtualised
// result list with its sticky file header and scroll tip, and the preview
// of the selected hit below the list. It owns two threads: the search
// worker and the line loader of the result list; both stop, and are waited
// for, before anything they could reach is released.
#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "app/search_panel/history/search_history.h"
#include "app/search_panel/panel/notice_chip.h"
#include "app/search_panel/preview/fragment_target.h"

class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QSplitter;
class QThread;
class QTimer;
class QToolButton;
class QTreeView;
class QVBoxLayout;

namespace editor {
class PluginManager;
}

namespace zun_app {

class FindInFilesWorker;
class SearchFilterMenu;
class SearchFragment;
class SearchHistoryMenu;
class SearchLineLoader;
class SearchResultDelegate;
class SearchResultModel;
class SearchStrip;
class SearchToken;
class StickyFileHeader;

class FindInFilesDock : public QWidget {
    Q_OBJECT

public:
    // `plugins` reads rich documents for the worker and the preview; it
    // must outlive the panel.
    FindInFilesDock(editor::PluginManager& plugins, QWidget* parent = nullptr);
    // Stops the worker and the loader and waits for both threads.
    ~FindInFilesDock() override;

    // Focuses the query field and selects its text.
    void focus_input();
    // Takes the query and the three switches of `entry` without starting a
    // search, and hides a shown regular-expression error.
    void apply_entry(const search_history::Entry& entry);
    void show_regex_error(const QString& message);
    void clear_regex_error();

    void refresh_history_rows();
    // The history button's clock and chevron, in accent while its menu is open.
    void update_history_icon(bool highlighted);
    void open_history_menu();
    // Applies `entry` and searches with it.
    void pick_history(const search_history::Entry& entry);

    // The stop button, its separator and the running strip for a running or
    // an idle panel; clears a requested stop.
    void show_running(bool running);
    // Ends the current search at once: a new epoch, an empty list and status,
    // no preview. Late reports of the old search are dropped.
    void cancel_search();
    // While a search runs, asks the worker once to stop; the results found
    // stay and the worker ends the run as stopped.
    void stop_search();
    // Stand-in: the search road is not built into the panel yet, so this
    // starts nothing.
    void start_search();

    void toggle_collapse_all();
    void update_collapse_button();

    // Restarts the preview timer, so a burst of selection changes shows the
    // preview once.
    void schedule_fragment();
    // Shows the first selected row in the preview, or hides the preview.
    void update_fragment();
    void update_fragment_button();
    // Stops the preview timer, empties the preview and hides it.
    void drop_fragment();
    // What the preview shows for a row of the result list.
    FragmentTarget fragment_target(const QModelIndex& index) const;

    // The sticky header names the file of the top row while that row is a line.
    void update_sticky();
    // While the scroll bar's slider is held: "n of total" beside it.
    void update_scroll_tip();

    // The three toggles as the settings give them; only at construction.
    void init_flags_from_settings();
    void apply_theme();

    // Read-outs for the window and for tests.
    QLineEdit* query_field() const { return query_; }
    QTreeView* result_view() const { return results_; }
    SearchResultModel* result_model() const { return model_; }
    SearchFragment* fragment() const { return fragment_; }
    FindInFilesWorker* worker() const { return worker_; }
    SearchLineLoader* loader() const { return loader_; }
    QThread* worker_thread() const { return worker_thread_; }
    QThread* loader_thread() const { return loader_thread_; }
    quint64 epoch() const { return epoch_; }
    bool running() const { return running_; }
    bool stop_requested() const { return stop_requested_; }
    // How often update_sticky has run.
    int sticky_updates() const { return sticky_updates_; }

signals:
    // A hit to open: `line` is zero-based; a negative line only opens the file.
    void openFileRequested(const QString& path, int line, int column);
    void configureRulesRequested(const QString& project_file);
    // The user asked for the folders' check status.
    void foldersRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_header_row(QVBoxLayout* layout);
    QWidget* build_search_box();
    QWidget* build_query_row(QWidget* field);
    void build_chip_row(QWidget* field, QVBoxLayout* layout);
    void build_results();
    void start_threads();
    void connect_parts();
    void on_splitter_moved();
    void queue_sticky_update();
    bool key_in_query(QKeyEvent* event);
    bool key_in_results(QKeyEvent* event);
    bool press_on_results(QMouseEvent* event);

    editor::PluginManager& plugins_;

    QLabel* head_ = nullptr;
    QToolButton* collapse_ = nullptr;
    QToolButton* fragment_button_ = nullptr;
    QSplitter* splitter_ = nullptr;
    SearchFragment* fragment_ = nullptr;
    QTimer* fragment_timer_ = nullptr;
    // The search the list shows; the preview highlights with it.
    QString last_query_;
    bool last_match_case_ = false;
    bool last_whole_word_ = false;
    bool last_regex_ = false;
    StickyFileHeader* sticky_ = nullptr;
    QLabel* scroll_tip_ = nullptr;
    bool sticky_pending_ = false;
    bool slider_held_ = false;
    bool running_ = false;
    QLineEdit* query_ = nullptr;
    QToolButton* history_button_ = nullptr;
    SearchHistoryMenu* history_menu_ = nullptr;
    QToolButton* case_toggle_ = nullptr;
    QToolButton* word_toggle_ = nullptr;
    QToolButton* regex_toggle_ = nullptr;
    QFrame* search_field_ = nullptr;
    QLabel* regex_error_ = nullptr;
    QFrame* token_row_ = nullptr;
    SearchToken* scope_chip_ = nullptr;
    QMenu* scope_menu_ = nullptr;
    SearchToken* add_chip_ = nullptr;
    QLineEdit* filter_edit_ = nullptr;
    SearchFilterMenu* filter_menu_ = nullptr;
    QTreeView* results_ = nullptr;
    SearchResultModel* model_ = nullptr;
    SearchResultDelegate* delegate_ = nullptr;
    QLabel* status_ = nullptr;
    SearchStrip* strip_ = nullptr;
    QToolButton* stop_ = nullptr;
    QFrame* stop_separator_ = nullptr;
    Chip check_chip_;
    Chip done_chip_;
    Chip rebuild_chip_;
    bool stop_requested_ = false;
    QThread* worker_thread_ = nullptr;
    FindInFilesWorker* worker_ = nullptr;
    QThread* loader_thread_ = nullptr;
    SearchLineLoader* loader_ = nullptr;
    quint64 epoch_ = 0;
    int sticky_updates_ = 0;
};

}  // namespace zun_app
