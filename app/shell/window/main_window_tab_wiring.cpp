// Every tab that enters the strip is wired to its window here, whatever its
// kind: the recovery keeper first, then the label and dirty mark, the title
// and status read-outs, the session record, source control, the language
// server, dropped files and open-beside requests. Also the name under which
// a tab is shown.
#include <QDir>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <utility>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/help/window/help_window.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/plain_text.h"
#include "app/shell/window/window_paths.h"

namespace zun_app {

namespace {

constexpr int kTabMessageMs = 4000;
const QString kSourceControlPanel = QStringLiteral("git");

}  // namespace

DocumentTab* MainWindow::current_tab() const {
    return tabs_ == nullptr ? nullptr : qobject_cast<DocumentTab*>(tabs_->currentWidget());
}

EditorWidget* MainWindow::current_editor() const {
    return tabs_ == nullptr ? nullptr : qobject_cast<EditorWidget*>(tabs_->currentWidget());
}

QString MainWindow::display_name(const DocumentTab* tab) const {
    if (tab == nullptr) return tr("[Untitled]");
    if (tab->path_empty()) return tab->title.isEmpty() ? tr("[Untitled]") : tab->title;
    return text_path(tab->current_path().filename());
}

void MainWindow::refresh_tab_label(DocumentTab* tab) {
    const int index = tabs_ == nullptr ? -1 : tabs_->indexOf(tab);
    if (index >= 0) {
        const bool dirty = tab->is_dirty();
        tabs_->setTabText(index, display_name(tab) + (dirty ? QStringLiteral("*") : QString()));
        tabs_->setTabToolTip(index, tab->path_empty() ? QString()
                                                       : plain_tool_tip(QDir::toNativeSeparators(text_path(tab->current_path()))));
        tabs_->tabBar()->setTabData(index, dirty);
    }
    if (tab == current_tab()) {
        update_title();
        update_status_segments();
    }
}

void MainWindow::connect_tab_signals(DocumentTab* tab) {
    if (tab == nullptr) return;
    recovery_->watch(tab);

    const auto is_current = [this](const QWidget* widget) { return tabs_ != nullptr && tabs_->currentWidget() == widget; };
    const auto shows_source_control = [this] { return active_panel_ == kSourceControlPanel; };

    connect(tab, &DocumentTab::helpRequested, this, [](const help::HelpTarget& target) { help::open_help(target); });
    connect(tab, &DocumentTab::dirtyChanged, this, [this, tab, shows_source_control](bool dirty) {
        refresh_tab_label(tab);
        update_diff_tabs_blocked();
        if (!dirty && shows_source_control()) refresh_source_control();
        persist_session_tabs();
    });
    connect(tab, &DocumentTab::pathChanged, this, [this, tab, shows_source_control] {
        refresh_tab_label(tab);
        if (shows_source_control()) refresh_source_control();
        persist_session_tabs();
    });

    if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
        connect(rich, &RichEditorWidget::recoveryDiscarded, this, [this, tab] { recovery_->discard(tab); });
        connect(rich, &RichEditorWidget::statusMessage, this,
                [this](const QString& text) { statusBar()->showMessage(text, kTabMessageMs); });
    }

    if (auto* editor = qobject_cast<EditorWidget*>(tab)) {
        connect(editor, &EditorWidget::fileDropped, this, [this](const QString& path) {
            const bool first = pending_drops_.isEmpty();
            pending_drops_.append(path);
            if (!first) return;
            QTimer::singleShot(0, this, [this] { open_paths(std::exchange(pending_drops_, QStringList())); });
        });
        connect(editor, &EditorWidget::previewModeChanged, this, [this] {
            update_preview_action();
            update_export_pdf_action();
            update_undo_actions();
        });
        connect(editor, &EditorWidget::pathChanged, this, &MainWindow::update_preview_action);
        connect(editor, &EditorWidget::openBesideRequested, this,
                [this, editor](const QString& text, const QString& title) { open_beside(editor, text, title); });
        connect(editor, &EditorWidget::recoveryDiscarded, this, [this, tab] { recovery_->discard(tab); });
        connect(editor, &EditorWidget::cursorPositionChanged, this, [this, editor, is_current](int line, int column) {
            if (is_current(editor) && editor_status_ != nullptr) editor_status_->setLineCol(line, column);
        });
        connect(editor, &EditorWidget::branchChanged, this, [this, editor, is_current](const QString& branch) {
            if (!is_current(editor) || editor_status_ == nullptr) return;
            if (branch.isEmpty()) {
                editor_status_->clearBranch();
            } else {
                editor_status_->setBranch(branch);
            }
        });
        connect(editor, &EditorWidget::sourceControlChanged, this, [this](const QString& path) {
            refresh_source_control();
            rebuild_diff_tabs_for_path(path);
        });
        connect(editor, &EditorWidget::statusMessage, this, [this](const QString& text) {
            statusBar()->showMessage(text, kTabMessageMs);
            statusBar()->repaint();
        });
        connect(editor, &EditorWidget::lspSync, this, [this](int kind, const QString& path, const QString& text) {
            if (lsp_ == nullptr || !lsp_->running()) return;
            if (kind == EditorWidget::kLspOpened) {
                lsp_->document_opened(path, text);
            } else if (kind == EditorWidget::kLspChanged) {
                lsp_->document_changed(path, text);
            } else if (kind == EditorWidget::kLspClosed) {
                lsp_->document_closed(path);
            }
        });
        // Text goes out only for a file the running server takes.
        editor->set_lsp_wanted([this](const QString& path) { return lsp_ != nullptr && lsp_->running() && lsp_->handles(path); });
        if (lsp_ != nullptr && lsp_->running()) {
            if (discover_compile_commands_dir().isEmpty()) ensure_project_config(false);
            editor->resync_lsp();
        }
    }

    if (auto* table = qobject_cast<CsvTableWidget*>(tab)) {
        connect(table, &CsvTableWidget::rowColChanged, this, [this, table, is_current](int row, int column) {
            if (is_current(table) && editor_status_ != nullptr) editor_status_->setLineCol(row, column);
        });
        connect(table, &CsvTableWidget::statusMessage, this,
                [this](const QString& text) { statusBar()->showMessage(text, kTabMessageMs); });
    } else if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
        connect(rich, &RichEditorWidget::wordCountChanged, this, [this, rich, is_current](int count) {
            if (is_current(rich) && editor_status_ != nullptr) editor_status_->setWords(count);
        });
    } else if (auto* pdf = qobject_cast<PdfViewerWidget*>(tab)) {
        connect(pdf, &PdfViewerWidget::pageChanged, this, [this, pdf, is_current](int page, int count) {
            if (is_current(pdf) && editor_status_ != nullptr) editor_status_->setPageInfo(page, count);
        });
    }
    update_preview_action();
}

}  // namespace zun_app
