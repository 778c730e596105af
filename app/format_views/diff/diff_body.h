// The scrolling lower part of the diff tab: the rows of a diff model in two
// equal columns (old side left, new side right) and a band before the rows
// of each hunk, with the hunk's header and its action chips (stage, unstage,
// discard); a context menu offers the same. Painted on the viewport, only
// the items that meet it; the layout is rebuilt on a model, blocked-state or
// theme change, never while painting or scrolling. The body never acts: a
// chosen action goes to the hunk callback as (op, hunk index).
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/format_views/diff/diff_icons.h"
#include "app/format_views/diff/diff_layout.h"
#include "app/format_views/diff/diff_model.h"

class QMenu;

namespace zun_app {

class DiffBody : public QAbstractScrollArea {
    Q_OBJECT

public:
    using Item = DiffItem;
    using HunkCallback = std::function<void(int op, int hunk)>;

    // A chip as last painted, in viewport coordinates.
    struct ChipHit {
        QRect rect;
        int32_t op = 0;
        int32_t hunk = 0;
    };

    // What a band at `y` across `width` shows, and where.
    struct BandChip {
        int32_t op = 0;
        const QString* icon = nullptr;
        bool destructive = false;
        BtnState state = BtnState::Normal;
        QRect rect;
    };
    struct BandPlan {
        QString label;                // as much of it as the band can show
        QString context;              // the header's text after its second "@@", trimmed; likewise
        std::vector<BandChip> chips;  // right to left
        int chips_left = 0;           // the last chip's left edge, less the 6-pixel gap
        QRect pill;                   // the blocked reason's pill; null when none
        QString reason;               // what the pill says
        int context_width = 0;        // room for the context; it shows only from 11 pixels
    };

    static constexpr int kBandHeight = 27;

    // `model` is the tab's and outlives the body.
    DiffBody(const DiffModel* model, QWidget* parent = nullptr);
    ~DiffBody() override;

    void set_hunk_callback(HunkCallback callback) { hunk_callback_ = std::move(callback); }
    void set_blocked(bool blocked) { blocked_ = blocked; }
    void set_blocked_reason(const QString& reason) { blocked_reason_ = reason; }
    bool blocked() const { return blocked_; }

    // The items and row-to-hunk map anew from the model, then the scroll
    // range from the items' heights.
    void rebuild_layout();
    void update_scrollbars();

    const std::vector<Item>& items() const { return items_; }
    const std::vector<int32_t>& hunk_of_row() const { return hunk_of_row_; }
    const std::vector<ChipHit>& chips() const { return chips_; }
    int hover_hunk() const { return hover_hunk_; }
    int hover_op() const { return hover_op_; }

    // The sum of the item heights (saturated to int).
    int content_height() const;
    // The top of item `index` in content coordinates.
    int64_t item_top(size_t index) const;

    BandPlan band_plan(int hunk, int y, int width) const;
    // The menu a right click at viewport height `y` opens; null for none.
    std::unique_ptr<QMenu> context_menu_at(int y);

    // The label and context of a hunk header.
    static void split_header(const QString& header, QString* label, QString* context);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The item at content height `y`; -1 outside.
    int64_t item_at(int64_t y) const;
    const ChipHit* chip_at(const QPoint& position) const;
    void paint_empty_state(QPainter& painter) const;
    void paint_row(QPainter& painter, const DiffRow& row, int y, int half, int width) const;
    void paint_side(QPainter& painter, const DiffRow& row, bool left, int x0, int x1, int y) const;
    void paint_band(QPainter& painter, int hunk, int y, int width);

    HunkCallback hunk_callback_;
    bool blocked_ = false;
    QString blocked_reason_;
    const DiffModel* model_;
    std::vector<Item> items_;
    std::vector<int32_t> hunk_of_row_;
    std::vector<ChipHit> chips_;
    int hover_hunk_ = -1;
    int hover_op_ = -1;
    // Item indices of the bands, ascending: an item's top follows from how
    // many bands stand before it.
    std::vector<int64_t> band_items_;
    int row_height_ = 24;
};

}  // namespace zun_app
