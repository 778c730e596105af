// The editor tab's members of the topics that are not built yet, each with
// the least body its callers need and a comment on what it leaves out, and
// the source-control reactions the part behind them takes.
#include <QStackedWidget>
#include <QTimer>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

// The view's gutter signals and the peek's close go to the source-control
// part.
void EditorWidget::on_gutter_diff_hovered(int line, const QRect& rect) { vcs_.on_hovered(line, rect); }
void EditorWidget::on_gutter_diff_hover_left() { vcs_.on_hover_left(); }
void EditorWidget::on_gutter_diff_clicked(int line, const QRect& rect) { vcs_.on_clicked(line, rect); }
void EditorWidget::close_peek() { vcs_.close_peek(); }
void EditorWidget::stage_open_hunk() { vcs_.stage_open_hunk(); }

// Previews: never active yet; the source view is always shown.
void EditorWidget::toggle_preview() {}

bool EditorWidget::is_markdown() const {
    const std::string& id = document_->language;
    return id == "md" || id == "markdown";
}

bool EditorWidget::is_html() const {
    const std::string& id = document_->language;
    return id == "htm" || id == "html" || id == "xhtml";
}

void EditorWidget::reset_preview_to_source() {
    const bool was_active = preview_active_;
    preview_active_ = false;
    block_editor_open_ = false;
    preview_render_deferred_ = false;
    preview_subscription_.reset();
    stack_->setCurrentIndex(0);
    if (was_active) emit previewModeChanged(false);
}

void EditorWidget::render_preview_now() {}

bool EditorWidget::export_preview_pdf(const QString& path, std::function<void(bool)> done) {
    Q_UNUSED(path);
    Q_UNUSED(done);
    return false;
}

}  // namespace zun_app
