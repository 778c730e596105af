// The rich-document tab's zoom (its model drives the paper sheet and the
// toolbar's zoom control) and the keys the tab binds for itself.
#include <QAction>
#include <QKeySequence>

#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/zoom/zoom_control.h"

namespace zun_app {
namespace {

// The platform's keys for `standard` and `extra`, each once: a key bound
// twice to one action would make it ambiguous and trigger nothing.
QList<QKeySequence> keys_with(QKeySequence::StandardKey standard, const QKeySequence& extra) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    if (!keys.contains(extra)) keys.append(extra);
    return keys;
}

}  // namespace

void RichEditorWidget::setup_zoom() {
    zoom_model_ = new ZoomModel(this);
    zoom_control_->bind(zoom_model_);
    connect(zoom_model_, &ZoomModel::changed, this, &RichEditorWidget::on_zoom_changed);
    connect(zoom_model_, &ZoomModel::fitRequested, this, &RichEditorWidget::recompute_fit);
    connect(paper_, &PaperTextEdit::ctrlWheelZoomed, zoom_model_, &ZoomModel::apply_wheel);
    // A fitted zoom follows the window's size.
    connect(paper_, &PaperTextEdit::viewportResized, this, [this] {
        if (zoom_model_->fit() != FitMode::None) zoom_model_->set_fit_percent(fit_percent(zoom_model_->fit()));
    });
}

void RichEditorWidget::setup_keys() {
    const auto bind = [this](const QList<QKeySequence>& keys, auto slot) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        // Only while the focus is inside this tab: a second tab keeps its own.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    bind({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { zoom_model_->actual_size(); });
    bind({QKeySequence(Qt::CTRL | Qt::Key_1)}, [this] { zoom_model_->request_fit(FitMode::Width); });
    bind({QKeySequence(Qt::CTRL | Qt::Key_2)}, [this] { zoom_model_->request_fit(FitMode::Page); });
    bind(keys_with(QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)), [this] { zoom_model_->step_up(); });
    bind(keys_with(QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)), [this] { zoom_model_->step_down(); });
    // The link popover takes the focus: these keys work there too.
    link_keys_ = {bind({QKeySequence(Qt::CTRL | Qt::Key_K)}, [this] { link_action(); }),
                  bind({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}, [this] { remove_link(); })};
}

void RichEditorWidget::on_zoom_changed(int percent, FitMode) { paper_->set_zoom_percent(percent); }

int RichEditorWidget::fit_percent(FitMode mode) const {
    return mode == FitMode::Page ? paper_->fit_page_percent() : paper_->fit_width_percent();
}

void RichEditorWidget::recompute_fit(FitMode mode) { zoom_model_->set_fit_percent(fit_percent(mode)); }

}  // namespace zun_app
