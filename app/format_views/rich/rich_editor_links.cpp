// Links in the rich-document tab: following them, finding the link under the
// caret, the popover for an existing link, the dialog that inserts or edits
// one, and removing link formatting.
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "app/format_views/rich/dialogs/link_dialog.h"
#include "app/format_views/rich/link/link_popover.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

// The schemes handed to the desktop (QUrl keeps schemes in lower case).
bool opens_outside(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp") ||
            scheme == QLatin1String("mailto"));
}

QString href_of(const QTextCharFormat& format) { return format.isAnchor() ? format.anchorHref() : QString(); }

QTextCharFormat link_format(const QString& href) {
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setForeground(QBrush(ThemeManager::instance().tokens().accent));
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    return format;
}

QTextCharFormat without_link(QTextCharFormat format) {
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    format.setUnderlineStyle(QTextCharFormat::NoUnderline);
    format.clearForeground();
    return format;
}

// The fragments of `block` in order, with the index of the one holding
// `position` (-1 when none does: the block's end).
struct BlockFragments {
    std::vector<QTextFragment> fragments;
    int at = -1;
};

BlockFragments fragments_around(const QTextBlock& block, int position) {
    BlockFragments out;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        if (fragment.contains(position)) out.at = static_cast<int>(out.fragments.size());
        out.fragments.push_back(fragment);
    }
    return out;
}

// The href of the character at `position`; empty outside the document, on a
// block's end and for characters that are not anchors.
QString href_at(const QTextDocument& document, int position) {
    if (position < 0 || position >= document.characterCount()) return {};
    const BlockFragments around = fragments_around(document.findBlock(position), position);
    return around.at >= 0 ? href_of(around.fragments[static_cast<size_t>(around.at)].charFormat()) : QString();
}

}  // namespace

void RichEditorWidget::open_link(const QString& href) {
    if (href.isEmpty()) return;
    if (href.startsWith(QLatin1Char('#'))) {
        paper_->scrollToAnchor(href.mid(1));
        return;
    }
    const QUrl url(href, QUrl::TolerantMode);
    if (opens_outside(url)) QDesktopServices::openUrl(url);
}

QTextCursor RichEditorWidget::find_anchor_run(const QTextCursor& caret) const {
    const QTextDocument& document = *paper_->document();
    int position = caret.position();
    QString href = href_at(document, position);
    if (href.isEmpty() && position > 0) href = href_at(document, --position);
    QTextCursor run(paper_->document());
    if (href.isEmpty()) {
        run.setPosition(caret.position());
        return run;
    }
    // Formats are uniform within a fragment, and a link never crosses a
    // block's end (the separator is no anchor): walk the block's fragments.
    const BlockFragments around = fragments_around(document.findBlock(position), position);
    const std::vector<QTextFragment>& fragments = around.fragments;
    size_t first = static_cast<size_t>(around.at);
    size_t last = first;
    while (first > 0 && href_of(fragments[first - 1].charFormat()) == href) --first;
    while (last + 1 < fragments.size() && href_of(fragments[last + 1].charFormat()) == href) ++last;
    const QTextFragment& end = fragments[last];
    run.setPosition(fragments[first].position());
    run.setPosition(end.position() + end.length(), QTextCursor::KeepAnchor);
    return run;
}

void RichEditorWidget::link_action() {
    if (!description_shown_) {
        const QTextCursor run = find_anchor_run(paper_->textCursor());
        if (run.hasSelection()) {
            if (link_popover_ != nullptr && link_popover_->isVisible()) {
                link_popover_->close();
            } else if (popover_closed_.isValid() && popover_closed_.elapsed() < kPopoverReopenGuardMs) {
                // The press that dismissed the popover was the press on the
                // Link button.
            } else {
                open_link_popover();
            }
        } else {
            edit_link();
        }
    }
    sync_format_state();
}

void RichEditorWidget::open_link_popover() {
    const QTextCursor run = find_anchor_run(paper_->textCursor());
    if (!run.hasSelection()) return;
    const QString href = href_at(*paper_->document(), run.selectionStart());
    if (link_popover_ == nullptr) {
        link_popover_ = new LinkPopover(this);
        connect(link_popover_, &LinkPopover::urlEntered, this, &RichEditorWidget::retarget_link);
        connect(link_popover_, &LinkPopover::openRequested, this, &RichEditorWidget::open_link);
        connect(link_popover_, &LinkPopover::copyRequested, this, [](const QString& address) {
            if (!address.isEmpty()) QGuiApplication::clipboard()->setText(address);
        });
        connect(link_popover_, &LinkPopover::breakRequested, this, &RichEditorWidget::remove_link);
        connect(link_popover_, &LinkPopover::dismissed, this, [this] { popover_closed_.start(); });
        link_popover_->addActions(link_keys_);
    }
    link_popover_->set_url(href);
    QWidget* anchor = link_ != nullptr ? static_cast<QWidget*>(link_) : paper_;
    link_popover_->move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    link_popover_->show();
}

void RichEditorWidget::edit_link() {
    if (description_shown_) return;
    const QTextCursor caret = paper_->textCursor();
    const QTextCursor run = find_anchor_run(caret);
    const bool editing = run.hasSelection();
    QTextCursor target = editing ? run : caret;
    const QString old_text = target.selectedText();
    const QString old_href = editing ? href_at(*paper_->document(), run.selectionStart()) : QString();

    LinkDialog dialog(old_text, old_href, editing, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString href = dialog.href();
    if (href.isEmpty()) return;
    const QString text = dialog.text().isEmpty() ? href : dialog.text();

    const QTextCharFormat link = link_format(href);
    const bool keep_characters = editing && text == old_text;
    target.beginEditBlock();
    if (keep_characters) {
        target.mergeCharFormat(link);
    } else {
        target.insertText(text, link);
    }
    target.endEditBlock();
    paper_->setTextCursor(target);
    // What is typed right after a new link is not part of it.
    if (!keep_characters) paper_->setCurrentCharFormat(without_link(target.charFormat()));
    sync_format_state();
}

void RichEditorWidget::retarget_link(const QString& href) {
    if (description_shown_ || href.isEmpty()) return;
    QTextCursor run = find_anchor_run(paper_->textCursor());
    if (!run.hasSelection()) return;
    QTextCharFormat address;
    address.setAnchorHref(href);
    run.mergeCharFormat(address);
    sync_format_state();
}

void RichEditorWidget::remove_link() {
    if (description_shown_) return;
    const QTextCursor caret = paper_->textCursor();
    const QTextCursor range = caret.hasSelection() ? caret : find_anchor_run(caret);
    if (!range.hasSelection()) return;
    const int start = range.selectionStart();
    const int end = range.selectionEnd();

    struct Span {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<Span> spans;
    QTextDocument* document = paper_->document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position();
            const int to = from + fragment.length();
            if (to <= start || from >= end) continue;
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor()) continue;
            spans.push_back({std::max(from, start), std::min(to, end), without_link(format)});
        }
    }
    if (spans.empty()) return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Span& span : spans) {
        cursor.setPosition(span.from);
        cursor.setPosition(span.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
    cursor.endEditBlock();
    sync_format_state();
}

}  // namespace zun_app
