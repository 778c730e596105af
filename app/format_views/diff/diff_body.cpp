#include "app/format_views/diff/diff_body.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <limits>

#include "app/format_views/diff/diff_fonts.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

DiffBody::DiffBody(const DiffModel* model, QWidget* parent) : QAbstractScrollArea(parent), model_(model) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
}

DiffBody::~DiffBody() = default;

void DiffBody::rebuild_layout() {
    row_height_ = std::max(1, ThemeManager::instance().tokens().rowH);
    std::vector<RowLines> lines;
    lines.reserve(static_cast<size_t>(model_->rows.size()));
    for (const DiffRow& row : model_->rows) lines.push_back({row.left_line, row.right_line});
    std::vector<HunkRange> ranges;
    ranges.reserve(static_cast<size_t>(model_->hunks.size()));
    for (const DiffHunk& h : model_->hunks) ranges.push_back({h.old_start, h.old_count, h.new_start, h.new_count});

    hunk_of_row_ = hunks_of_rows(lines, ranges);
    items_ = layout_items(hunk_of_row_);
    band_items_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].kind == kItemBand) band_items_.push_back(static_cast<int64_t>(i));
    }
}

int64_t DiffBody::item_top(size_t index) const {
    const auto bands_before = std::lower_bound(band_items_.begin(), band_items_.end(), static_cast<int64_t>(index)) -
                              band_items_.begin();
    return static_cast<int64_t>(index - static_cast<size_t>(bands_before)) * row_height_ +
           static_cast<int64_t>(bands_before) * kBandHeight;
}

int DiffBody::content_height() const {
    return static_cast<int>(std::min<int64_t>(item_top(items_.size()), std::numeric_limits<int>::max()));
}

int64_t DiffBody::item_at(int64_t y) const {
    if (y < 0 || items_.empty() || y >= item_top(items_.size())) return -1;
    // The last item whose top is at or above y; tops rise with the index.
    size_t low = 0;
    size_t high = items_.size() - 1;
    while (low < high) {
        const size_t middle = low + (high - low + 1) / 2;
        if (item_top(middle) <= y) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return static_cast<int64_t>(low);
}

void DiffBody::update_scrollbars() {
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, content_height() - page));
    bar->setPageStep(page);
    bar->setSingleStep(row_height_);
}

void DiffBody::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scrollbars();
}

void DiffBody::scrollContentsBy(int, int) { viewport()->update(); }

void DiffBody::split_header(const QString& header, QString* label, QString* context) {
    const QString marker = QStringLiteral("@@");
    const qsizetype first = header.indexOf(marker);
    context->clear();
    if (first < 0) {
        *label = header;
        return;
    }
    const qsizetype second = header.indexOf(marker, first + 2);
    if (second < 0) {
        *label = header.trimmed();
        return;
    }
    *label = header.left(second + 2).trimmed();
    *context = header.mid(second + 2).trimmed();
}

DiffBody::BandPlan DiffBody::band_plan(int hunk, int y, int width) const {
    BandPlan plan;
    const QString header = hunk >= 0 && hunk < model_->hunks.size() ? model_->hunks[hunk].header : QString();
    split_header(header, &plan.label, &plan.context);
    plan.label = shown_part(plan.label, width);
    plan.context = shown_part(plan.context, width);

    std::vector<BandChip> chips;  // first to last
    if (model_->staged == 1) {
        chips.push_back({kHunkUnstage, &kUnstageOutIcon, false, BtnState::Normal, {}});
    } else {
        chips.push_back({kHunkStage, &kStageInIcon, false, BtnState::Normal, {}});
        if (!model_->untracked) chips.push_back({kHunkDiscard, &kTrashIcon, true, BtnState::Normal, {}});
    }
    int right = width - 14;
    for (auto chip = chips.rbegin(); chip != chips.rend(); ++chip) {
        if (blocked_) {
            chip->state = BtnState::Disabled;
        } else if (hover_hunk_ == hunk && hover_op_ == chip->op) {
            chip->state = BtnState::Hover;
        }
        chip->rect = icon_button_rect(right - 28, y + 2);
        right = chip->rect.left() - 6;
        plan.chips.push_back(*chip);
    }

    plan.chips_left = right;
    int limit = right;
    if (blocked_ && !blocked_reason_.isEmpty()) {
        plan.reason = shown_part(blocked_reason_, width);
        const int reason_width = QFontMetrics(diff_ui_font(11)).horizontalAdvance(plan.reason);
        const int px = right - reason_width - 41;
        plan.pill = QRect(px, y + 4, reason_width + 33, 18);
        limit = px;
    }
    const int label_width = QFontMetrics(diff_mono_font(11)).horizontalAdvance(plan.label);
    plan.context_width = limit - label_width - 32;
    return plan;
}

const DiffBody::ChipHit* DiffBody::chip_at(const QPoint& position) const {
    for (const ChipHit& chip : chips_) {
        if (chip.rect.contains(position)) return &chip;
    }
    return nullptr;
}

void DiffBody::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || blocked_) return;
    const QPoint position = event->position().toPoint();
    if (const ChipHit* chip = chip_at(position); chip != nullptr && hunk_callback_) {
        const ChipHit hit = *chip;  // the callback may repaint, and repainting rebuilds the list
        hunk_callback_(hit.op, hit.hunk);
    }
}

void DiffBody::mouseMoveEvent(QMouseEvent* event) {
    const ChipHit* chip = chip_at(event->position().toPoint());
    const int hunk = chip != nullptr ? chip->hunk : -1;
    const int op = chip != nullptr ? chip->op : -1;
    if (hunk != hover_hunk_ || op != hover_op_) {
        hover_hunk_ = hunk;
        hover_op_ = op;
        viewport()->update();
    }
    if (chip != nullptr && !blocked_) {
        viewport()->setCursor(Qt::PointingHandCursor);
        const QString tip = op == kHunkStage     ? tr("Stage hunk")
                            : op == kHunkUnstage ? tr("Unstage hunk")
                                                 : tr("Discard hunk");
        QToolTip::showText(event->globalPosition().toPoint(), tip, viewport());
    } else {
        viewport()->setCursor(Qt::ArrowCursor);
        QToolTip::hideText();
    }
}

void DiffBody::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    if (hover_hunk_ != -1 || hover_op_ != -1) {
        hover_hunk_ = hover_op_ = -1;
        viewport()->update();
    }
}

std::unique_ptr<QMenu> DiffBody::context_menu_at(int y) {
    const int64_t item = item_at(int64_t{verticalScrollBar()->value()} + y);
    if (item < 0) return nullptr;
    const Item& found = items_[static_cast<size_t>(item)];
    int hunk = -1;
    if (found.kind == kItemBand) {
        hunk = found.index;
    } else if (found.index >= 0 && static_cast<size_t>(found.index) < hunk_of_row_.size()) {
        hunk = hunk_of_row_[static_cast<size_t>(found.index)];
    }
    if (hunk < 0) return nullptr;

    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&](const QString& text, const QString& icon, const QColor& color, int op) {
        QAction* action = menu->addAction(vector_icon(icon, color, 15), text);
        action->setEnabled(!blocked_);
        connect(action, &QAction::triggered, this, [this, op, hunk] {
            if (hunk_callback_) hunk_callback_(op, hunk);
        });
    };
    if (model_->staged == 1) {
        add(tr("Unstage Hunk"), kUnstageOutIcon, tokens.accent, kHunkUnstage);
    } else {
        add(tr("Stage Hunk"), kStageInIcon, tokens.accent, kHunkStage);
        if (!model_->untracked) add(tr("Discard Hunk"), kTrashIcon, tokens.del, kHunkDiscard);
    }
    return menu;
}

void DiffBody::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = context_menu_at(event->pos().y());
    if (menu) menu->exec(event->globalPos());
}

}  // namespace zun_app
