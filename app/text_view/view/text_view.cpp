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
#include "app/text_view/view/caret_row.h"
#include "app/text_view/view/gutter_metrics.h"
#include "app/text_view/view/span_buckets.h"

namespace zun_app {

namespace {

using editor::Document;

// Syntax classes whose brackets do not count: comments and strings.
constexpr uint32_t kCommentClass = 1;
constexpr uint32_t kStringClass = 4;

// What the input method is told after every user action: cursor rectangle,
// cursor position, surrounding text, current selection, anchor position and
// anchor rectangle.
constexpr Qt::InputMethodQueries kInputQueries = Qt::ImQueryInput;

}  // namespace

TextView::PaintLayout::PaintLayout() = default;
TextView::PaintLayout::~PaintLayout() = default;
TextView::PaintLayout::PaintLayout(PaintLayout&&) noexcept = default;
TextView::PaintLayout& TextView::PaintLayout::operator=(PaintLayout&&) noexcept = default;

// Construction ----------------------------------------------------------------------

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
    qRegisterMetaType<LayoutWorker::Result>();
    qRegisterMetaType<LineIndexWorker::Result>();
    qRegisterMetaType<RowCountWorker::Result>();

    EditorSettings& settings = EditorSettings::instance();
    ligatures = settings.ligatures();
    cell_grid = settings.cellGrid();
    line_numbers_on = settings.lineNumbersVisible();
    fold_markers_on = settings.foldMarkersVisible();
    apply_editor_font();

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    const int flash = QApplication::cursorFlashTime();
    if (flash > 0) {
        blink_timer = new QTimer(this);
        blink_timer->setInterval(flash / 2);
        connect(blink_timer, &QTimer::timeout, this, &TextView::on_blink_tick);
    }

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &TextView::on_theme_changed);
    connect(&FontManager::instance(), &FontManager::fontsChanged, this, &TextView::apply_editor_font);
    connect(&settings, &EditorSettings::changed, this, &TextView::on_editor_settings_changed);
    connect(&layout_worker, &LayoutWorker::ready, this, &TextView::on_layout_ready, Qt::QueuedConnection);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { request_tick(); });
    const auto clear_reveals = [this] {
        jump_reveal_pending = false;
        end_reveal_pending = false;
    };
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, clear_reveals);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, clear_reveals);
}

TextView::~TextView() = default;

// Fonts, settings, theme -------------------------------------------------------------

void TextView::apply_editor_font() {
    const QFont font = font_override ? *font_override : FontManager::instance().editorFont();
    setFont(font);
    drop_paint_layouts();
    const QFontMetrics metrics(font);
    const double height = FontManager::instance().editorLineHeightMult() * metrics.lineSpacing();
    row_height = std::max(1, static_cast<int>(std::lround(height)));
    char_width = metrics.horizontalAdvance(QLatin1Char(' '));
    ascent = metrics.ascent();
    recompute_gutter_metrics();
    if (measurer) measurer->set_font(font);
    if (layout) {
        layout->set_cell_grid(cell_grid);
        layout->on_font_changed();
        relayout_width();
    }
    recompute_scrollbars();
    viewport()->update();
    layout_due = true;
    request_tick();
}

void TextView::set_font_override(const QFont& font) {
    if (font_override && *font_override == font) return;
    font_override = font;
    apply_editor_font();
}

void TextView::on_editor_settings_changed() {
    const EditorSettings& settings = EditorSettings::instance();
    line_numbers_on = settings.lineNumbersVisible();
    fold_markers_on = settings.foldMarkersVisible();
    if (!fold_markers_on && !collapsed.empty()) {
        collapsed.clear();
        recompute_gutter_metrics();
        push_fold_view_to_layout();
    } else {
        recompute_gutter_metrics();
    }
    relayout_width();
    recompute_scrollbars();
    viewport()->update();
    const bool new_ligatures = settings.ligatures();
    const bool new_cell_grid = settings.cellGrid();
    if (new_ligatures != ligatures || new_cell_grid != cell_grid) {
        ligatures = new_ligatures;
        cell_grid = new_cell_grid;
        apply_editor_font();
    }
}

void TextView::on_theme_changed() {
    drop_paint_layouts();
    viewport()->update();
}

void TextView::set_tab_width(int width) {
    if (width < 1) width = 4;
    if (width == tab_width) return;
    tab_width = width;
    carets.tab_width = width;
    if (layout) layout->set_tab_width(width);
    drop_paint_layouts();
    widest_row = 0;
    recompute_scrollbars();
    // Every row count was made with the old tab width.
    kick_rowcount_sweep(true);
    request_tick();
    viewport()->update();
}

void TextView::set_word_wrap(bool on) {
    if (on == word_wrap) return;
    word_wrap = on;
    horizontalScrollBar()->setValue(0);
    if (layout) layout->set_wrap_enabled(on);
    // The two modes measure the width differently.
    relayout_width();
    recompute_scrollbars();
    kick_rowcount_sweep(true);
    request_tick();
    viewport()->update();
}

void TextView::set_wrap_indent_mode(editor::layout::WrapIndentMode mode) {
    wrap_indent_mode = mode;
    if (layout) layout->set_wrap_indent_mode(mode);
    recompute_scrollbars();
    kick_rowcount_sweep(true);
    request_tick();
    viewport()->update();
}

// Metrics ------------------------------------------------------------------------------

bool TextView::recompute_gutter_metrics() {
    GutterInputs in;
    in.has_document = doc != nullptr;
    in.row_height = row_height;
    in.char_width = char_width;
    if (doc) {
        in.line_count = doc->table.line_count();
        in.breakpoints_allowed = doc->limits.breakpoints;
        in.folding_allowed = doc->limits.folding;
        in.fold_markers_on = fold_markers_on;
        in.line_numbers_on = line_numbers_on;
    }
    const GutterMetrics metrics = compute_gutter_metrics(in);
    const bool changed = metrics.width != gutter_width;
    number_digits = metrics.number_digits;
    gutter_width = metrics.width;
    return changed;
}

int TextView::wrap_layout_width() const {
    int width = 0;
    if (word_wrap) {
        width = maximumViewportSize().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) -
                gutter_width;
    } else {
        width = viewport()->width() - gutter_width;
    }
    return std::max(0, width);
}

void TextView::relayout_width() {
    if (layout) layout->on_width_changed(static_cast<float>(wrap_layout_width()));
}

int TextView::text_area_width() const { return std::max(0, viewport()->width() - gutter_width); }

void TextView::drop_paint_layouts() { paint_layouts.clear(); }

uint32_t TextView::line_count() const { return doc ? doc->table.line_count() : 0; }

uint32_t TextView::line_of(uint64_t offset) const { return doc ? doc->table.line_at(offset) : 0; }

void TextView::request_tick() {
    if (scheduler) scheduler->request_tick();
}

// Binding a document ---------------------------------------------------------------

void TextView::setDocument(Document* document) {
    index_worker.cancel_and_drain();
    long_pass_worker.cancel_and_drain();
    long_pass_running = false;
    doc = document;
    subscription.reset();
    preedit.clear();
    preedit_runs.clear();
    widest_row = 0;

    carets.items.assign(1, Caret::at(0));
    carets.chains.clear();
    pending_semantic_steps = 0;
    chain_answered_serial = chain_request_serial;
    chain_request_stale = false;

    bookmarks.clear();
    collapsed.clear();
    collapsed_dirty = true;
    structural_folds = editor::FoldSource();
    caret_visible = true;

    layout.reset();
    drop_paint_layouts();
    index_building = false;

    if (doc) {
        if (!measurer) {
            measurer = std::make_unique<QtWidthMeasurer>(font());
        } else {
            measurer->set_font(font());
        }
        recompute_gutter_metrics();
        layout = std::make_unique<editor::layout::LayoutManager>(*doc, *measurer, segmenter, tab_width);
        // Long lines are estimated until the background pass reaches them.
        layout->set_long_line_pass_deferred(true);
        layout->set_wrap_enabled(word_wrap);
        layout->set_wrap_indent_mode(wrap_indent_mode);
        layout->set_cell_grid(cell_grid);
        push_fold_view_to_layout();
        relayout_width();
        subscription = doc->add_listener([this](const Document::Change& change) { on_document_change(change); });
    } else {
        recompute_gutter_metrics();
    }

    recompute_scrollbars();
    if (blink_timer && hasFocus()) blink_timer->start();
    viewport()->update();
    request_tick();

    if (doc && doc->table.is_progressive()) {
        index_building = true;
        if (!index_connected) {
            connect(&index_worker, &LineIndexWorker::block_ready, this, &TextView::on_index_block,
                    Qt::QueuedConnection);
            index_connected = true;
        }
        start_line_index_job(0);
    }

    jump_reveal_pending = false;
    end_reveal_pending = false;
    last_viewport = {};
    kick_rowcount_sweep(true);
}

// Document changes -----------------------------------------------------------------------

void TextView::on_document_change(const Document::Change& change) {
    switch (change.kind) {
        case Document::Change::kEncoding:
            return;
        case Document::Change::kReset:
            // The buffers a pass reads in place may have been replaced.
            long_pass_worker.cancel_and_drain();
            long_pass_running = false;
            break;
        case Document::Change::kLineIndex: {
            // The first edit of a file still being indexed completes the
            // index at once; the row index must then take the exact count.
            if (index_building && !doc->table.is_progressive()) {
                if (layout) layout->on_line_count_changed();
                QMetaObject::invokeMethod(this, &TextView::finish_line_index, Qt::QueuedConnection);
            }
            if (recompute_gutter_metrics()) relayout_width();
            recompute_scrollbars();
            viewport()->update();
            return;
        }
        default:
            break;
    }

    drop_selection_chains();
    remap_collapsed_for_change(change);
    collapsed_dirty = true;
    folds_stale = true;
    ++edit_version;
    recompute_gutter_metrics();
    if (layout) {
        layout->on_text_changed(change);
        relayout_width();
        push_fold_view_to_layout();
    }
    recompute_scrollbars();
    viewport()->update();
    request_tick();

    const bool single_line = (change.kind == Document::Change::kInsert || change.kind == Document::Change::kErase) &&
                             change.text.find('\n') == std::string::npos;
    if (single_line) {
        paint_layouts.erase(line_of(change.offset));
        schedule_sweep_kick(false);
    } else {
        drop_paint_layouts();
        jump_reveal_pending = false;
        end_reveal_pending = false;
        schedule_sweep_kick(true);
    }
}

void TextView::schedule_sweep_kick(bool restart) {
    // One command edits at every caret; the sweep is kicked once after it.
    if (!rowcount_sweep_applicable()) return;
    sweep_restart_due = sweep_restart_due || restart;
    if (sweep_kick_due) return;
    sweep_kick_due = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const bool restart_now = sweep_restart_due;
            sweep_kick_due = false;
            sweep_restart_due = false;
            kick_rowcount_sweep(restart_now);
        },
        Qt::QueuedConnection);
}

void TextView::drop_selection_chains() {
    carets.chains.clear();
    if (chain_request_serial != chain_answered_serial) chain_request_stale = true;
}

// Decorations ----------------------------------------------------------------------------

void TextView::set_syntax_spans(std::vector<EditorTokenSpan> spans) {
    line_spans.clear();
    spans_first_line = 0;
    ++spans_generation;
    if (doc && !spans.empty()) {
        LineSpans bucketed = bucket_document_spans(std::move(spans), doc->table);
        line_spans = std::move(bucketed.buckets);
        spans_first_line = bucketed.first_line;
    }
    rebuild_bracket_inert();
    viewport()->update();
}

void TextView::rebuild_bracket_inert() {
    bracket_inert.clear();
    span_window = {};
    if (!doc || line_spans.empty() || spans_first_line >= line_count()) return;
    const editor::PieceTable& table = doc->table;
    const uint64_t last = uint64_t{spans_first_line} + line_spans.size() - 1;
    span_window.start = table.offset_of_line(spans_first_line);
    span_window.end = last + 1 < table.line_count() ? table.offset_of_line(static_cast<uint32_t>(last + 1))
                                                    : table.size();
    for (size_t k = 0; k < line_spans.size(); ++k) {
        const uint64_t line = uint64_t{spans_first_line} + k;
        if (line >= table.line_count()) break;
        const uint64_t start = table.offset_of_line(static_cast<uint32_t>(line));
        for (const EditorTokenSpan& span : line_spans[k]) {
            if (span.syntax_class == kCommentClass || span.syntax_class == kStringClass)
                bracket_inert.push_back({start + span.start, span.length});
        }
    }
    // The matcher wants sorted, disjoint ranges; spans from a plug-in may
    // nest or overlap, so they are merged here.
    std::sort(bracket_inert.begin(), bracket_inert.end(),
              [](const editor::InertRange& a, const editor::InertRange& b) { return a.start < b.start; });
    size_t kept = 0;
    for (const editor::InertRange& range : bracket_inert) {
        if (range.length == 0) continue;
        if (kept > 0) {
            editor::InertRange& last_kept = bracket_inert[kept - 1];
            const uint64_t end = last_kept.start + last_kept.length;
            if (range.start <= end) {
                last_kept.length = std::max(end, range.start + range.length) - last_kept.start;
                continue;
            }
        }
        bracket_inert[kept++] = range;
    }
    bracket_inert.resize(kept);
}

void TextView::set_breakpoint_lines(std::vector<uint32_t> lines) {
    breakpoints = std::move(lines);
    viewport()->update();
}

void TextView::set_diff_markers(std::vector<DiffMarker> markers) {
    diff_markers = std::move(markers);
    viewport()->update();
}

void TextView::set_diagnostics(std::vector<EditorDiagnostic> items) {
    diagnostics = std::move(items);
    viewport()->update();
}

void TextView::set_search_matches(std::vector<editor::Range> matches, std::optional<size_t> current) {
    search_matches = std::move(matches);
    current_match = current && *current < search_matches.size() ? current : std::nullopt;
    viewport()->update();
}

void TextView::set_marked_line(int line) {
    if (line < 0) line = -1;
    if (line == marked_line) return;
    marked_line = line;
    viewport()->update();
}

void TextView::set_theme_match_fills(bool on) {
    if (on == theme_match_fills) return;
    theme_match_fills = on;
    viewport()->update();
}

void TextView::set_word_occurrences(std::vector<editor::Range> ranges) {
    word_occurrences = std::move(ranges);
    viewport()->update();
}

QColor TextView::match_fill(bool current) const {
    if (theme_match_fills) {
        const ThemeTokens& tokens = ThemeManager::instance().tokens();
        return current ? tokens.matchActive : tokens.match;
    }
    return current ? QColor(255, 200, 30, 220) : QColor(200, 150, 30, 130);
}

// Scrolling -------------------------------------------------------------------------------

void TextView::ensure_visible(const Caret& caret) {
    if (!doc || row_height < 1) return;
    const editor::PieceTable& table = doc->table;
    const uint64_t head = std::min(caret.head, table.size());
    const uint32_t line = table.line_at(head);
    const uint64_t line_start = std::min(table.offset_of_line(line), head);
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

    QScrollBar* horizontal = horizontalScrollBar();
    const int h = horizontal->value();
    const int w = std::max(0, viewport()->width() - gutter_width);
    const auto x_of = [&](uint64_t offset) -> int {
        if (!layout) return 0;
        offset = std::min(offset, table.size());
        const uint32_t at_line = table.line_at(offset);
        const uint64_t start = std::min(table.offset_of_line(at_line), offset);
        const editor::layout::RowRef row_ref = layout->row_at(layout->visual_row_of(at_line, offset - start));
        // A line hidden in a fold shows as its header's first row.
        const uint64_t byte = row_ref.line == at_line ? offset - start : 0;
        return saturated_px(layout->x_at(row_ref.line, row_ref.sub_row, byte));
    };
    const int x_head = x_of(head);
    int target = h;
    if (caret.anchor != caret.head) {
        const int x_anchor = x_of(caret.anchor);
        const int lo = std::min(x_head, x_anchor);
        const int hi = std::max(x_head, x_anchor);
        if (hi - lo + 2 * char_width <= w && lo >= h) {
            if (hi > h + w - char_width) target = std::max(0, hi - w + 2 * char_width);
        } else {
            target = std::max(0, lo - char_width);
        }
    } else if (x_head >= h) {
        if (x_head > h + w - char_width) target = std::max(0, x_head - w + 2 * char_width);
    } else {
        target = std::max(0, x_head - char_width);
    }
    // A row not painted yet may reach past the range: it grows to hold the
    // caret first.
    if (!word_wrap && target > horizontal->maximum()) {
        widest_row = std::max({widest_row, x_head, target + w - 2 * char_width});
        horizontal->setRange(0, horizontal_range_end());
    }
    if (target != h) horizontal->setValue(target);
}

void TextView::scroll_to_primary() {
    if (!doc || row_height < 1) return;
    ensure_visible(carets.primary());
    emit caretMoved();
    viewport()->update();
}

void TextView::scroll_line_to_top_offset(uint32_t line, int rows_above) {
    if (!doc) return;
    recompute_scrollbars();
    const int row = layout ? layout->first_visual_row_of(line) : static_cast<int>(std::min<uint32_t>(line, INT32_MAX));
    verticalScrollBar()->setValue(std::max(0, row - std::max(0, rows_above)));
}

uint32_t TextView::first_visible_line() const {
    if (!layout) return 0;
    const int total = static_cast<int>(std::min<uint32_t>(layout->total_rows(), INT32_MAX));
    const int v = std::clamp(verticalScrollBar()->value(), 0, std::max(total - 1, 0));
    return layout->row_index().paragraph_at_visual_line(v);
}

int TextView::visible_line_count() const { return row_height < 1 ? 0 : viewport()->height() / row_height; }

void TextView::after_edit_refresh() { after_user_action(true); }

void TextView::after_user_action(bool reveal) {
    if (!semantic_step_active) drop_selection_chains();
    caret_visible = true;
    if (blink_timer && blink_timer->isActive()) blink_timer->start();
    if (auto_expand_caret()) {
        push_fold_view_to_layout();
        recompute_scrollbars();
    }
    if (reveal) ensure_visible(carets.primary());
    if (hasFocus()) QGuiApplication::inputMethod()->update(kInputQueries);
    emit caretMoved();
    viewport()->update();
}

// Blinking and focus ------------------------------------------------------------------

void TextView::on_blink_tick() {
    caret_visible = !caret_visible;
    // Only the carets' own rectangles change; a preedit is drawn around the
    // caret, so with one the whole viewport goes.
    if (!doc || !layout || !preedit.isEmpty() || row_height < 1) {
        viewport()->update();
        return;
    }
    const editor::PieceTable& table = doc->table;
    const int top = verticalScrollBar()->value();
    const int rows = viewport()->height() / row_height + 2;
    const int64_t last_row = std::min<int64_t>(int64_t{top} + rows, int64_t{layout->total_rows()}) - 1;
    if (last_row < top) return;
    const uint64_t from = table.offset_of_line(layout->row_at(top).line);
    const uint64_t to = table.next_line_start(layout->row_at(static_cast<int>(last_row)).line);
    const editor::FoldView folds = current_fold_view();
    const int width = caret_width;
    for (const Caret& caret : carets.items) {
        if (caret.head < from || caret.head > to) continue;
        const std::optional<std::pair<int, int>> spot = caret_spot(caret, folds);
        if (!spot || spot->first < top || spot->first > last_row) continue;
        viewport()->update(QRect(spot->second, (spot->first - top) * row_height, width, row_height));
    }
}

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    caret_visible = true;
    if (blink_timer) blink_timer->start();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (blink_timer) blink_timer->stop();
    caret_visible = false;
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
    layout_due = true;
    request_tick();
}

void TextView::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy * std::max(1, row_height));
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    emit viewportScrolled();
}

}  // namespace zun_app
