// The small floating card that shows one changed hunk of a buffer beside the
// editor's change gutter: the hunk's lines in HEAD (removed) and in the
// buffer (added), at most 12 of them and a line saying how many more, a
// footer for hunks that only add or only remove lines, and the buttons Stage,
// Revert and, while pinned, close. The card decides nothing about version
// control: it reports the buttons and its dismissal by signals.
//
// Unpinned it is a passive card. Pinned it is the active window and, once
// apply_active_mode ran, watches the application's events: a press outside
// its frame dismisses it (the press still reaches its target) and Escape
// anywhere dismisses it and goes no further.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include "app/settings_themes/widgets/floating_card.h"

#include "app/format_views/peek/peek_model.h"

namespace zun_app {

// One row under the card's header, as painted.
struct PeekRow {
    enum class Kind { Removed, Added, Overflow, Footer };
    Kind kind;
    QString text;
};

class DiffPeekPopover : public FloatingCard {
    Q_OBJECT

public:
    static constexpr int kWidth = 414;
    static constexpr int kMostLines = 12;

    explicit DiffPeekPopover(QWidget* parent = nullptr);
    ~DiffPeekPopover() override;

    // Copies the model, sets the card's tooltip from can_stage, lays out and
    // repaints.
    void set_model(const PeekModel& model);
    const PeekModel& model() const { return model_; }
    // Header and row heights from the card's font; announces the size hint.
    void relayout();
    // Sets the model's pinned flag and repaints; the event filter follows
    // only through apply_active_mode.
    void set_pinned(bool pinned);
    // Pinned: raises and activates the card, takes the focus and watches the
    // application's events. Unpinned: stops watching them.
    void apply_active_mode();

    QSize sizeHint() const override;
    int header_height() const { return header_height_; }
    int row_height() const { return row_height_; }
    // The buttons, in the card's coordinates; the close rectangle is null
    // while unpinned.
    QRect stage_rect() const;
    QRect revert_rect() const;
    QRect close_rect() const;

    // The rows painted under the header for `model`, top to bottom.
    static QList<PeekRow> rows_for(const PeekModel& model);


signals:
    void revertRequested();
    void stageRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The right end of the Stage and Revert buttons.
    int buttons_right() const;

    PeekModel model_;
    int header_height_ = 30;
    int row_height_ = 18;
};

}  // namespace zun_app
