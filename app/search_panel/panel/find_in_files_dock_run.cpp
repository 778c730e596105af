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

#include <cmath>

#include "app/search_panel/history/search_history_menu.h"
#include "app/search_panel/history/search_history_store.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/panel/search_strip.h"
#include "app/search_panel/preview/search_fragment.h"
#include "app/search_panel/results/search_line_loader.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/worker/find_in_files_worker.h"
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

void FindInFilesDock::start_search() {}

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
