// The view's source-control reactions, handed to the part behind them.
#include "app/editor_tab/editor/editor_widget.h"

namespace zun_app {

// The view's gutter signals and the peek's close go to the source-control
// part.
void EditorWidget::on_gutter_diff_hovered(int line, const QRect& rect) { vcs_.on_hovered(line, rect); }
void EditorWidget::on_gutter_diff_hover_left() { vcs_.on_hover_left(); }
void EditorWidget::on_gutter_diff_clicked(int line, const QRect& rect) { vcs_.on_clicked(line, rect); }
void EditorWidget::close_peek() { vcs_.close_peek(); }
void EditorWidget::stage_open_hunk() { vcs_.stage_open_hunk(); }

}  // namespace zun_app
