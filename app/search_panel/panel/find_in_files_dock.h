// The find-in-files side panel of a window: a query row with three option
// toggles and a history button, a row of chips for where to search and
// which files to take, a status line with three notices, the virtualised
// result list with its sticky file header and scroll tip, and the preview
// of the selected hit below the list. It owns two threads: the search
// worker and the line loader of the result list; both stop, and are waited
// for, before anything they could reach is released.
#pragma once

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/search_panel/chips/search_filter.h"
#include "app/search_panel/history/search_history.h"
#include "app/search_panel/panel/notice_chip.h"
#include "app/search_panel/preview/fragment_target.h"
#include "app/search_panel/rules/project_rule.h"
#include "app/search_panel/worker/search_records.h"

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
class QueryFilter;
struct RootRules;
}  // namespace editor

namespace zun_app {

class ContentIndexService;
class FileTableService;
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
    // Where a search looks.
    enum class SearchScope : int32_t {
        Folder = 0,   // the active folder; every open folder when none is active
        Project = 1,  // the current project's folders; as Folder without any
        All = 2,      // every open folder
    };
    // Turns set names into the glob patterns they stand for under a root.
    using SetResolver = std::function<QStringList(const QString& root, const QStringList& sets)>;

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
    // Searches the current scope's folders for the query with the current
    // switches and filter; an empty query or no folder does nothing.
    void start_search();
    void on_files_matched(quint64 epoch, const QList<zun_app::MatchedFile>& files);
    void on_scan_progress(quint64 epoch, qint64 files_done, qint64 files_total, qint64 matches);
    void on_scan_finished(quint64 epoch, qint64 elapsed_ms, int files, qint64 matches, bool stopped,
                          const QString& index_note);
    // A file row folds or unfolds; a line row asks to open its hit.
    void activate_row(const QModelIndex& index);
    // Keeps the result model's loaded window around the row in the middle
    // of the list.
    void follow_view();

    // The file table and content index services asked at a start (the
    // program's own until set; tests give their own). Both must outlive the
    // panel.
    void set_services(FileTableService* tables, ContentIndexService* indexes);

    // Folder context of the window.
    void set_folders(const QString& active, const QStringList& all, const QStringList& project_folders,
                     const QString& project_name, const QString& project_file);
    // Rules for roots the file table service does not know.
    void set_fallback_rules(const QHash<QString, std::shared_ptr<const editor::RootRules>>& rules);
    static QList<SearchScope> offered_scopes(const QStringList& project_folders, const QStringList& all);
    static QStringList search_targets(SearchScope scope, const QString& active, const QStringList& project_folders,
                                      const QStringList& all);
    void apply_auto_scope();
    void choose_scope(SearchScope scope);
    void refresh_scope();
    void update_scope_token();
    SearchScope scope() const { return scope_; }
    QStringList current_targets() const;
    // Shows or hides the check, done and rebuild notices.
    void refresh_check_state();

    // Filter and offered file sets.
    void set_filter_sets(const FilterSetGroups& groups);
    void set_project_sets(const QHash<QString, QList<FilterSetItem>>& sets);
    void set_set_resolver(SetResolver resolver);
    void set_filter(const SearchFilter& filter);
    void change_filter(const SearchFilter& filter);
    const SearchFilter& filter() const { return filter_; }
    void refresh_tokens();
    void rebuild_filter_tokens();
    void refresh_menu_groups();
    QString filter_label(const QString& name) const;
    std::shared_ptr<const editor::QueryFilter> filter_for(const QString& root) const;
    bool filter_admits_nothing(const QString& root) const;
    // Moves a set from unused to included to excluded and back.
    void cycle_set(const QString& name);
    void add_typed_pattern();
    void open_filter_field();
    void close_filter_field();

    // Project rules per root, for the lock chips.
    void set_project_rules(const QHash<QString, QList<ProjectRule>>& rules);
    QList<ProjectRule> shown_locks(const QStringList& targets) const;
    static QString lock_text(const ProjectRule& rule, bool several);
    void show_lock_popup(const ProjectRule& rule, QWidget* anchor);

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
    QLabel* status_label() const { return status_; }
    QLabel* index_note_label() const { return index_note_; }
    SearchStrip* strip() const { return strip_; }
    QMenu* scope_menu() const { return scope_menu_; }
    SearchToken* scope_chip() const { return scope_chip_; }
    SearchToken* add_chip() const { return add_chip_; }
    QLineEdit* filter_field() const { return filter_edit_; }
    SearchFilterMenu* filter_menu() const { return filter_menu_; }
    const QList<SearchToken*>& lock_chips() const { return lock_chips_; }
    const QList<SearchToken*>& filter_chips() const { return filter_chips_; }
    const Chip& check_chip() const { return check_chip_; }
    const Chip& done_chip() const { return done_chip_; }
    const Chip& rebuild_chip() const { return rebuild_chip_; }
    QStringList last_targets() const { return last_targets_; }
    bool running() const { return running_; }
    bool stop_requested() const { return stop_requested_; }
    // How often update_sticky has run.
    int sticky_updates() const { return sticky_updates_; }

signals:
    // A hit to open: `line` is zero-based; a negative line only opens the
    // file. `column` counts UTF-16 units once the line's text is loaded; until
    // then it is 0 and `byte_column` holds the first match's byte offset in
    // the line as searched (else -1).
    void openFileRequested(const QString& path, int line, int column, int byte_column = -1);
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
    FileTableService& tables() const;
    ContentIndexService& indexes() const;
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

    QLabel* index_note_ = nullptr;
    FileTableService* tables_ = nullptr;
    ContentIndexService* indexes_ = nullptr;
    QHash<QString, std::shared_ptr<const editor::RootRules>> fallback_rules_;
    QStringList all_folders_;
    QStringList project_folders_;
    QString active_folder_;
    QString project_name_;
    QString project_file_;
    SearchScope scope_ = SearchScope::Folder;
    bool folders_known_ = false;
    QStringList last_targets_;
    bool targets_were_checking_ = false;

    QList<SearchToken*> lock_chips_;
    QList<SearchToken*> filter_chips_;
    FilterSetGroups filter_sets_;
    QHash<QString, QList<FilterSetItem>> project_sets_;
    FilterSetGroups menu_groups_;
    SetResolver set_resolver_;
    SearchFilter filter_;
    QHash<QString, QList<ProjectRule>> project_rules_;
};

}  // namespace zun_app
