// The editor tab's construction, its wiring, hiding and teardown.
#include "app/editor_tab/editor/editor_widget.h"

#include <QFutureWatcherBase>
#include <QHideEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/editor_tab/find/find_bar.h"
#include "app/editor_tab/helpers/line_col_for_offset.h"
#include "app/editor_tab/preview/markdown_preview.h"
#include "app/help/help_links.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "app/settings_themes/widgets/external_change_banner.h"
#include "app/settings_themes/widgets/recovery_banner.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/editing/indent_style.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

EditorWidget::EditorWidget(editor::PluginManager& plugins, WebPreviewHost* previews, QWidget* parent)
    : DocumentTab(parent),
      plugins_(plugins),
      document_(std::make_unique<editor::Document>()),
      fingerprint_job_(&editor::recovery::fingerprint_of),
      previews_(previews),
      scheduler_(nullptr) {
    lsp_timer_ = new QTimer(this);
    lsp_timer_->setSingleShot(true);
    lsp_timer_->setInterval(kLspSyncDelayMs);
    connect(lsp_timer_, &QTimer::timeout, this, &EditorWidget::run_lsp_change_sync);  // 1

    build_view_and_stack();
    build_layout();
    wire_banners();
    bind_initial_document();

    controller_ = std::make_unique<EditController>(document_.get(), &view_->carets, this);
    view_->controller = controller_.get();

    wire_controller_and_settings();
    apply_editor_settings(true);
    wire_view_and_find();
}

void EditorWidget::build_view_and_stack() {
    view_ = new TextView(this);
    setFocusProxy(view_);
    view_->set_scheduler(&scheduler_);
    syntax_worker_.set_scheduler(&scheduler_);
    connect(&scheduler_, &BackgroundScheduler::tick, this, [this] { recompute_syntax_spans(0); });  // 2

    plain_preview_ = new MarkdownPreview(this);
    stack_ = new QStackedWidget(this);
    stack_->addWidget(view_);
    stack_->addWidget(plain_preview_);
}

void EditorWidget::build_layout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    find_bar_ = new FindBar(this);
    find_bar_->hide();
    layout->addWidget(find_bar_);
    big_file_banner_ = new BigFileBanner(this);
    big_file_banner_->hide();
    layout->insertWidget(0, big_file_banner_);
    external_banner_ = new ExternalChangeBanner(this);
    external_banner_->hide();
    layout->insertWidget(0, external_banner_);
}

void EditorWidget::wire_banners() {
    connect(this, &EditorWidget::externalChangeDetected, this, [this] {  // 3
        if (frozen_) {
            external_banner_->showFrozen(banner_name());
        } else {
            external_banner_->showChange(banner_name());
        }
    });
    connect(this, &EditorWidget::externalFileDeleted, this,
            [this] { external_banner_->showDeleted(banner_name()); });  // 4
    connect(external_banner_, &ExternalChangeBanner::reloadRequested, this, [this] {  // 5
        const std::filesystem::path path = current_path();
        if (path.empty()) return;
        if (load_file(path, std::nullopt) == kLoaded) {
            emit statusMessage(tr("File reloaded"));
        } else if (frozen_) {
            external_banner_->showFrozen(banner_name());  // still nothing to show but Reload
        }
    });
    connect(external_banner_, &ExternalChangeBanner::learnMoreRequested, this,
            [this] { emit helpRequested(help::kExternalChangeLink); });  // 6
    connect(big_file_banner_, &BigFileBanner::learnMoreRequested, this,
            [this] { emit helpRequested(help::kBigFileLink); });  // 7

    recovery_banner_ = new RecoveryBanner(this);
    recovery_banner_->hide();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, recovery_banner_);
    wire_recovery_banner();
}

void EditorWidget::bind_initial_document() {
    view_->setDocument(document_.get());
    rebind_syntax_highlighter(document_.get());
    rebind_breakpoint_listener(document_.get());
    rebind_vcs(document_.get());
    if (highlighter_) recompute_syntax_spans(1);
    recompute_vcs();
}

void EditorWidget::wire_controller_and_settings() {
    connect(controller_.get(), &EditController::edited, view_, &TextView::after_edit_refresh);  // 8
    connect(controller_.get(), &EditController::edited, this, [this] { emit dirtyChanged(is_dirty()); });  // 9
    connect(controller_.get(), &EditController::edited, this, [this] {  // 10
        if (!document_->path.empty()) lsp_timer_->start();
    });
    connect(controller_.get(), &EditController::view_jumped, view_, &TextView::scroll_to_primary,
            Qt::QueuedConnection);  // 11
    connect(controller_.get(), &EditController::indentChanged, view_,
            [this] { view_->set_tab_width(controller_->indent_width); });  // 12
    connect(&EditorSettings::instance(), &EditorSettings::changed, this,
            [this] { apply_editor_settings(false); });  // 13
}

bool EditorWidget::soft_wrap_allowed() const {
    return !fragment_look_ && EditorSettings::instance().wordWrapEnabled() && document_->limits.soft_wrap;
}

void EditorWidget::apply_editor_settings(bool with_tab_width) {
    const EditorSettings& settings = EditorSettings::instance();
    if (controller_) {
        const auto behavior = settings.indentType() == EditorSettings::IndentType::Spaces
                                  ? IndentStyle::TabBehavior::Spaces
                                  : IndentStyle::TabBehavior::Tabs;
        controller_->apply_indent_config(settings.indentAutoDetect(), behavior, settings.indentWidth());
    }
    view_->set_word_wrap(soft_wrap_allowed());
    view_->set_wrap_indent_mode(settings.wrapIndentMode());
    if (with_tab_width && controller_) view_->set_tab_width(controller_->indent_width);
}

void EditorWidget::wire_view_and_find() {
    qRegisterMetaType<SyntaxWorker::Result>();
    qRegisterMetaType<SyntaxWorker::ChainResult>();

    connect(view_, &TextView::fileDropped, this, &EditorWidget::fileDropped);  // 14
    connect(&syntax_worker_, &SyntaxWorker::ready, this, &EditorWidget::on_syntax_ready,
            Qt::QueuedConnection);  // 15
    connect(view_, &TextView::selectionChainsRequested, this,
            &EditorWidget::on_selection_chains_requested);  // 16
    connect(&syntax_worker_, &SyntaxWorker::chains_ready, this, &EditorWidget::on_chains_ready,
            Qt::QueuedConnection);  // 17
    connect(view_, &TextView::viewportScrolled, &scheduler_, &BackgroundScheduler::request_tick);  // 18
    connect(view_, &TextView::caretMoved, this, &EditorWidget::schedule_word_highlight_recompute);  // 19
    connect(view_, &TextView::viewportScrolled, this, &EditorWidget::schedule_word_highlight_recompute);  // 20
    connect(view_, &TextView::caretMoved, this, &EditorWidget::emit_cursor_position);  // 21
    connect(view_, &TextView::gutterDiffHovered, this, &EditorWidget::on_gutter_diff_hovered);  // 22
    connect(view_, &TextView::gutterDiffHoverLeft, this, &EditorWidget::on_gutter_diff_hover_left);  // 23
    connect(view_, &TextView::gutterDiffClicked, this, &EditorWidget::on_gutter_diff_clicked);  // 24
    connect(view_, &TextView::viewportScrolled, this, &EditorWidget::close_peek);  // 25
    connect(view_, &TextView::index_finalized, this, &EditorWidget::on_index_finalized);  // 26
    connect(view_, &TextView::index_finalized, this, &EditorWidget::indexFinalized);  // 27
    connect(view_->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] { emit scrolledByUser(); });  // 28
    connect(view_->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { emit scrolledByUser(); });  // 29
    connect(this, &EditorWidget::pathChanged, this, &EditorWidget::recompute_vcs);  // 30
    connect(view_, &TextView::breakpointToggleRequested, this, &EditorWidget::on_breakpoint_toggle);  // 31
    connect(find_bar_, &FindBar::needleChanged, this, [this] { schedule_search_refresh(); });  // 32
    connect(find_bar_, &FindBar::optionsChanged, this, [this] {  // 33
        update_insel_range();
        schedule_search_refresh();
    });
    connect(find_bar_, &FindBar::findRequested, this, &EditorWidget::handle_find_requested);  // 34
    connect(find_bar_, &FindBar::replaceRequested, this, &EditorWidget::handle_replace_requested);  // 35
    connect(find_bar_, &FindBar::replaceAllRequested, this, &EditorWidget::handle_replace_all);  // 36
    connect(find_bar_, &FindBar::closeRequested, this, &EditorWidget::hide_find_bar);  // 37
    connect(view_, &TextView::viewportScrolled, this, [this] {  // 38
        if (find_bar_ && !find_bar_->isHidden() && document_->mode != editor::DocumentMode::Normal) {
            schedule_search_refresh();
        }
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this,
            &EditorWidget::refresh_preview_for_appearance);  // 39
    connect(&FontManager::instance(), &FontManager::fontsChanged, this,
            &EditorWidget::refresh_preview_for_appearance);  // 40
}

EditorWidget::~EditorWidget() {
    web_page_.reset();
    scheduler_.drain_all();
    syntax_worker_.cancel_and_drain();
    if (!document_->path.empty()) emit lspSync(kLspClosed, QString::fromStdString(editor::path_to_utf8(document_->path)), {});
    // The view outlives the members below (it goes with the child widgets):
    // it must reach neither the document, the controller nor the scheduler.
    view_->setDocument(nullptr);
    view_->controller = nullptr;
    view_->set_scheduler(nullptr);
    syntax_worker_.set_scheduler(nullptr);
}

void EditorWidget::hideEvent(QHideEvent* event) {
    if (hover_timer_) hover_timer_->stop();
    hovered_line_ = -1;
    open_hunk_base_.reset();
    if (peek_) peek_->hide();
    DocumentTab::hideEvent(event);
}

QString EditorWidget::banner_name() const {
    const std::filesystem::path path = current_path();
    if (path.empty()) return tr("File");
    return QString::fromStdString(editor::path_to_utf8(path.filename()));
}

void EditorWidget::emit_cursor_position() {
    if (!view_ || !document_) {
        emit cursorPositionChanged(1, 1);
        return;
    }
    const auto [line, col] = line_col_for_offset(*document_, view_->carets.primary().head);
    emit cursorPositionChanged(line, col);
}

void EditorWidget::refresh_preview_for_appearance() {
    if (!preview_active_ || !document_) return;
    if (is_html()) return;
    if (block_editor_open_) {
        preview_render_deferred_ = true;
        return;
    }
    render_preview_now();
}

}  // namespace zun_app
