#include "app/text_view/view/text_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/paint/caret_row.h"
#include "app/text_view/view/paint/text_view_paint_frame.h"

namespace zun_app {

namespace {

using editor::Document;

// What the input method is told after every user action: cursor rectangle,
// cursor position, surrounding text, current selection, anchor position and
// anchor rectangle.
constexpr Qt::InputMethodQueries kInputQueries = Qt::ImQueryInput;

}  // namespace

// Construction ----------------------------------------------------------------------

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
    qRegisterMetaType<LayoutWorker::Result>();
    qRegisterMetaType<LineIndexWorker::Result>();
    qRegisterMetaType<RowCountWorker::Result>();

    EditorSettings& settings = EditorSettings::instance();
    metrics_.read_settings(settings);
    apply_editor_font();

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    const int flash = QApplication::cursorFlashTime();
    if (flash > 0) {
        blink_timer_ = new QTimer(this);
        blink_timer_->setInterval(flash / 2);
        connect(blink_timer_, &QTimer::timeout, this, &TextView::on_blink_tick);
    }

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &TextView::on_theme_changed);
    connect(&FontManager::instance(), &FontManager::fontsChanged, this, &TextView::apply_editor_font);
    connect(&settings, &EditorSettings::changed, this, &TextView::on_editor_settings_changed);
    connect(&layout_worker_, &LayoutWorker::ready, this, &TextView::on_layout_ready, Qt::QueuedConnection);
    connect(&index_worker_, &LineIndexWorker::block_ready, this, &TextView::on_index_block, Qt::QueuedConnection);
    connect(&rowcount_worker_, &RowCountWorker::ready, this, &TextView::on_rowcount_ready, Qt::QueuedConnection);
    connect(&long_pass_worker_, &LongLinePassWorker::progressed, this, &TextView::on_long_line_pass,
            Qt::QueuedConnection);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { request_tick(); });
    const auto clear_reveals = [this] { feed_.clear_reveals(); };
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, clear_reveals);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, clear_reveals);
}

TextView::~TextView() = default;

QColor TextView::diagnostic_color(uint32_t severity) { return zun_app::diagnostic_color(severity); }

QColor TextView::diff_marker_color(uint32_t kind, const ThemeTokens& tokens) {
    return zun_app::diff_marker_color(kind, tokens);
}

// Fonts, settings, theme -------------------------------------------------------------

void TextView::apply_editor_font() {
    const std::optional<QFont>& override_font = metrics_.font_override();
    const QFont font = override_font ? *override_font : FontManager::instance().editorFont();
    setFont(font);
    renderer_.drop_all();
    metrics_.measure_font(font, FontManager::instance().editorLineHeightMult());
    recompute_gutter_metrics();
    if (measurer_) measurer_->set_font(font);
    if (layout_) {
        layout_->set_cell_grid(metrics_.cell_grid());
        layout_->on_font_changed();
        relayout_width();
    }
    recompute_scrollbars();
    viewport()->update();
    feed_.mark_layout_due();
    request_tick();
}

void TextView::set_font_override(const QFont& font) {
    if (metrics_.set_font_override(font)) apply_editor_font();
}

void TextView::on_editor_settings_changed() {
    const bool shaping_changed = metrics_.read_settings(EditorSettings::instance());
    if (!metrics_.fold_markers_on() && !folds_.collapsed().empty()) {
        folds_.open_all();
        recompute_gutter_metrics();
        push_fold_view_to_layout();
    } else {
        recompute_gutter_metrics();
    }
    relayout_width();
    recompute_scrollbars();
    viewport()->update();
    if (shaping_changed) apply_editor_font();
}

void TextView::on_theme_changed() {
    renderer_.drop_all();
    viewport()->update();
}

void TextView::set_tab_width(int width) {
    if (!metrics_.set_tab_width(width)) return;
    input_.carets().tab_width = metrics_.tab_width();
    if (layout_) layout_->set_tab_width(metrics_.tab_width());
    renderer_.drop_all();
    metrics_.forget_widest_row();
    recompute_scrollbars();
    // Every row count was made with the old tab width.
    kick_rowcount_sweep(true);
    request_tick();
    viewport()->update();
}

void TextView::set_word_wrap(bool on) {
    if (!metrics_.set_word_wrap(on)) return;
    horizontalScrollBar()->setValue(0);
    if (layout_) layout_->set_wrap_enabled(on);
    // The two modes measure the width differently.
    relayout_width();
    recompute_scrollbars();
    kick_rowcount_sweep(true);
    request_tick();
    viewport()->update();
}

void TextView::set_wrap_indent_mode(editor::layout::WrapIndentMode mode) {
    metrics_.set_wrap_indent_mode(mode);
    if (layout_) layout_->set_wrap_indent_mode(mode);
    recompute_scrollbars();
    kick_rowcount_sweep(true);
    request_tick();
    viewport()->update();
}

// Metrics ------------------------------------------------------------------------------

bool TextView::recompute_gutter_metrics() {
    GutterInputs in;
    in.has_document = doc_ != nullptr;
    in.row_height = metrics_.row_height();
    in.char_width = metrics_.char_width();
    if (doc_) {
        in.line_count = doc_->table.line_count();
        in.breakpoints_allowed = doc_->limits.breakpoints;
        in.folding_allowed = doc_->limits.folding;
        in.fold_markers_on = metrics_.fold_markers_on();
        in.line_numbers_on = metrics_.line_numbers_on();
    }
    return metrics_.set_gutter(compute_gutter_metrics(in));
}

int TextView::wrap_layout_width() const {
    int width = 0;
    if (metrics_.word_wrap()) {
        width = maximumViewportSize().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) -
                metrics_.gutter_width();
    } else {
        width = viewport()->width() - metrics_.gutter_width();
    }
    return std::max(0, width);
}

void TextView::relayout_width() {
    if (layout_) layout_->on_width_changed(static_cast<double>(wrap_layout_width()));
}

int TextView::text_area_width() const { return std::max(0, viewport()->width() - metrics_.gutter_width()); }

uint32_t TextView::line_count() const { return doc_ ? doc_->table.line_count() : 0; }

uint32_t TextView::line_of(uint64_t offset) const { return doc_ ? doc_->table.line_at(offset) : 0; }

void TextView::request_tick() {
    if (feed_.scheduler()) feed_.scheduler()->request_tick();
}

// Carets and the edit controller -------------------------------------------------------

void TextView::set_carets(std::vector<Caret> items) {
    if (items.empty()) items.push_back(Caret::at(0));
    input_.carets().items = std::move(items);
}

void TextView::set_primary_range(uint64_t anchor, uint64_t head) { input_.carets().set_primary_range(anchor, head); }

void TextView::reset_carets_to(uint64_t offset) { input_.carets().reset_to(offset); }

std::unique_ptr<EditController> TextView::make_controller(editor::Document* document, QObject* parent) {
    auto made = std::make_unique<EditController>(document, &input_.carets(), parent);
    set_controller(made.get());
    return made;
}

EditController* TextView::controller() const { return controller_; }

void TextView::set_controller(EditController* controller) {
    // A controller over other carets would edit at carets the view never shows.
    if (controller && controller->caret_set() != &input_.carets()) {
        qWarning("TextView::set_controller: the controller does not work on this view's carets");
        return;
    }
    controller_ = controller;
}

// Binding a document ---------------------------------------------------------------

void TextView::setDocument(Document* document) {
    index_worker_.cancel_and_drain();
    long_pass_worker_.cancel_and_drain();
    doc_ = document;
    subscription_.reset();
    metrics_.forget_widest_row();
    input_.reset();
    decorations_.clear_bookmarks();
    folds_.reset();

    layout_.reset();
    renderer_.drop_all();
    feed_.long_pass_stopped();
    feed_.set_index_building(false);
    tail_anchor_.reset();
    tail_drawn_ = false;

    if (doc_) {
        if (!measurer_) {
            measurer_ = std::make_unique<QtWidthMeasurer>(font());
        } else {
            measurer_->set_font(font());
        }
        recompute_gutter_metrics();
        layout_ = std::make_unique<editor::layout::LayoutManager>(*doc_, *measurer_, segmenter_, metrics_.tab_width());
        // Long lines are estimated until the background pass reaches them.
        layout_->set_long_line_pass_deferred(true);
        layout_->set_wrap_enabled(metrics_.word_wrap());
        layout_->set_wrap_indent_mode(metrics_.wrap_indent_mode());
        layout_->set_cell_grid(metrics_.cell_grid());
        push_fold_view_to_layout();
        relayout_width();
        subscription_ = doc_->add_listener([this](const Document::Change& change) { on_document_change(change); });
    } else {
        recompute_gutter_metrics();
    }

    recompute_scrollbars();
    if (blink_timer_ && hasFocus()) blink_timer_->start();
    viewport()->update();
    request_tick();

    if (doc_ && doc_->table.is_progressive()) {
        feed_.set_index_building(true);
        start_line_index_job(0);
    }

    feed_.reset_for_document();
    kick_rowcount_sweep(true);
}

// Document changes -----------------------------------------------------------------------

void TextView::on_document_change(const Document::Change& change) {
    switch (change.kind) {
        case Document::Change::kEncoding:
            return;
        case Document::Change::kReset:
            // The buffers a pass reads in place may have been replaced.
            long_pass_worker_.cancel_and_drain();
            feed_.long_pass_stopped();
            break;
        case Document::Change::kLineIndex: {
            // The first edit of a file still being indexed completes the
            // index at once; the row index must then take the exact count.
            if (feed_.index_building() && !doc_->table.is_progressive()) {
                if (layout_) layout_->on_line_count_changed();
                QMetaObject::invokeMethod(this, &TextView::finish_line_index, Qt::QueuedConnection);
            }
            if (recompute_gutter_metrics()) relayout_width();
            if (feed_.index_building()) {
                keep_view_on_its_text();
            } else {
                recompute_scrollbars();
            }
            viewport()->update();
            return;
        }
        default:
            break;
    }

    drop_selection_chains();
    folds_.on_text_changed(change, doc_->table);
    recompute_gutter_metrics();
    if (layout_) {
        layout_->on_text_changed(change);
        relayout_width();
        push_fold_view_to_layout();
    }
    recompute_scrollbars();
    viewport()->update();
    request_tick();

    const bool single_line = (change.kind == Document::Change::kInsert || change.kind == Document::Change::kErase) &&
                             change.text.find('\n') == std::string::npos;
    if (single_line) {
        renderer_.drop_line(line_of(change.offset));
        schedule_sweep_kick(false);
    } else {
        renderer_.drop_all();
        feed_.clear_reveals();
        schedule_sweep_kick(true);
    }
}

void TextView::schedule_sweep_kick(bool restart) {
    // One command edits at every caret; the sweep is kicked once after it.
    if (!rowcount_sweep_applicable()) return;
    if (!feed_.want_sweep_kick(restart)) return;
    QMetaObject::invokeMethod(
        this, [this] { kick_rowcount_sweep(feed_.take_sweep_kick()); }, Qt::QueuedConnection);
}

void TextView::drop_selection_chains() {
    input_.carets().chains.clear();
    input_.chains().mark_stale();
}

// Decorations ----------------------------------------------------------------------------

void TextView::set_syntax_spans(std::vector<EditorTokenSpan> spans) {
    decorations_.set_syntax_spans(std::move(spans), doc_ ? &doc_->table : nullptr);
    viewport()->update();
}

void TextView::set_breakpoint_lines(std::vector<uint32_t> lines) {
    decorations_.set_breakpoints(std::move(lines));
    viewport()->update();
}

void TextView::set_diff_markers(std::vector<DiffMarker> markers) {
    decorations_.set_diff_markers(std::move(markers));
    viewport()->update();
}

void TextView::set_diagnostics(std::vector<EditorDiagnostic> items) {
    decorations_.set_diagnostics(std::move(items));
    viewport()->update();
}

void TextView::set_search_matches(std::vector<editor::Range> matches, std::optional<size_t> current) {
    decorations_.set_search_matches(std::move(matches), current);
    viewport()->update();
}

void TextView::set_marked_line(int line) {
    if (decorations_.set_marked_line(line)) viewport()->update();
}

void TextView::set_theme_match_fills(bool on) {
    if (decorations_.set_theme_match_fills(on)) viewport()->update();
}

void TextView::set_word_occurrences(std::vector<editor::Range> ranges) {
    decorations_.set_word_occurrences(std::move(ranges));
    viewport()->update();
}

// Scrolling -------------------------------------------------------------------------------

void TextView::ensure_visible(const Caret& caret) {
    const int row_height = metrics_.row_height();
    const int char_width = metrics_.char_width();
    if (!doc_ || row_height < 1) return;
    const editor::PieceTable& table = doc_->table;
    const editor::layout::LayoutManager* layout = layout_.get();
    const uint64_t head = std::min(caret.head, table.size());
    const uint32_t line = table.line_at(head);
    const uint64_t line_start = std::min(table.offset_of_line(line), head);
    // The caret's line counts the rows it has now, though the background has
    // not counted them yet: a row far down a long wrapped line is in range.
    if (layout_ && layout_->count_rows_now(line)) recompute_scrollbars();
    const int row = layout ? layout->visual_row_of(line, head - line_start) : 0;
    QScrollBar* vertical = verticalScrollBar();
    const int first = vertical->value();
    const int rows = viewport()->height() / row_height;
    if (rows <= 0) return;
    if (row < first) {
        vertical->setValue(row);
    } else if (rows != 1 && row >= first + rows - 1) {
        vertical->setValue(std::max(row - rows, -2) + 2);
    }

    const int64_t h = horizontal_offset();
    const int64_t w = text_area_width();
    const auto x_of = [&](uint64_t offset) -> int64_t {
        if (!layout) return 0;
        offset = std::min(offset, table.size());
        const uint32_t at_line = table.line_at(offset);
        const uint64_t start = std::min(table.offset_of_line(at_line), offset);
        const editor::layout::RowRef row_ref = layout->row_at(layout->visual_row_of(at_line, offset - start));
        // A line hidden in a fold shows as its header's first row.
        const uint64_t byte = row_ref.line == at_line ? offset - start : 0;
        // Where a right-to-left row drew its text, not its logical x.
        const std::optional<double> drawn = renderer_.bidi_caret_x(row_text_source(), row_ref, byte, false);
        return px64(drawn ? *drawn : layout->x_at(row_ref.line, row_ref.sub_row, byte));
    };
    const int64_t x_head = x_of(head);
    const int64_t cw = char_width;
    int64_t target = h;
    if (caret.anchor != caret.head) {
        const int64_t x_anchor = x_of(caret.anchor);
        const int64_t lo = std::min(x_head, x_anchor);
        const int64_t hi = std::max(x_head, x_anchor);
        if (hi - lo + 2 * cw <= w && lo >= h) {
            if (hi > h + w - cw) target = std::max<int64_t>(0, hi - w + 2 * cw);
        } else {
            target = std::max<int64_t>(0, lo - cw);
        }
    } else if (x_head >= h) {
        if (x_head > h + w - cw) target = std::max<int64_t>(0, x_head - w + 2 * cw);
    } else {
        target = std::max<int64_t>(0, x_head - cw);
    }
    // A row not painted yet may reach past the range: it grows to hold the
    // caret first.
    if (!metrics_.word_wrap() && target > horizontal_range_end()) {
        metrics_.widen_to(std::max(x_head, target + w - 2 * cw));
        apply_horizontal_range();
    }
    if (target != h) set_horizontal_offset(target);
}

void TextView::scroll_to_primary() {
    if (!doc_ || metrics_.row_height() < 1) return;
    ensure_visible(input_.carets().primary());
    emit caretMoved();
    viewport()->update();
}

void TextView::scroll_line_to_top_offset(uint32_t line, int rows_above) {
    if (!doc_) return;
    recompute_scrollbars();
    const int row =
        layout_ ? layout_->first_visual_row_of(line) : static_cast<int>(std::min<uint32_t>(line, INT32_MAX));
    verticalScrollBar()->setValue(std::max(0, row - std::max(0, rows_above)));
}

uint32_t TextView::first_visible_line() const {
    if (!layout_) return 0;
    const int total = static_cast<int>(std::min<uint32_t>(layout_->total_rows(), INT32_MAX));
    const int v = std::clamp(verticalScrollBar()->value(), 0, std::max(total - 1, 0));
    return layout_->row_index().paragraph_at_visual_line(v);
}

int TextView::visible_line_count() const { return viewport()->height() / metrics_.row_height(); }

void TextView::after_edit_refresh() { after_user_action(true); }

void TextView::after_user_action(bool reveal) {
    if (!input_.chains().stepping()) drop_selection_chains();
    input_.set_caret_visible(true);
    if (blink_timer_ && blink_timer_->isActive()) blink_timer_->start();
    if (auto_expand_caret()) {
        push_fold_view_to_layout();
        recompute_scrollbars();
    }
    if (reveal) ensure_visible(input_.carets().primary());
    if (hasFocus()) QGuiApplication::inputMethod()->update(kInputQueries);
    emit caretMoved();
    viewport()->update();
}

// Blinking and focus ------------------------------------------------------------------

void TextView::on_blink_tick() {
    input_.set_caret_visible(!input_.caret_visible());
    const int row_height = metrics_.row_height();
    // Only the carets' own rectangles change; a preedit is drawn around the
    // caret, so with one the whole viewport goes.
    if (!doc_ || !layout_ || !input_.preedit().empty()) {
        viewport()->update();
        return;
    }
    const editor::PieceTable& table = doc_->table;
    const int top = verticalScrollBar()->value();
    const int rows = viewport()->height() / row_height + 2;
    const int64_t last_row = std::min<int64_t>(int64_t{top} + rows, int64_t{layout_->total_rows()}) - 1;
    if (last_row < top) return;
    const uint64_t from = table.offset_of_line(layout_->row_at(top).line);
    const uint64_t to = table.next_line_start(layout_->row_at(static_cast<int>(last_row)).line);
    const editor::FoldView folds = current_fold_view();
    const int width = metrics_.caret_width();
    for (const Caret& caret : input_.carets().items) {
        if (caret.head < from || caret.head > to) continue;
        const std::optional<std::pair<int, int>> spot = caret_spot(caret, folds);
        if (!spot || spot->first < top || spot->first > last_row) continue;
        viewport()->update(QRect(spot->second, (spot->first - top) * row_height, width, row_height));
    }
}

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    input_.set_caret_visible(true);
    if (blink_timer_) blink_timer_->start();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (blink_timer_) blink_timer_->stop();
    input_.set_caret_visible(false);
    viewport()->update();
}

bool TextView::focusNextPrevChild(bool) { return false; }

// Qt events ----------------------------------------------------------------------------

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout_width();
    recompute_scrollbars();
    viewport()->update();
    emit viewportScrolled();
    feed_.mark_layout_due();
    request_tick();
}

void TextView::scrollContentsBy(int dx, int dy) {
    // The bar dragged to its end while the line count is an estimate stays
    // at the end as the count changes.
    if (dy != 0) {
        const QScrollBar* vertical = verticalScrollBar();
        feed_.stick_to_bottom(doc_ && doc_->table.is_progressive() && vertical->maximum() > 0 &&
                              vertical->value() >= vertical->maximum());
    }
    if (indexing_in_paint_) {
        viewport()->update();
    } else {
        viewport()->scroll(dx, dy * metrics_.row_height());
    }
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    emit viewportScrolled();
}

}  // namespace zun_app
