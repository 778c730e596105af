// The rich-document tab's construction and the common tab operations.
#include "app/format_views/rich/rich_editor_widget.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/codec/rich_document_builder.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/word_count.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"

namespace zun_app {

RichEditorWidget::RichEditorWidget(const richtext::IRichFormatCodec* codec, editor::PluginManager& plugins,
                                   QWidget* parent)
    : DocumentTab(parent), codec_(codec), plugins_(plugins) {
    help::set_context(this, help::kBooksLink);
    pick_recovery_codec();

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    stack_ = new QStackedWidget(this);
    paper_ = new PaperTextEdit(stack_);
    description_ = new QPlainTextEdit(stack_);
    progress_ = new QProgressBar(this);
    build_toolbar();
    column_->addWidget(stack_, 1);
    column_->addWidget(progress_);
    wire_recovery_banner();
    build_find_bar();

    setFocusProxy(paper_);
    connect(paper_, &PaperTextEdit::linkActivated, this, &RichEditorWidget::open_link);
    connect(paper_, &PaperTextEdit::imageInsertRequested, this,
            [this](const QByteArray& bytes, const QString& mime) { insert_image(bytes, mime, QString()); });
    connect(paper_, &PaperTextEdit::statusMessage, this, &RichEditorWidget::statusMessage);

    description_->setFrameShape(QFrame::NoFrame);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    description_->setFont(mono);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        if (description_shown_) paper_->document()->setModified(true);
    });

    stack_->addWidget(paper_);
    stack_->addWidget(description_);
    progress_->setTextVisible(true);
    progress_->hide();

    word_count_timer_ = new QTimer(this);
    word_count_timer_->setSingleShot(true);
    word_count_timer_->setInterval(kWordCountIntervalMs);
    connect(word_count_timer_, &QTimer::timeout, this, &RichEditorWidget::send_word_count);

    QTextDocument* document = paper_->document();
    connect(document, &QTextDocument::contentsChanged, this, &RichEditorWidget::on_contents_changed);
    connect(document, &QTextDocument::modificationChanged, this, [this] {
        if (!loading_ && !signals_held_) emit dirtyChanged(is_dirty());
    });
    connect(paper_, &QTextEdit::cursorPositionChanged, this, &RichEditorWidget::on_caret_moved);

    setup_zoom();
    setup_keys();
}

RichEditorWidget::~RichEditorWidget() = default;

QTextDocument* RichEditorWidget::document() const { return paper_->document(); }

int RichEditorWidget::word_count() const { return count_words(paper_->document()->toPlainText()); }

void RichEditorWidget::on_contents_changed() {
    if (loading_ || signals_held_) return;
    emit contentChanged();
    // Counting walks the whole document: while the user types it runs at
    // most once per interval, and the last count follows the last change.
    if (!word_count_timer_->isActive()) word_count_timer_->start();
}

void RichEditorWidget::send_word_count() { emit wordCountChanged(word_count()); }

void RichEditorWidget::pick_recovery_codec() {
    const auto* plugin_codec = dynamic_cast<const PluginRichCodec*>(codec_);
    recovery_codec_ = plugin_codec != nullptr && plugin_codec->has_recovery() ? plugin_codec : nullptr;
}

void RichEditorWidget::set_path(const std::filesystem::path& path) { path_ = path; }

bool RichEditorWidget::is_dirty() const {
    // A book that is still arriving holds no edit of the user's; edits that
    // wait on the recovery banner are unsaved edits.
    return recovery_decision_pending() || (!loading_ && paper_->document()->isModified());
}

bool RichEditorWidget::path_empty() const { return path_.empty(); }

std::filesystem::path RichEditorWidget::current_path() const { return path_; }

QTextDocument* RichEditorWidget::active_doc() const {
    return description_shown_ ? description_->document() : paper_->document();
}

QTextCursor RichEditorWidget::active_cursor() const {
    return description_shown_ ? description_->textCursor() : paper_->textCursor();
}

void RichEditorWidget::set_active_cursor(const QTextCursor& cursor) {
    if (description_shown_) {
        description_->setTextCursor(cursor);
    } else {
        paper_->setTextCursor(cursor);
    }
}

void RichEditorWidget::undo() {
    if (description_shown_) description_->undo();
    else paper_->undo();
}

void RichEditorWidget::redo() {
    if (description_shown_) description_->redo();
    else paper_->redo();
}

void RichEditorWidget::cut() {
    if (description_shown_) description_->cut();
    else paper_->cut();
}

void RichEditorWidget::copy() {
    if (description_shown_) description_->copy();
    else paper_->copy();
}

void RichEditorWidget::paste() {
    if (description_shown_) description_->paste();
    else paper_->paste();
}

void RichEditorWidget::select_all() {
    if (description_shown_) description_->selectAll();
    else paper_->selectAll();
}

}  // namespace zun_app
