// The tab's side of the language-server session: the diagnostics it shows,
// the re-announcement of its document and the coalescing of change notices.

#include <QTimer>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"

namespace zun_app {

void EditorWidget::set_diagnostics(std::vector<EditorDiagnostic> diagnostics) {
    diagnostics_ = std::move(diagnostics);
    if (view_ != nullptr) view_->set_diagnostics(diagnostics_);
}

void EditorWidget::resync_lsp() {
    if (!document_ || !lsp_takes_text()) return;
    emit lspSync(kLspOpened, QString::fromStdString(editor::path_to_utf8(document_->path)), lsp_text());
}

void EditorWidget::schedule_lsp_sync() {
    if (document_ && !document_->path.empty()) lsp_timer_->start();
}

}  // namespace zun_app
