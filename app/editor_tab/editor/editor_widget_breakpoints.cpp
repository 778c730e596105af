// The editor tab's breakpoints: gutter markers on lines, moved with the line
// breaks that edits insert or remove and cleared when the document is reset
// (load, undo, redo, replace-all). They are kept with the document only.
#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

void EditorWidget::rebind_breakpoint_listener(editor::Document* document) {
    breakpoint_subscription_.reset();
    breakpoints_.clear();
    push_breakpoints();
    if (!document) return;
    breakpoint_subscription_ = document->add_listener([this, document](const editor::Document::Change& change) {
        using Change = editor::Document::Change;
        if (change.kind == Change::kLineIndex || change.kind == Change::kEncoding) return;
        if (change.kind == Change::kReset) {
            if (breakpoints_.lines().empty()) return;
            breakpoints_.clear();
            push_breakpoints();
            return;
        }
        const auto breaks = static_cast<int>(std::count(change.text.begin(), change.text.end(), '\n'));
        if (breaks == 0) return;
        const uint32_t line = document->table.to_location(change.offset).line;
        breakpoints_.shift_lines(line, change.kind == Change::kInsert ? breaks : -breaks);
        push_breakpoints();
    });
}

void EditorWidget::on_breakpoint_toggle(quint32 line) {
    breakpoints_.toggle(line);
    push_breakpoints();
}

void EditorWidget::push_breakpoints() {
    if (!view_) return;
    view_->set_breakpoint_lines(std::vector<uint32_t>(breakpoints_.lines().begin(), breakpoints_.lines().end()));
}

}  // namespace zun_app
