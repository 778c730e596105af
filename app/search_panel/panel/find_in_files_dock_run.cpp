// The panel's run state: the query and its switches, the regular-expression
// error, the history button, the running display, stop and cancel.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <QLocale>
#include <QMetaObject>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "app/search_panel/history/search_history_menu.h"
#include "app/search_panel/history/search_history_store.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/panel/search_strip.h"
#include "app/search_panel/preview/search_fragment.h"
#include "app/search_panel/results/search_line_loader.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "editor/search/search_engine.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/find_glyphs.h"

namespace zun_app {

namespace {

// Applies the style sheet's rules that select on a dynamic property anew.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Counts beyond an int choose their plural form as the largest int.
int plural_count(qint64 n) { return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : int(n)); }

}  // namespace

void FindInFilesDock::focus_input() {
    query_->setFocus(Qt::OtherFocusReason);
    query_->selectAll();
}

void FindInFilesDock::apply_entry(const search_history::Entry& entry) {
    query_->setText(entry.query);
    const std::pair<QToolButton*, bool> toggles[] = {
        {case_toggle_, entry.match_case}, {word_toggle_, entry.whole_word}, {regex_toggle_, entry.regex}};
    for (const auto& [toggle, on] : toggles) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
    clear_regex_error();
}

void FindInFilesDock::init_flags_from_settings() {
    const SettingsStore& settings = SettingsStore::instance();
    search_history::Entry entry;
    entry.match_case = settings.value(QStringLiteral("settings/search/caseSensitive")).toBool();
    entry.whole_word = settings.value(QStringLiteral("settings/search/wholeWord")).toBool();
    entry.regex = settings.value(QStringLiteral("settings/search/regex")).toBool();
    apply_entry(entry);
}

void FindInFilesDock::show_regex_error(const QString& message) {
    regex_error_->setText(message);
    regex_error_->show();
    search_field_->setProperty("error", true);
    repolish(search_field_);
}

void FindInFilesDock::clear_regex_error() {
    if (regex_error_ == nullptr || regex_error_->isHidden()) return;
    regex_error_->hide();
    search_field_->setProperty("error", false);
    repolish(search_field_);
}

void FindInFilesDock::refresh_history_rows() { history_menu_->set_entries(SearchHistoryStore::instance().entries()); }

void FindInFilesDock::update_history_icon(bool highlighted) {
    if (history_button_ == nullptr) return;
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QColor color = highlighted ? tokens.accent : tokens.textFaint;
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(int(std::lround(24 * ratio)), int(std::lround(14 * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.drawPixmap(QPoint(0, 0), find_icon(FindGlyph::Clock, color, 14).pixmap(QSize(14, 14), ratio));
        painter.drawPixmap(QPoint(15, 2), find_icon(FindGlyph::Chevron, color, 9).pixmap(QSize(9, 9), ratio));
    }
    history_button_->setIcon(QIcon(pixmap));
    history_button_->setIconSize(QSize(24, 14));
}

void FindInFilesDock::open_history_menu() {
    refresh_history_rows();
    update_history_icon(true);
    history_menu_->popup_under(search_field_);
}

void FindInFilesDock::pick_history(const search_history::Entry& entry) {
    apply_entry(entry);
    start_search();
}

void FindInFilesDock::start_search() {
    const QString query = query_->text();
    const QStringList targets = current_targets();
    if (query.isEmpty() || targets.isEmpty()) return;
    const bool match_case = case_toggle_->isChecked();
    const bool whole_word = word_toggle_->isChecked();
    const bool regex = regex_toggle_->isChecked();
    if (regex) {
        editor::SearchOptions options;
        options.case_sensitive = match_case;
        options.regex = true;
        const QByteArray bytes = query.toUtf8();
        const std::optional<std::string> error =
            editor::SearchEngine::regex_error(std::string_view(bytes.constData(), size_t(bytes.size())), options);
        if (error) {
            show_regex_error(QString::fromUtf8(error->data(), qsizetype(error->size())));
            return;
        }
    }
    clear_regex_error();
    search_history::Entry entry;
    entry.query = query;
    entry.match_case = match_case;
    entry.whole_word = whole_word;
    entry.regex = regex;
    SearchHistoryStore::instance().push(entry);
    drop_fragment();
    last_query_ = query;
    last_match_case_ = match_case;
    last_whole_word_ = whole_word;
    last_regex_ = regex;

    ++epoch_;
    // The wanted epoch goes first, so the running search stops and an older
    // start still queued returns without searching.
    worker_->want(epoch_);
    worker_->cancel.store(true);
    loader_->set_query(epoch_, query, match_case, whole_word, regex);
    model_->reset(epoch_);
    show_running(true);
    status_->setText(tr("Searching…"));
    index_note_->clear();
    index_note_->hide();

    FileTableService& table_service = tables();
    table_service.request_reconcile(targets);
    targets_were_checking_ = false;
    QList<FindInFilesWorker::Root> roots;
    for (const QString& path : targets) {
        if (filter_admits_nothing(path)) continue;
        const auto live = [&](const editor::FileTableSnapshot& snapshot) {
            return snapshot.table != nullptr && table_service.is_watched(path) && !table_service.has_lost_changes(path) &&
                   !table_service.is_reconciling(path);
        };
        FindInFilesWorker::Root root;
        root.path = path;
        if (live(table_service.snapshot(path))) {
            root.index = indexes().search_index(path);
            if (root.index != nullptr) root.pending_changes = table_service.pending_changes(path);
        }
        root.snapshot = table_service.snapshot(path);
        bool reconciling = false;
        if (root.snapshot.table != nullptr) {
            reconciling = table_service.is_reconciling(path);
            targets_were_checking_ = targets_were_checking_ || reconciling;
        }
        if (root.index != nullptr && (root.snapshot.table == nullptr || reconciling || !live(root.snapshot))) {
            root.index.reset();
            root.pending_changes.clear();
        }
        root.rules = table_service.rules(path);
        if (root.rules == nullptr) root.rules = fallback_rules_.value(path);
        root.filter = filter_for(path);
        roots.append(std::move(root));
    }
    last_targets_ = targets;
    refresh_check_state();
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, roots = std::move(roots), query, match_case, whole_word, regex, epoch = epoch_] {
            worker->start(roots, query, match_case, whole_word, regex, epoch);
        },
        Qt::QueuedConnection);
}

void FindInFilesDock::on_files_matched(quint64 epoch, const QList<MatchedFile>& files) {
    if (epoch != epoch_) return;
    for (const MatchedFile& file : files) {
        model_->append_file(epoch, file.file, file.lines, file.counts, file.spans, file.texts);
    }
}

void FindInFilesDock::on_scan_progress(quint64 epoch, qint64 files_done, qint64 files_total, qint64 matches) {
    if (epoch != epoch_ || !running_) return;
    if (stop_requested_) {
        worker_->cancel.store(true);
        return;
    }
    QString count;
    if (files_total >= 0) {
        const double fraction = files_total == 0 ? 1.0 : double(files_done) / double(files_total);
        strip_->set_fraction(fraction);
        count = tr("%1 of %Ln file(s)", "", plural_count(files_total)).arg(QLocale().toString(files_done));
    } else {
        strip_->set_fraction(-1.0);
        count = tr("%Ln file(s)", "", plural_count(files_done));
    }
    status_->setText(tr("Searching… %Ln match(es) · %1", "", plural_count(matches)).arg(count));
}

void FindInFilesDock::on_scan_finished(quint64 epoch, qint64 elapsed_ms, int files, qint64 matches, bool stopped,
                                       const QString& index_note) {
    if (epoch != epoch_) return;
    show_running(false);
    // The rest of the results go in a slice a turn: the status is final now.
    model_->flush_in_slices();
    const QString count = tr("in %Ln file(s)", "", files);
    if (stopped) {
        status_->setText(tr("Stopped · %Ln match(es) %1", "", plural_count(matches)).arg(count));
    } else if (matches != 0) {
        const QString seconds = QLocale().toString(double(elapsed_ms) / 1000.0, 'f', 1);
        status_->setText(tr("%Ln match(es) %1 · %2 s", "", plural_count(matches)).arg(count, seconds));
    } else if (index_note.isEmpty()) {
        status_->setText(tr("Nothing found"));
    } else {
        // Some of the run was not searched: no match is not "nothing there".
        status_->setText(tr("No matches in what was searched"));
    }
    index_note_->setText(index_note);
    index_note_->setVisible(!index_note.isEmpty());
    refresh_check_state();
    tables().note_search_finished();
}

void FindInFilesDock::activate_row(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (index.data(SearchResultModel::KindRole).toInt() == 0) {
        model_->toggle_collapsed(index.row());
        return;
    }
    // Until the line's text is loaded its character column is not known;
    // the first match's byte offset in the line as searched stands in.
    int byte_column = -1;
    if (!index.data(SearchResultModel::LoadedRole).toBool()) {
        const SearchResultStore& store = model_->store();
        const SearchResultStore::Row row = store.row(index.row());
        if (row.is_line && !store.file(row.file).has_texts) {
            const std::span<const MatchSpan> spans = store.matches(row.file, row.line);
            if (!spans.empty()) byte_column = int(std::min<uint32_t>(spans.front().start, INT_MAX));
        }
    }
    emit openFileRequested(index.data(SearchResultModel::PathRole).toString(),
                           index.data(SearchResultModel::Line0Role).toInt(),
                           index.data(SearchResultModel::ColumnRole).toInt(), byte_column);
}

void FindInFilesDock::follow_view() {
    const QWidget* viewport = results_->viewport();
    const QModelIndex centre = results_->indexAt(QPoint(viewport->width() / 2, viewport->height() / 2));
    if (centre.isValid()) model_->ensure_window_around(centre.row());
}

void FindInFilesDock::set_services(FileTableService* tables, ContentIndexService* indexes) {
    if (tables_ != nullptr) disconnect(tables_, nullptr, this, nullptr);
    tables_ = tables;
    indexes_ = indexes;
    if (tables_ == nullptr) return;
    connect(tables_, &FileTableService::progressChanged, this, &FindInFilesDock::refresh_check_state);
    connect(tables_, &FileTableService::reconcileFinished, this, &FindInFilesDock::refresh_check_state);
}

FileTableService& FindInFilesDock::tables() const {
    return tables_ != nullptr ? *tables_ : FileTableService::instance();
}

ContentIndexService& FindInFilesDock::indexes() const {
    return indexes_ != nullptr ? *indexes_ : ContentIndexService::instance();
}

void FindInFilesDock::show_running(bool running) {
    running_ = running;
    stop_requested_ = false;
    stop_->setVisible(running);
    stop_separator_->setVisible(running);
    strip_->set_fraction(-1.0);
    strip_->set_active(running);
    strip_->setVisible(running);
}

void FindInFilesDock::stop_search() {
    if (!running_ || stop_requested_) return;
    stop_requested_ = true;
    worker_->cancel.store(true);
    stop_->hide();
    stop_separator_->hide();
}

void FindInFilesDock::cancel_search() {
    drop_fragment();
    // The wanted epoch goes first: the running search stops, and a start of
    // an older epoch still queued returns without searching.
    ++epoch_;
    worker_->want(epoch_);
    worker_->cancel.store(true);
    loader_->set_query(epoch_, QString(), false, false, false);
    model_->reset(epoch_);
    show_running(false);
    status_->clear();
}

}  // namespace zun_app
