#include "app/editor_tab/editor/tab_lsp.h"

#include <QTimer>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"

namespace zun_app {

namespace {

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(editor::path_to_utf8(path)); }

}  // namespace

TabLsp::TabLsp(EditorWidget& tab) : tab_(tab) {
    timer_ = new QTimer(&tab_);
    timer_->setSingleShot(true);
    timer_->setInterval(EditorWidget::kLspSyncDelayMs);
    QObject::connect(timer_, &QTimer::timeout, &tab_, [this] { run_change_sync(); });
}

void TabLsp::set_diagnostics(std::vector<EditorDiagnostic> diagnostics) {
    diagnostics_ = std::move(diagnostics);
    if (tab_.view_ != nullptr) tab_.view_->set_diagnostics(diagnostics_);
}

void TabLsp::resync() {
    if (!tab_.document_ || !takes_text()) return;
    emit tab_.lspSync(EditorWidget::kLspOpened, qpath(tab_.document_->path), text());
}

void TabLsp::schedule_sync() {
    if (tab_.document_ && !tab_.document_->path.empty()) timer_->start();
}

void TabLsp::on_document_installed(const QString& previous_path) {
    const editor::Document& document = *tab_.document_;
    if (document.path.empty()) return;
    if (!previous_path.isEmpty()) emit tab_.lspSync(EditorWidget::kLspClosed, previous_path, {});
    if (takes_text()) emit tab_.lspSync(EditorWidget::kLspOpened, qpath(document.path), text());
}

void TabLsp::on_tab_closed() {
    if (!tab_.document_->path.empty()) emit tab_.lspSync(EditorWidget::kLspClosed, qpath(tab_.document_->path), {});
}

bool TabLsp::takes_text() const {
    // The text is copied whole (and widened to UTF-16), so only for a
    // server that takes the file, and never for a large document.
    const editor::Document& document = *tab_.document_;
    if (!wanted_ || document.path.empty() || document.mode != editor::DocumentMode::Normal) return false;
    return wanted_(qpath(document.path));
}

QString TabLsp::text() const {
    const editor::PieceTable& table = tab_.document_->table;
    const std::string bytes = table.substr(0, table.size());
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void TabLsp::run_change_sync() {
    if (!takes_text()) return;
    emit tab_.lspSync(EditorWidget::kLspChanged, qpath(tab_.document_->path), text());
}

}  // namespace zun_app
