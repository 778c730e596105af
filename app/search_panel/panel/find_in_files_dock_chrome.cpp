// What the panel keeps around its result list: the sticky file header, the
// scroll tip, collapse all, and the preview with its switch and height.
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <span>

#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/panel/sticky_file_header.h"
#include "app/search_panel/preview/search_fragment.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/find_glyphs.h"

namespace zun_app {

namespace {

constexpr int kMinFragmentHeight = 80;
// The list keeps at least this much of the splitter when the preview opens.
constexpr int kListReserve = 120;
constexpr int kDefaultFragmentHeight = 250;

}  // namespace

void FindInFilesDock::update_sticky() {
    if (sticky_ == nullptr || results_ == nullptr) return;
    ++sticky_updates_;
    const QModelIndex top = results_->indexAt(QPoint(0, 0));
    const int file = top.isValid() ? model_->file_of_row(top.row()) : -1;
    if (file < 0 || top.data(SearchResultModel::KindRole).toInt() == 0) {
        sticky_->hide();
        return;
    }
    const QModelIndex header = model_->index(model_->row_of_file(file), 0);
    sticky_->set_index(header);
    sticky_->setGeometry(0, 0, results_->viewport()->width(),
                         StickyFileHeader::row_height(delegate_, header) + StickyFileHeader::kShadow);
    sticky_->show();
    sticky_->raise();
}

void FindInFilesDock::update_scroll_tip() {
    if (!slider_held_ || scroll_tip_ == nullptr) return;
    const QScrollBar* bar = results_->verticalScrollBar();
    const int value = bar->value();
    const uint64_t before = model_->matches_before_row(value);
    const uint64_t total = model_->store().match_count() + model_->pending_matches();
    const QLocale locale;
    const QString first = locale.toString(qulonglong(before + 1));
    const QString all = locale.toString(qulonglong(total));
    scroll_tip_->setText(running_ ? tr("%1 of %2…").arg(first, all) : tr("%1 of %2").arg(first, all));
    scroll_tip_->resize(scroll_tip_->sizeHint());
    const QPoint corner = bar->mapTo(results_, QPoint(0, 0));
    const int64_t track = std::max(0, bar->height() - scroll_tip_->height());
    const int64_t range = std::max(int64_t(bar->maximum()) - bar->minimum(), int64_t{1});
    const int y = corner.y() + int(track * (int64_t(value) - bar->minimum()) / range);
    scroll_tip_->move(corner.x() - scroll_tip_->width() - 6, y);
    scroll_tip_->show();
    scroll_tip_->raise();
}

void FindInFilesDock::toggle_collapse_all() {
    const QModelIndex top = results_->indexAt(QPoint(0, 0));
    const int file = top.isValid() ? model_->file_of_row(top.row()) : -1;
    model_->set_all_collapsed(!model_->all_collapsed());
    results_->doItemsLayout();
    if (file >= 0) {
        const int row = model_->row_of_file(file);
        if (row >= 0) results_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
    }
    update_collapse_button();
    update_sticky();
    const QWidget* viewport = results_->viewport();
    const QModelIndex centre = results_->indexAt(QPoint(viewport->width() / 2, viewport->height() / 2));
    if (centre.isValid()) model_->ensure_window_around(centre.row());
}

void FindInFilesDock::update_collapse_button() {
    if (collapse_ == nullptr) return;
    const bool collapsed = model_ != nullptr && model_->all_collapsed();
    const QColor faint = ThemeManager::instance().tokens().textFaint;
    collapse_->setIcon(find_icon(collapsed ? FindGlyph::ArrowsOut : FindGlyph::ArrowsIn, faint, 14));
    collapse_->setToolTip(collapsed ? tr("Expand all") : tr("Collapse all"));
}

void FindInFilesDock::schedule_fragment() { fragment_timer_->start(); }

void FindInFilesDock::update_fragment() {
    const QModelIndexList selected = results_->selectionModel() ? results_->selectionModel()->selectedIndexes()
                                                                 : QModelIndexList();
    if (!fragment_button_->isChecked() || selected.isEmpty()) {
        fragment_->hide();
        return;
    }
    const bool was_hidden = fragment_->isHidden();
    fragment_->show_target(fragment_target(selected.first()));
    if (!was_hidden) return;
    fragment_->show();
    const int stored = QSettings().value(QStringLiteral("search/fragmentHeight"), kDefaultFragmentHeight).toInt();
    const int total = splitter_->height();
    const int height = std::max(kMinFragmentHeight, std::min(stored, total - kListReserve));
    splitter_->setSizes({total - splitter_->handleWidth() - height, height});
}

void FindInFilesDock::update_fragment_button() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QColor color = fragment_button_->isChecked() ? tokens.accent : tokens.textFaint;
    fragment_button_->setIcon(find_icon(FindGlyph::SplitPanel, color, 14));
}

void FindInFilesDock::drop_fragment() {
    fragment_timer_->stop();
    fragment_->clear();
    fragment_->hide();
}

FragmentTarget FindInFilesDock::fragment_target(const QModelIndex& index) const {
    FragmentTarget target;
    target.query = last_query_;
    target.match_case = last_match_case_;
    target.whole_word = last_whole_word_;
    target.regex = last_regex_;
    const SearchResultStore& store = model_->store();
    if (!index.isValid() || index.row() >= store.row_count()) return target;
    const SearchResultStore::Row row = store.row(index.row());
    target.file = store.file(row.file);
    if (!row.is_line) return target;
    target.line = int(std::min<uint32_t>(store.line0(row.file, row.line), uint32_t(INT_MAX)));
    const std::span<const MatchSpan> spans = store.matches(row.file, row.line);
    target.spans = QList<MatchSpan>(spans.begin(), spans.end());
    return target;
}

}  // namespace zun_app
