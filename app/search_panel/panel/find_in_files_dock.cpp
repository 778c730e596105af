// Building the panel: its widgets top to bottom, the two threads, and the
// connections between its parts.
#include "app/search_panel/panel/find_in_files_dock.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaType>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVector>

#include <limits>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/search_panel/chips/flow_layout.h"
#include "app/search_panel/chips/search_filter_menu.h"
#include "app/search_panel/chips/search_token.h"
#include "app/search_panel/history/search_history_menu.h"
#include "app/search_panel/history/search_history_store.h"
#include "app/search_panel/panel/search_strip.h"
#include "app/search_panel/panel/sticky_file_header.h"
#include "app/search_panel/preview/search_fragment.h"
#include "app/search_panel/results/search_line_loader.h"
#include "app/search_panel/results/search_result_delegate.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/results/search_result_view.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "app/projects/services/file_table_service.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

// One of the three option toggles of the query row.
QToolButton* make_toggle(QWidget* parent, const QString& text, const QString& tool_tip) {
    auto* toggle = new QToolButton(parent);
    toggle->setObjectName(QStringLiteral("findToggle"));
    toggle->setCheckable(true);
    toggle->setFixedSize(26, 24);
    toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setText(text);
    toggle->setToolTip(tool_tip);
    return toggle;
}

QToolButton* make_head_button(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 24);
    return button;
}

}  // namespace

FindInFilesDock::FindInFilesDock(editor::PluginManager& plugins, QWidget* parent)
    : QWidget(parent), plugins_(plugins) {
    help::set_context(this, help::kFindInFilesLink);
    qRegisterMetaType<QVector<int>>("QVector<int>");
    register_search_records();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip_ = new SearchStrip(this);
    layout->addWidget(strip_);
    build_header_row(layout);
    layout->addWidget(build_search_box());
    build_results();
    layout->addWidget(splitter_, 1);

    for (QObject* watched : {static_cast<QObject*>(query_), static_cast<QObject*>(filter_edit_),
                             static_cast<QObject*>(results_), static_cast<QObject*>(results_->viewport())}) {
        watched->installEventFilter(this);
    }
    start_threads();
    connect_parts();
    set_services(&FileTableService::instance(), nullptr);
    apply_theme();
    init_flags_from_settings();
    refresh_scope();
}

FindInFilesDock::~FindInFilesDock() {
    if (results_ != nullptr) results_->setItemDelegate(nullptr);
    if (worker_ != nullptr) {
        // Past every epoch: the running search stops and starts still queued
        // behind it return at once, so the waits below end soon.
        worker_->want(std::numeric_limits<quint64>::max());
        worker_->cancel.store(true);
    }
    if (loader_ != nullptr) loader_->set_query(epoch_ + 1, QString(), false, false, false);
    worker_thread_->quit();
    loader_thread_->quit();
    worker_thread_->wait();
    loader_thread_->wait();
}

void FindInFilesDock::build_header_row(QVBoxLayout* layout) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("searchHeadRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 6, 0);
    line->setSpacing(2);
    head_ = new QLabel(tr("Search"), row);
    head_->setObjectName(QStringLiteral("searchHead"));
    line->addWidget(head_, 1);
    fragment_button_ = make_head_button(row, "fragmentMode");
    fragment_button_->setCheckable(true);
    fragment_button_->setToolTip(tr("Show the fragment on selection"));
    fragment_button_->setChecked(SettingsStore::instance().value(QStringLiteral("settings/search/showFragment")).toBool());
    line->addWidget(fragment_button_);
    collapse_ = make_head_button(row, "collapseAll");
    line->addWidget(collapse_);
    layout->addWidget(row);
}

QWidget* FindInFilesDock::build_search_box() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(6);

    search_field_ = new QFrame(box);
    search_field_->setObjectName(QStringLiteral("searchField"));
    search_field_->setProperty("error", false);
    auto* field = new QVBoxLayout(search_field_);
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(0);
    field->addWidget(build_query_row(search_field_));
    regex_error_ = new QLabel(search_field_);
    regex_error_->setObjectName(QStringLiteral("regexError"));
    regex_error_->setTextFormat(Qt::PlainText);
    regex_error_->setWordWrap(true);
    regex_error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    regex_error_->hide();
    field->addWidget(regex_error_);
    build_chip_row(search_field_, field);
    column->addWidget(search_field_);

    status_ = new QLabel(box);
    status_->setObjectName(QStringLiteral("searchMeta"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    column->addWidget(status_);
    // What left the last run incomplete, one reason a line.
    index_note_ = new QLabel(box);
    index_note_->setObjectName(QStringLiteral("searchNote"));
    index_note_->setTextFormat(Qt::PlainText);
    index_note_->setWordWrap(true);
    index_note_->hide();
    column->addWidget(index_note_);
    check_chip_ = build_chip(box, column, QStringLiteral("chipCheck"), tr("Folders"), ChipStyle::Warn);
    done_chip_ = build_chip(box, column, QStringLiteral("chipDone"), tr("Repeat"), ChipStyle::Info);
    rebuild_chip_ = build_chip(box, column, QStringLiteral("chipRebuild"), QString(), ChipStyle::Warn);
    rebuild_chip_.text->setText(tr("Rules changed — the file list is being rebuilt"));
    done_chip_.text->setText(tr("Check finished"));
    return box;
}

QWidget* FindInFilesDock::build_query_row(QWidget* field) {
    auto* row = new QWidget(field);
    row->setFixedHeight(28);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 0, 4, 0);
    line->setSpacing(2);
    history_button_ = new QToolButton(row);
    history_button_->setObjectName(QStringLiteral("historyButton"));
    history_button_->setToolTip(tr("Recent searches"));
    history_button_->setFocusPolicy(Qt::NoFocus);
    history_button_->setAutoRaise(true);
    history_button_->setFixedSize(34, 24);
    line->addWidget(history_button_);
    query_ = new QLineEdit(row);
    query_->setObjectName(QStringLiteral("searchEdit"));
    query_->setPlaceholderText(tr("Search"));
    line->addWidget(query_, 1);
    stop_ = new QToolButton(row);
    stop_->setObjectName(QStringLiteral("stopButton"));
    stop_->setToolTip(tr("Stop search"));
    stop_->setFocusPolicy(Qt::NoFocus);
    stop_->setAutoRaise(true);
    stop_->setFixedSize(22, 22);
    stop_->hide();
    line->addWidget(stop_);
    stop_separator_ = new QFrame(row);
    stop_separator_->setObjectName(QStringLiteral("stopSeparator"));
    stop_separator_->setFixedSize(1, 14);
    stop_separator_->hide();
    line->addWidget(stop_separator_);
    case_toggle_ = make_toggle(row, QStringLiteral("Aa"), tr("Match case"));
    case_toggle_->setProperty("role", QStringLiteral("matchCase"));
    word_toggle_ = make_toggle(row, QStringLiteral("“”"), tr("Whole word"));
    word_toggle_->setProperty("role", QStringLiteral("wholeWord"));
    regex_toggle_ = make_toggle(row, QStringLiteral(".*"), tr("Regular expression (RE2)"));
    regex_toggle_->setProperty("role", QStringLiteral("regex"));
    for (QToolButton* toggle : {case_toggle_, word_toggle_, regex_toggle_}) line->addWidget(toggle);
    history_menu_ = new SearchHistoryMenu(this);
    history_menu_->hide();
    return row;
}

void FindInFilesDock::build_chip_row(QWidget* field, QVBoxLayout* layout) {
    token_row_ = new QFrame(field);
    token_row_->setObjectName(QStringLiteral("tokenRow"));
    auto* flow = new FlowLayout(token_row_, 0, 4, 4);
    scope_chip_ = new SearchToken(TokenKind::Scope, token_row_);
    // Shown once the window has folders to search.
    scope_chip_->hide();
    flow->addWidget(scope_chip_);
    add_chip_ = new SearchToken(TokenKind::Add, token_row_);
    add_chip_->set_label(tr("Filter"));
    add_chip_->setToolTip(tr("Include or exclude files"));
    flow->addWidget(add_chip_);
    filter_edit_ = new QLineEdit(token_row_);
    filter_edit_->setObjectName(QStringLiteral("filterEdit"));
    filter_edit_->setPlaceholderText(tr("Pattern, e.g. src/** or !*.h"));
    filter_edit_->setFixedHeight(20);
    filter_edit_->setMinimumWidth(150);
    filter_edit_->hide();
    filter_menu_ = new SearchFilterMenu(this);
    filter_menu_->set_key_target(filter_edit_);
    filter_menu_->hide();
    scope_menu_ = new QMenu(this);
    scope_menu_->setObjectName(QStringLiteral("scopeMenu"));
    layout->addWidget(token_row_);
}

void FindInFilesDock::build_results() {
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("searchSplit"));
    splitter_->setChildrenCollapsible(false);
    results_ = new SearchResultView(splitter_);
    results_->setObjectName(QStringLiteral("searchResults"));
    results_->setHeaderHidden(true);
    results_->setRootIsDecorated(false);
    results_->setIndentation(0);
    results_->setItemsExpandable(false);
    results_->setExpandsOnDoubleClick(false);
    results_->setUniformRowHeights(false);
    results_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new SearchResultModel(this);
    delegate_ = new SearchResultDelegate(this);
    results_->setModel(model_);
    results_->setItemDelegate(delegate_);
    fragment_ = new SearchFragment(plugins_, splitter_);
    fragment_->setMinimumHeight(80);
    fragment_->hide();
    splitter_->addWidget(results_);
    splitter_->addWidget(fragment_);
    splitter_->setStretchFactor(0, 1);
    fragment_timer_ = new QTimer(this);
    fragment_timer_->setObjectName(QStringLiteral("fragmentTimer"));
    fragment_timer_->setSingleShot(true);
    fragment_timer_->setInterval(80);

    sticky_ = new StickyFileHeader(delegate_, results_->viewport());
    scroll_tip_ = new QLabel(results_);
    scroll_tip_->setObjectName(QStringLiteral("scrollTip"));
    scroll_tip_->setTextFormat(Qt::PlainText);
    scroll_tip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    scroll_tip_->hide();
    update_collapse_button();
}

void FindInFilesDock::start_threads() {
    worker_thread_ = new QThread(this);
    worker_thread_->setObjectName(QStringLiteral("findInFilesWorker"));
    worker_ = new FindInFilesWorker(plugins_);
    worker_->moveToThread(worker_thread_);
    connect(worker_thread_, &QThread::finished, worker_, &QObject::deleteLater);

    loader_thread_ = new QThread(this);
    loader_thread_->setObjectName(QStringLiteral("searchLineLoader"));
    loader_ = new SearchLineLoader;
    loader_->moveToThread(loader_thread_);
    connect(loader_thread_, &QThread::finished, loader_, &QObject::deleteLater);
    connect(loader_, &SearchLineLoader::linesLoaded, model_, &SearchResultModel::apply_lines);

    worker_thread_->start(QThread::InheritPriority);
    loader_thread_->start(QThread::InheritPriority);
}

void FindInFilesDock::connect_parts() {
    connect(collapse_, &QToolButton::clicked, this, &FindInFilesDock::toggle_collapse_all);
    connect(history_button_, &QToolButton::clicked, this, &FindInFilesDock::open_history_menu);
    connect(history_menu_, &SearchHistoryMenu::chosen, this, &FindInFilesDock::pick_history);
    connect(history_menu_, &SearchHistoryMenu::closed, this, [this] { update_history_icon(false); });
    connect(history_menu_, &SearchHistoryMenu::removeRequested, this, [this](const search_history::Entry& entry) {
        SearchHistoryStore::instance().remove(entry);
        refresh_history_rows();
    });
    connect(history_menu_, &SearchHistoryMenu::clearRequested, this, [this] {
        SearchHistoryStore::instance().clear();
        refresh_history_rows();
    });
    connect(stop_, &QToolButton::clicked, this, &FindInFilesDock::stop_search);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settings/search/showFragment")) {
            fragment_button_->setChecked(SettingsStore::instance().value(key).toBool());
        }
    });
    connect(check_chip_.action, &QToolButton::clicked, this, &FindInFilesDock::foldersRequested);
    connect(done_chip_.action, &QToolButton::clicked, this, &FindInFilesDock::start_search);

    connect(fragment_timer_, &QTimer::timeout, this, &FindInFilesDock::update_fragment);
    connect(results_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FindInFilesDock::schedule_fragment);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FindInFilesDock::schedule_fragment);
    connect(fragment_button_, &QToolButton::toggled, this, [this](bool on) {
        SettingsStore::instance().setValue(QStringLiteral("settings/search/showFragment"), on);
        update_fragment_button();
        fragment_timer_->start();
    });
    connect(splitter_, &QSplitter::splitterMoved, this, &FindInFilesDock::on_splitter_moved);
    connect(fragment_, &SearchFragment::openRequested, this,
            [this](const QString& path, int line, int column) { emit openFileRequested(path, line, column); });

    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        update_collapse_button();
        update_sticky();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FindInFilesDock::queue_sticky_update);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FindInFilesDock::queue_sticky_update);
    QScrollBar* bar = results_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        update_sticky();
        update_scroll_tip();
    });
    connect(bar, &QScrollBar::sliderPressed, this, [this] {
        slider_held_ = true;
        update_scroll_tip();
    });
    connect(bar, &QScrollBar::sliderReleased, this, [this] {
        slider_held_ = false;
        scroll_tip_->hide();
    });

    connect(query_, &QLineEdit::returnPressed, this, &FindInFilesDock::start_search);
    connect(query_, &QLineEdit::textEdited, this, &FindInFilesDock::clear_regex_error);
    connect(regex_toggle_, &QToolButton::toggled, this, [this](bool on) {
        if (!on) clear_regex_error();
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &FindInFilesDock::apply_theme);
    for (QToolButton* toggle : {case_toggle_, word_toggle_, regex_toggle_}) {
        connect(toggle, &QToolButton::toggled, this, [this] {
            if (!query_->text().isEmpty()) start_search();
        });
    }

    connect(worker_, &FindInFilesWorker::filesMatched, this, &FindInFilesDock::on_files_matched);
    connect(worker_, &FindInFilesWorker::scanProgress, this, &FindInFilesDock::on_scan_progress);
    connect(worker_, &FindInFilesWorker::scanFinished, this, &FindInFilesDock::on_scan_finished);
    connect(results_, &QTreeView::doubleClicked, this, &FindInFilesDock::activate_row);
    connect(bar, &QScrollBar::valueChanged, this, &FindInFilesDock::follow_view);

    connect(add_chip_, &SearchToken::clicked, this, &FindInFilesDock::open_filter_field);
    connect(filter_edit_, &QLineEdit::returnPressed, this, &FindInFilesDock::add_typed_pattern);
    connect(filter_edit_, &QLineEdit::textChanged, filter_menu_, &SearchFilterMenu::set_text);
    connect(filter_menu_, &SearchFilterMenu::setClicked, this, &FindInFilesDock::cycle_set);
    connect(filter_menu_, &SearchFilterMenu::patternClicked, this, &FindInFilesDock::add_typed_pattern);
    connect(filter_menu_, &SearchFilterMenu::closed, this, &FindInFilesDock::close_filter_field);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key != QLatin1String("settings/search/autoScope")) return;
        if (!SettingsStore::instance().value(key).toBool()) return;
        apply_auto_scope();
        refresh_scope();
    });

    // The loader hears of a newer generation at once, from this thread, so
    // that a load still running for an older one stops at its next file.
    connect(model_, &SearchResultModel::windowRequested, this,
            [this](quint64 epoch, quint64 generation, const QList<LineRequest>& requests) {
                loader_->supersede(generation);
                QMetaObject::invokeMethod(
                    loader_, [loader = loader_, epoch, generation, requests] { loader->load(epoch, generation, requests); },
                    Qt::QueuedConnection);
            });
}

void FindInFilesDock::on_splitter_moved() {
    if (fragment_->isHidden()) return;
    QSettings().setValue(QStringLiteral("search/fragmentHeight"), splitter_->sizes().value(1));
}

void FindInFilesDock::queue_sticky_update() {
    if (sticky_pending_) return;
    sticky_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        sticky_pending_ = false;
        update_sticky();
    });
}

}  // namespace zun_app
