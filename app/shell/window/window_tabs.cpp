#include "app/settings_themes/widgets/plain_tool_tip.h"
#include "app/shell/window/window_tabs.h"

#include <QDir>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/editor_tab/tabbar/editor_tab_bar.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/help/window/help_window.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/roads/close_road.h"
#include "app/sessions/roads/open_ways.h"
#include "app/sessions/roads/quarantine_notices.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_restorer.h"
#include "app/shell/lsp/lsp_binding.h"
#include "app/shell/menus/encoding_menus.h"
#include "app/shell/menus/window_menus.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/side_panel/side_panel.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_status.h"

namespace zun_app {

namespace {

const QString kSourceControlPanel = QStringLiteral("git");

}  // namespace

WindowTabs::WindowTabs(MainWindow& window, EditorTabWidget* strip, QObject* parent)
    : QObject(parent), window_(window), strip_(strip) {}

// The strip's own signals -----------------------------------------------------------

void WindowTabs::connect_strip() {
    connect(strip_, &QTabWidget::tabCloseRequested, this, [this](int index) { window_.close_road().on_tab_close(index); });
    if (EditorTabBar* bar = strip_->editor_tab_bar()) {
        connect(bar, &EditorTabBar::newTabRequested, this, [this] { window_.open_ways().on_action_new(); });
    }
    connect(strip_, &QTabWidget::currentChanged, this, &WindowTabs::follow_current_tab);
    connect(strip_, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* page = strip_->widget(index)) page->setFocus(Qt::OtherFocusReason);
    });
    connect(strip_, &EditorTabWidget::tabsChanged, this, &WindowTabs::persist_session_tabs);
    connect(strip_, &QTabWidget::currentChanged, this, &WindowTabs::persist_session_tabs);
    connect(strip_->tabBar(), &QTabBar::tabMoved, this, &WindowTabs::persist_session_tabs);
    connect(strip_, &EditorTabWidget::tabsChanged, this, [this] { window_.notices().retract_stale_notice(); });
}

void WindowTabs::delete_strip() {
    EditorTabWidget* strip = strip_;
    if (strip == nullptr) return;
    for (int i = 0; i < strip->count(); ++i) {
        if (auto* tab = qobject_cast<DocumentTab*>(strip->widget(i)))
            window_.recovery_keeper()->release(tab, RecoveryKeeper::Release::Keep);
    }
    strip_ = nullptr;
    strip->disconnect(this);
    strip->tabBar()->disconnect(this);
    delete strip;
}

// The tab host ------------------------------------------------------------------------

int WindowTabs::tab_count() const { return strip_ == nullptr ? 0 : strip_->count(); }

QWidget* WindowTabs::page_at(int index) const { return strip_ == nullptr ? nullptr : strip_->widget(index); }

int WindowTabs::index_of(const QWidget* page) const {
    return strip_ == nullptr ? -1 : strip_->indexOf(const_cast<QWidget*>(page));
}

QWidget* WindowTabs::current_page() const { return strip_ == nullptr ? nullptr : strip_->currentWidget(); }

void WindowTabs::set_current_index(int index) {
    if (strip_ != nullptr) strip_->setCurrentIndex(index);
}

void WindowTabs::set_current_page(QWidget* page) {
    if (strip_ != nullptr) strip_->setCurrentWidget(page);
}

int WindowTabs::insert_tab(int index, DocumentTab* tab, const QString& label, const QString& path) {
    if (strip_ == nullptr) return -1;
    const int at = strip_->insertTab(index, tab, label);
    if (!path.isEmpty()) strip_->setTabToolTip(at, plain_tool_tip(QDir::toNativeSeparators(path)));
    return at;
}

void WindowTabs::remove_tab(int index) {
    if (strip_ != nullptr) strip_->removeTab(index);
}

void WindowTabs::close_tab_now(int index) {
    QWidget* page = page_at(index);
    if (page == nullptr) return;
    if (auto* tab = qobject_cast<DocumentTab*>(page))
        window_.recovery_keeper()->release(tab, RecoveryKeeper::Release::Delete);
    if (auto* editor = qobject_cast<EditorWidget*>(page); editor != nullptr && !editor->path_empty()) {
        LspManager* lsp = window_.lsp().lsp_manager();
        if (lsp != nullptr && lsp->running()) lsp->document_closed(text_path(editor->current_path()));
    }
    strip_->removeTab(index);
    delete page;
    window_.status().update_title();
}

QSize WindowTabs::page_size() const {
    const auto* pages = strip_ == nullptr ? nullptr : strip_->findChild<QStackedWidget*>();
    return pages == nullptr ? QSize() : pages->size();
}

void WindowTabs::refresh_tab_label(DocumentTab* tab) {
    const int index = index_of(tab);
    if (index >= 0) {
        const bool dirty = tab->is_dirty();
        strip_->setTabText(index, display_name(tab) + (dirty ? QStringLiteral("*") : QString()));
        strip_->setTabToolTip(index, tab->path_empty()
                                         ? QString()
                                         : plain_tool_tip(QDir::toNativeSeparators(text_path(tab->current_path()))));
        strip_->tabBar()->setTabData(index, dirty);
    }
    if (tab == current_tab()) {
        window_.status().update_title();
        window_.status().update_status_segments();
    }
}

void WindowTabs::follow_current_tab() {
    window_.status().update_title();
    WindowMenus& menus = window_.menus();
    menus.update_preview_action();
    menus.update_undo_actions();
    menus.update_export_pdf_action();
    menus.encoding().update_line_separators_menu();
    menus.encoding().update_encoding_menu();
    window_.status().update_status_segments();
}

QWidget* WindowTabs::dialog_parent() { return &window_; }

void WindowTabs::show_status(const QString& text, int timeout_ms) { window_.statusBar()->showMessage(text, timeout_ms); }

void WindowTabs::show_status_now(const QString& text, int timeout_ms) {
    window_.statusBar()->showMessage(text, timeout_ms);
    window_.statusBar()->repaint();
}

void WindowTabs::end_status(const QString& text) {
    QStatusBar* bar = window_.statusBar();
    if (bar->currentMessage() == text) bar->clearMessage();
}

void WindowTabs::bring_to_front(bool unminimize) {
    if (unminimize && window_.isMinimized()) window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

void WindowTabs::keep_in_front(QWidget* page) { window_.session_restorer().keep_in_front(page); }

void WindowTabs::persist_session_tabs() { window_.session_recorder().persist_session_tabs(); }

// Wiring a tab ------------------------------------------------------------------------

void WindowTabs::connect_tab_signals(DocumentTab* tab) {
    if (tab == nullptr) return;
    window_.recovery_keeper()->watch(tab);

    const auto shows_source_control = [this] { return window_.side_panel().active_panel_id() == kSourceControlPanel; };
    EditorStatusBar* status = window_.status().editor_status_bar();

    connect(tab, &DocumentTab::helpRequested, this, [](const help::HelpTarget& target) { help::open_help(target); });
    connect(tab, &DocumentTab::dirtyChanged, this, [this, tab, shows_source_control](bool dirty) {
        refresh_tab_label(tab);
        window_.projects().update_diff_tabs_blocked();
        if (!dirty && shows_source_control()) window_.source_control().refresh_source_control();
        persist_session_tabs();
    });
    connect(tab, &DocumentTab::pathChanged, this, [this, tab, shows_source_control] {
        refresh_tab_label(tab);
        if (shows_source_control()) window_.source_control().refresh_source_control();
        persist_session_tabs();
    });

    if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
        connect(rich, &RichEditorWidget::recoveryDiscarded, this, [this, tab] { window_.recovery_keeper()->discard(tab); });
        connect(rich, &RichEditorWidget::statusMessage, this,
                [this](const QString& text) { show_status(text, kTabMessageMs); });
    }

    if (auto* editor = qobject_cast<EditorWidget*>(tab)) {
        connect(editor, &EditorWidget::fileDropped, this,
                [this](const QString& path) { window_.open_ways().queue_dropped_path(path); });
        connect(editor, &EditorWidget::previewModeChanged, this, [this] {
            window_.menus().update_preview_action();
            window_.menus().update_export_pdf_action();
            window_.menus().update_undo_actions();
        });
        connect(editor, &EditorWidget::pathChanged, this, [this] { window_.menus().update_preview_action(); });
        connect(editor, &EditorWidget::openBesideRequested, this, [this, editor](const QString& text, const QString& title) {
            editor->note_beside_kept(window_.open_ways().open_beside(editor, text, title));
        });
        connect(editor, &EditorWidget::recoveryDiscarded, this, [this, tab] { window_.recovery_keeper()->discard(tab); });
        connect(editor, &EditorWidget::cursorPositionChanged, this, [this, editor, status](int line, int column) {
            if (is_current(editor) && status != nullptr) status->setLineCol(line, column);
        });
        connect(editor, &EditorWidget::branchChanged, this, [this, editor, status](const QString& branch) {
            if (!is_current(editor) || status == nullptr) return;
            if (branch.isEmpty()) {
                status->clearBranch();
            } else {
                status->setBranch(branch);
            }
        });
        connect(editor, &EditorWidget::sourceControlChanged, this, [this](const QString& path) {
            window_.source_control().refresh_source_control();
            window_.projects().rebuild_diff_tabs_for_path(path);
        });
        connect(editor, &EditorWidget::statusMessage, this,
                [this](const QString& text) { show_status_now(text, kTabMessageMs); });
        connect(editor, &EditorWidget::saveProgress, this,
                [this](const QString& text) { show_status_now(text, kTabMessageMs); });
        LspBinding& lsp = window_.lsp();
        connect(editor, &EditorWidget::lspSync, this, [&lsp](int kind, const QString& path, const QString& text) {
            LspManager* manager = lsp.lsp_manager();
            if (manager == nullptr || !manager->running()) return;
            if (kind == EditorWidget::kLspOpened) {
                manager->document_opened(path, text);
            } else if (kind == EditorWidget::kLspChanged) {
                manager->document_changed(path, text);
            } else if (kind == EditorWidget::kLspClosed) {
                manager->document_closed(path);
            }
        });
        // Text goes out only for a file the running server takes.
        editor->set_lsp_wanted([&lsp](const QString& path) {
            LspManager* manager = lsp.lsp_manager();
            return manager != nullptr && manager->running() && manager->handles(path);
        });
        if (lsp.lsp_manager() != nullptr && lsp.lsp_manager()->running()) {
            if (lsp.discover_compile_commands_dir().isEmpty()) lsp.ensure_project_config(false);
            editor->resync_lsp();
        }
    }

    if (auto* table = qobject_cast<CsvTableWidget*>(tab)) {
        connect(table, &CsvTableWidget::rowColChanged, this, [this, table, status](int row, int column) {
            if (is_current(table) && status != nullptr) status->setLineCol(row, column);
        });
        connect(table, &CsvTableWidget::statusMessage, this,
                [this](const QString& text) { show_status(text, kTabMessageMs); });
    } else if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
        connect(rich, &RichEditorWidget::wordCountChanged, this, [this, rich, status](int count) {
            if (is_current(rich) && status != nullptr) status->setWords(count);
        });
    } else if (auto* pdf = qobject_cast<PdfViewerWidget*>(tab)) {
        connect(pdf, &PdfViewerWidget::pageChanged, this, [this, pdf, status](int page, int count) {
            if (is_current(pdf) && status != nullptr) status->setPageInfo(page, count);
        });
    }
    window_.menus().update_preview_action();
}

}  // namespace zun_app
