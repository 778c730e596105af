// The editor tab's construction, its wiring, the installation of a loaded
// document, the accessors and commands the window calls, hiding and
// teardown. The work itself is the parts'.
#include "app/editor_tab/editor/editor_widget.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QInputMethod>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include "app/editor_tab/find/find_bar.h"
#include "app/editor_tab/helpers/line_col_for_offset.h"
#include "app/help/help_context.h"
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
      loader_(*this, plugins),
      base_(*this),
      disk_(*this),
      saver_(*this, plugins),
      recovery_(*this),
      preview_(*this, previews),
      scheduler_(nullptr),
      syntax_(*this, plugins, scheduler_),
      vcs_(*this, plugins),
      lsp_(*this),
      find_(*this),
      occurrences_(*this),
      navigation_(*this) {
    build_view_and_stack();
    build_layout();
    wire_banners();
    bind_initial_document();

    controller_ = view_->make_controller(document_.get(), this);

    wire_controller_and_settings();
    apply_editor_settings(true);
    wire_view_and_find();
}

void EditorWidget::build_view_and_stack() {
    view_ = new TextView(this);
    setFocusProxy(view_);
    view_->set_scheduler(&scheduler_);
    connect(&scheduler_, &BackgroundScheduler::tick, this, [this] { syntax_.recompute(0); });

    // The pages of a preview join the stack when the preview first opens.
    stack_ = new QStackedWidget(this);
    stack_->addWidget(view_);
}

void EditorWidget::build_layout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);  // the find bar joins below on first use
    big_file_banner_ = new BigFileBanner(this);
    big_file_banner_->hide();
    place_banner(big_file_banner_);
}

void EditorWidget::place_banner(QWidget* banner) {
    // Top to bottom: recovery, external change, big file, then the pages.
    const QWidget* order[] = {recovery_.built_banner(), external_banner_, big_file_banner_};
    int index = 0;
    for (const QWidget* above : order) {
        if (above == banner) break;
        if (above != nullptr) ++index;
    }
    static_cast<QVBoxLayout*>(layout())->insertWidget(index, banner);
}

void EditorWidget::wire_banners() {
    connect(this, &EditorWidget::externalChangeDetected, this, [this] {
        if (disk_.frozen()) {
            external_banner()->showFrozen(banner_name());
        } else {
            external_banner()->showChange(banner_name());
        }
    });
    connect(this, &EditorWidget::externalFileDeleted, this,
            [this] { external_banner()->showDeleted(banner_name()); });
    connect(big_file_banner_, &BigFileBanner::learnMoreRequested, this,
            [this] { emit helpRequested(help::kBigFileLink); });
}

ExternalChangeBanner* EditorWidget::external_banner() {
    if (external_banner_ != nullptr) return external_banner_;
    external_banner_ = new ExternalChangeBanner(this);
    external_banner_->hide();
    place_banner(external_banner_);
    connect(external_banner_, &ExternalChangeBanner::reloadRequested, this, [this] {
        const std::filesystem::path path = current_path();
        if (path.empty()) return;
        if (load_file(path, std::nullopt) == kLoaded) {
            emit statusMessage(tr("File reloaded"));
        } else if (disk_.frozen()) {
            external_banner_->showFrozen(banner_name());  // still nothing to show but Reload
        }
    });
    connect(external_banner_, &ExternalChangeBanner::keepRequested, this, [this] { disk_.accept_disk_state(); });
    connect(external_banner_, &ExternalChangeBanner::learnMoreRequested, this,
            [this] { emit helpRequested(help::kExternalChangeLink); });
    return external_banner_;
}

void EditorWidget::bind_initial_document() {
    view_->setDocument(document_.get());
    syntax_.rebind(document_.get());
    rebind_breakpoint_listener(document_.get());
    rebind_vcs(document_.get());
    if (syntax_.has_highlighter()) syntax_.recompute(1);
    recompute_vcs();
}

void EditorWidget::wire_controller_and_settings() {
    connect(controller_.get(), &EditController::edited, view_, &TextView::after_edit_refresh);
    connect(controller_.get(), &EditController::edited, this, [this] { emit dirtyChanged(is_dirty()); });
    connect(controller_.get(), &EditController::edited, this, [this] { lsp_.schedule_sync(); });
    connect(controller_.get(), &EditController::view_jumped, view_, &TextView::scroll_to_primary,
            Qt::QueuedConnection);
    connect(controller_.get(), &EditController::indentChanged, view_,
            [this] { view_->set_tab_width(controller_->indent_width()); });
    connect(&EditorSettings::instance(), &EditorSettings::changed, this, [this] { apply_editor_settings(false); });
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
    if (with_tab_width && controller_) view_->set_tab_width(controller_->indent_width());
}

void EditorWidget::wire_view_and_find() {
    connect(view_, &TextView::fileDropped, this, &EditorWidget::fileDropped);
    syntax_.wire();
    connect(view_, &TextView::viewportScrolled, &scheduler_, &BackgroundScheduler::request_tick);
    connect(view_, &TextView::caretMoved, this, [this] { occurrences_.schedule(); });
    connect(view_, &TextView::viewportScrolled, this, [this] { occurrences_.schedule(); });
    connect(view_, &TextView::caretMoved, this, &EditorWidget::emit_cursor_position);
    connect(view_, &TextView::gutterDiffHovered, this, &EditorWidget::on_gutter_diff_hovered);
    connect(view_, &TextView::gutterDiffHoverLeft, this, &EditorWidget::on_gutter_diff_hover_left);
    connect(view_, &TextView::gutterDiffClicked, this, &EditorWidget::on_gutter_diff_clicked);
    connect(view_, &TextView::viewportScrolled, this, &EditorWidget::close_peek);
    connect(view_, &TextView::index_finalized, this, &EditorWidget::on_index_finalized);
    connect(view_, &TextView::index_finalized, this, &EditorWidget::indexFinalized);
    connect(view_->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] { emit scrolledByUser(); });
    connect(view_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { emit scrolledByUser(); });
    connect(this, &EditorWidget::pathChanged, this, &EditorWidget::recompute_vcs);
    connect(view_, &TextView::breakpointToggleRequested, this, &EditorWidget::on_breakpoint_toggle);
    connect(view_, &TextView::viewportScrolled, this, [this] {
        const FindBar* bar = find_.bar();
        if (bar && !bar->isHidden() && document_->mode != editor::DocumentMode::Normal) find_.schedule_refresh();
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this,
            &EditorWidget::refresh_preview_for_appearance);
    connect(&FontManager::instance(), &FontManager::fontsChanged, this,
            &EditorWidget::refresh_preview_for_appearance);
}

EditorWidget::~EditorWidget() {
    // The worker reads the document's buffers until it ends.
    saver_.finish_blocking();
    preview_.drop_pages();
    scheduler_.drain_all();
    syntax_.drain();
    lsp_.on_tab_closed();
    // The view outlives the members below (it goes with the child widgets):
    // it must reach neither the document, the controller nor the scheduler.
    view_->setDocument(nullptr);
    view_->set_controller(nullptr);
    view_->set_scheduler(nullptr);
    syntax_.detach();
}

// A page out of sight keeps the updates of its insides off: switching tabs
// turns the updates of every page off and on again, and Qt then walks into
// each page's widgets unless they are off on their own, which made every
// switch cost as much as all tabs together.
void EditorWidget::showEvent(QShowEvent* event) {
    stack_->setUpdatesEnabled(true);
    DocumentTab::showEvent(event);
    occurrences_.shown();
}

void EditorWidget::hideEvent(QHideEvent* event) {
    stack_->setUpdatesEnabled(false);
    vcs_.close_peek();
    DocumentTab::hideEvent(event);
}

// Installing a document ------------------------------------------------------------

void EditorWidget::install_document(std::unique_ptr<editor::Document> document, bool engine_load,
                                    const QString& previous_path, bool reshow_preview) {
    editor::Document* next = document.get();
    find_.rebind(next);
    syntax_.rebind(next);
    rebind_breakpoint_listener(next);
    rebind_vcs(next);
    set_diagnostics({});
    reset_preview_to_source();
    view_->set_word_wrap(!fragment_look_ && EditorSettings::instance().wordWrapEnabled() && next->limits.soft_wrap);
    view_->setDocument(next);
    document_ = std::move(document);
    base_.capture(document_.get());
    controller_->set_document(document_.get());

    if (engine_load) {
        document_->table.release_mmap_to_owned(kReleaseMappingBelow);
        unwritable_.note_decoded(*document_);
    }

    if (syntax_.has_highlighter()) syntax_.recompute(1);
    recompute_vcs();
    const FindBar* bar = find_.bar();
    if (bar && bar->isVisible()) find_.perform_search(false);

    disk_.arm_after_load();
    emit pathChanged();
    emit dirtyChanged(false);

    if (external_banner_ != nullptr) external_banner_->hideBanner();
    refresh_big_file_banner();

    lsp_.on_document_installed(previous_path);
    if (reshow_preview) toggle_preview();
}

bool EditorWidget::load_file(const std::filesystem::path& path) { return load_file(path, std::nullopt) == kLoaded; }

void EditorWidget::start_new_document(editor::encoding::TextEncoding encoding) {
    document_->replace_all(std::string(), encoding);
}

// Accessors --------------------------------------------------------------------------

bool EditorWidget::is_dirty() const {
    if (recovery_decision_pending()) return true;
    return document_ && document_->dirty();
}

bool EditorWidget::is_read_only() const { return saver_.in_flight() || (controller_ && controller_->read_only()); }

void EditorWidget::set_read_only(bool read_only) {
    user_read_only_ = read_only;
    if (controller_) controller_->set_read_only(read_only || disk_.frozen() || saver_.in_flight());
    if (view_ && view_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool EditorWidget::path_empty() const { return !document_ || document_->path.empty(); }

std::filesystem::path EditorWidget::current_path() const {
    return document_ ? document_->path : std::filesystem::path();
}

editor::encoding::TextEncoding EditorWidget::current_encoding() const {
    return document_ ? document_->encoding : editor::encoding::TextEncoding::Utf8;
}

editor::EolKind EditorWidget::current_eol() const { return document_ ? document_->eol : editor::EolKind::Lf; }

QString EditorWidget::banner_name() const {
    const std::filesystem::path path = current_path();
    if (path.empty()) return tr("File");
    return QString::fromStdString(editor::path_to_utf8(path.filename()));
}

bool EditorWidget::external_change_pending() const { return external_banner_ && external_banner_->change_pending(); }

void EditorWidget::on_file_changed(const QString& path) {
    Q_UNUSED(path);
    // The save in flight replaces the file itself; it looks again once done.
    if (saver_.in_flight()) {
        saver_.note_file_event();
        return;
    }
    disk_.on_file_changed();
}

// Encodings, line endings and saving ---------------------------------------------------

void EditorWidget::set_eol(editor::EolKind kind) {
    if (!document_ || disk_.frozen()) return;
    if (loader_.line_breaks_kept()) {
        // The text holds the file's own breaks and is saved as it stands:
        // the conversion rewrites them in the text, as one undoable step.
        editor::PieceTable& table = document_->table;
        std::optional<std::string> text = table.try_substr(0, table.size());
        if (!text) return;
        editor::normalize_to_lf(*text);
        std::string converted = editor::apply_eol(*text, kind);
        if (converted == table.substr(0, table.size())) return;
        const uint64_t key = kConvertEolGroup + (++eol_conversions_);
        document_->erase(0, table.size(), key);
        document_->insert(0, converted, key);
        emit dirtyChanged(is_dirty());
        return;
    }
    document_->set_eol(kind);
}

void EditorWidget::set_encoding(editor::encoding::TextEncoding encoding) {
    if (!document_ || disk_.frozen()) return;
    document_->set_encoding(encoding);
    emit dirtyChanged(is_dirty());
}

bool EditorWidget::can_convert_encoding() const {
    return document_ && !disk_.frozen() && document_->limits.encoding_change && !document_->keep_bytes;
}

std::optional<editor::encoding::Unmappable> EditorWidget::first_unwritable() {
    if (!document_) return std::nullopt;
    return unwritable_.first_unmappable(*document_);
}

bool EditorWidget::save() {
    if (!document_ || document_->path.empty()) return false;
    return save_as(document_->path);
}

// Edit commands -----------------------------------------------------------------------

void EditorWidget::undo() {
    if (controller_) {
        controller_->undo();
    } else if (document_ && !disk_.frozen()) {
        document_->undo();
    }
}

void EditorWidget::redo() {
    if (controller_) {
        controller_->redo();
    } else if (document_ && !disk_.frozen()) {
        document_->redo();
    }
}

void EditorWidget::cut() {
    if (controller_) controller_->cut();
}

void EditorWidget::copy() {
    if (controller_) controller_->copy();
}

void EditorWidget::paste() {
    if (controller_) controller_->paste();
}

void EditorWidget::select_all() {
    if (controller_) controller_->select_all();
}

void EditorWidget::show_find() { find_.show_bar(); }

void EditorWidget::show_replace() { find_.show_replace_bar(); }

// The look of the search panel's fragment and forwarded view commands -----------------------

void EditorWidget::set_fragment_look(const QFont& font) {
    fragment_look_ = true;
    if (!view_) return;
    view_->set_font_override(font);
    view_->set_word_wrap(false);
    view_->set_theme_match_fills(true);
}

void EditorWidget::set_highlighted_matches(std::vector<editor::Range> matches, std::optional<size_t> current) {
    if (view_) view_->set_search_matches(std::move(matches), current);
}

void EditorWidget::set_marked_line(int line) {
    if (view_) view_->set_marked_line(line);
}

int EditorWidget::marked_line() const { return view_ ? view_->marked_line() : -1; }

bool EditorWidget::has_selection() const {
    if (!view_) return false;
    const Caret& primary = view_->carets().primary();
    return primary.anchor != primary.head;
}

uint32_t EditorWidget::line_count() const { return document_ ? document_->table.line_count() : 0; }

void EditorWidget::prompt_goto_line() {
    if (view_) view_->prompt_jump_to_line();
}

void EditorWidget::toggle_fold_at_caret() {
    if (view_) view_->toggle_fold_at_caret();
}

void EditorWidget::goto_matching_bracket() {
    if (view_) view_->goto_matching_bracket();
}

void EditorWidget::expand_selection_semantic() {
    if (view_) view_->expand_selection_semantic();
}

void EditorWidget::shrink_selection_semantic() {
    if (view_) view_->shrink_selection_semantic();
}

void EditorWidget::select_line() {
    if (view_) view_->select_line();
}

// View reactions -------------------------------------------------------------------------

void EditorWidget::on_index_finalized() { syntax_.on_index_finalized(); }

void EditorWidget::emit_cursor_position() {
    if (!view_ || !document_) {
        emit cursorPositionChanged(1, 1);
        return;
    }
    const auto [line, col] = line_col_for_offset(*document_, view_->carets().primary().head);
    emit cursorPositionChanged(line, col);
}

void EditorWidget::refresh_preview_for_appearance() { preview_.refresh_for_appearance(); }

// Big-file banner -------------------------------------------------------------------------

void EditorWidget::refresh_big_file_banner() {
    if (!big_file_banner_) return;
    if (!document_ || document_->mode == editor::DocumentMode::Normal) {
        big_file_banner_->clear();
        help::set_context(this, help::HelpTarget{});
        return;
    }
    help::set_context(this, help::kLargeFilesLink);

    const QString name = document_->path.empty() ? tr("This file") : banner_name();
    const double bytes = static_cast<double>(document_->table.size());
    const QString size = document_->table.size() < editor::kHugeSliceThreshold
                             ? tr("%1 MB").arg(bytes / 1048576.0, 0, 'f', 1)
                             : tr("%1 GB").arg(bytes / 1073741824.0, 0, 'f', 2);
    const bool huge = document_->mode == editor::DocumentMode::HugeSlice;
    const QString mode = huge ? QStringLiteral("HugeSlice") : QStringLiteral("LargeText");
    QStringList paused;
    const editor::DocumentLimits& limits = document_->limits;
    if (!limits.minimap) paused << tr("minimap");
    if (!limits.multiline_regex) paused << tr("multi-line regex");
    if (!limits.symbol_index) paused << tr("symbol indexing");
    // Unsaved changes of such documents are never captured for recovery.
    if (huge) paused << tr("crash recovery");
    big_file_banner_->setInfo(name, size, mode, paused);
}

}  // namespace zun_app
