// The rich-document tab's find and replace: the shared find bar over the
// editor shown (the paper, or the metadata editor in description mode), all
// matches found at once with QTextDocument::find up to a cap, highlighted as
// extra selections, stepped through, and replaced one by one or all at once
// as one undo step. The replacement is literal text.
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/editor_tab/find/find_bar.h"
#include "app/editor_tab/helpers/apply_case_pattern.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
// What one search looks for, read from the bar.
struct RichEditorWidget::Needle {
    QString text;
    std::optional<QRegularExpression> pattern;
    QTextDocument::FindFlags flags;
};

namespace {

constexpr QChar kParagraphSeparator(0x2029);
using Needle = RichEditorWidget::Needle;

// What the bar asks for; nothing, with the reason in `error`, for an invalid
// expression.
std::optional<Needle> needle_of(const FindBar& bar, QString* error) {
    Needle needle;
    needle.text = bar.needle();
    if (bar.case_sensitive()) needle.flags |= QTextDocument::FindCaseSensitively;
    if (bar.whole_word()) needle.flags |= QTextDocument::FindWholeWords;
    if (bar.use_regex()) {
        QRegularExpression pattern(needle.text, bar.case_sensitive() ? QRegularExpression::NoPatternOption
                                                                     : QRegularExpression::CaseInsensitiveOption);
        if (!pattern.isValid()) {
            *error = pattern.errorString();
            return std::nullopt;
        }
        needle.pattern = pattern;
    }
    return needle;
}

// The matches of `needle` in [start, end) of `document`, at most `cap` of them
// (0: every one); `capped` tells whether more were left.
QList<QPair<int, int>> find_all(const QTextDocument& document, const Needle& needle, int start, int end, int cap,
                                bool* capped) {
    QList<QPair<int, int>> found;
    *capped = false;
    int position = start;
    while (position < end) {
        const QTextCursor hit = needle.pattern ? document.find(*needle.pattern, position, needle.flags)
                                               : document.find(needle.text, position, needle.flags);
        if (hit.isNull()) break;
        const int from = hit.selectionStart();
        const int to = hit.selectionEnd();
        if (from >= end || to > end) break;
        if (cap > 0 && found.size() == cap) {
            *capped = true;
            break;
        }
        found.append({from, to});
        // An empty match moves the search one character on.
        position = to > from ? to : to + 1;
    }
    return found;
}

}  // namespace

void RichEditorWidget::build_find_bar() {
    find_bar_ = new FindBar(this);
    find_bar_->hide();
    // Under the sheet, above the load indicator.
    column_->insertWidget(column_->indexOf(progress_), find_bar_);
    connect(find_bar_, &FindBar::needleChanged, this, &RichEditorWidget::rich_refresh_matches);
    connect(find_bar_, &FindBar::optionsChanged, this, [this] {
        rich_update_insel();
        rich_refresh_matches();
    });
    connect(find_bar_, &FindBar::findRequested, this, &RichEditorWidget::rich_navigate);
    connect(find_bar_, &FindBar::replaceRequested, this, &RichEditorWidget::rich_replace_one);
    connect(find_bar_, &FindBar::replaceAllRequested, this, &RichEditorWidget::rich_replace_all);
    connect(find_bar_, &FindBar::closeRequested, this, &RichEditorWidget::hide_find_bar);

    // Searching walks the whole document: after an edit it runs once typing
    // pauses, not on every key.
    match_refresh_timer_ = new QTimer(this);
    match_refresh_timer_->setSingleShot(true);
    match_refresh_timer_->setInterval(kMatchRefreshDelayMs);
    connect(match_refresh_timer_, &QTimer::timeout, this, &RichEditorWidget::rich_refresh_matches);
    const auto content_changed = [this] {
        if (find_bar_->isHidden() || refresh_suppressed_ || loading_ || signals_held_) return;
        match_refresh_timer_->start();
    };
    connect(paper_->document(), &QTextDocument::contentsChanged, this, content_changed);
    connect(description_->document(), &QTextDocument::contentsChanged, this, content_changed);
    const auto scrolled = [this] {
        if (!find_bar_->isHidden() && !matches_.isEmpty()) rich_paint_highlights();
    };
    connect(paper_->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(description_->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

void RichEditorWidget::open_find_bar(bool replace) {
    find_bar_->set_replace_visible(replace);
    const QString selected = active_cursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(kParagraphSeparator)) find_bar_->setNeedle(selected);
    find_bar_->show();
    rich_update_insel();
    rich_refresh_matches();
    find_bar_->focusNeedle();
}

void RichEditorWidget::hide_find_bar() {
    find_bar_->hide();
    match_refresh_timer_->stop();
    matches_.clear();
    current_match_ = -1;
    matches_capped_ = false;
    in_selection_ = false;
    clear_highlights();
    if (description_shown_) description_->setFocus();
    else paper_->setFocus();
}

void RichEditorWidget::rich_update_insel() {
    in_selection_ = false;
    const QTextCursor cursor = active_cursor();
    if (!find_bar_->find_in_selection() || !cursor.hasSelection()) return;
    in_selection_start_ = cursor.selectionStart();
    in_selection_end_ = cursor.selectionEnd();
    in_selection_ = in_selection_end_ > in_selection_start_;
}

void RichEditorWidget::clear_highlights() {
    paper_->setExtraSelections({});
    description_->setExtraSelections({});
}

QList<QPair<int, int>> RichEditorWidget::find_in_range(const Needle& needle, int cap, bool* capped) const {
    const QTextDocument& document = *active_doc();
    const int count = document.characterCount();
    const int start = in_selection_ ? in_selection_start_ : 0;
    const int end = std::min(in_selection_ ? in_selection_end_ : count, count);
    return find_all(document, needle, start, end, cap, capped);
}

void RichEditorWidget::rich_refresh_matches() {
    if (find_bar_->isHidden() || refresh_suppressed_) return;
    match_refresh_timer_->stop();
    matches_.clear();
    current_match_ = -1;
    matches_capped_ = false;
    const QString text = find_bar_->needle();
    if (text.isEmpty()) {
        clear_highlights();
        find_bar_->setStatus(QString());
        return;
    }
    QString error;
    const std::optional<Needle> needle = needle_of(*find_bar_, &error);
    if (!needle) {
        find_bar_->setErrorStatus(error);
        clear_highlights();
        return;
    }
    matches_ = find_in_range(*needle, kMatchCap, &matches_capped_);

    rich_paint_highlights();

    const int caret = active_cursor().selectionStart();
    for (int i = 0; i < matches_.size(); ++i) {
        if (matches_[i].first >= caret) {
            current_match_ = i;
            break;
        }
    }
    if (current_match_ < 0 && !matches_.isEmpty()) current_match_ = 0;
    rich_update_status();
}

void RichEditorWidget::rich_paint_highlights() {
    if (find_bar_->isHidden() || !find_bar_->highlight_matches() || matches_.isEmpty()) {
        clear_highlights();
        return;
    }
    // Only the matches on the screen, and a screen above and below it, are
    // highlighted: a highlight far down would have the sheet lay out the
    // document down to it, and every highlight moves with every key.
    QAbstractScrollArea* editor = description_shown_ ? static_cast<QAbstractScrollArea*>(description_) : paper_;
    const QRect view = editor->viewport()->rect();
    const auto position_at = [&](const QPoint& point) {
        return description_shown_ ? description_->cursorForPosition(point).position()
                                  : paper_->cursorForPosition(point).position();
    };
    const int top = position_at(view.topLeft());
    const int bottom = position_at(view.bottomRight());
    const int reach = std::max(bottom - top, 2000);
    const int from = top - reach;
    const int to = bottom + reach;
    auto first = std::lower_bound(matches_.cbegin(), matches_.cend(), from,
                                  [](const QPair<int, int>& match, int at) { return match.second < at; });
    QList<QTextEdit::ExtraSelection> highlights;
    const QColor colour = ThemeManager::instance().tokens().accentDim;
    for (auto it = first; it != matches_.cend() && it->first <= to; ++it) {
        QTextEdit::ExtraSelection highlight;
        highlight.cursor = QTextCursor(active_doc());
        highlight.cursor.setPosition(it->first);
        highlight.cursor.setPosition(it->second, QTextCursor::KeepAnchor);
        highlight.format.setBackground(colour);
        highlights.append(highlight);
    }
    if (description_shown_) description_->setExtraSelections(highlights);
    else paper_->setExtraSelections(highlights);
}

void RichEditorWidget::rich_update_status() {
    if (find_bar_->needle().isEmpty()) {
        find_bar_->setStatus(QString());
        return;
    }
    if (matches_.isEmpty()) {
        find_bar_->setStatus(tr("No results"));
        return;
    }
    // A list that stopped at the cap says so rather than a wrong count.
    QString total = QString::number(matches_.size());
    if (matches_capped_) {
        QLocale locale;
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        total = tr("%1+").arg(locale.toString(kMatchCap));
    }
    if (current_match_ < 0) {
        find_bar_->setStatus(tr("%1 matches").arg(total));
    } else {
        find_bar_->setStatus(tr("%1 of %2").arg(current_match_ + 1).arg(total));
    }
}

void RichEditorWidget::select_match(int index) {
    QTextCursor cursor(active_doc());
    cursor.setPosition(matches_[index].first);
    cursor.setPosition(matches_[index].second, QTextCursor::KeepAnchor);
    set_active_cursor(cursor);
}

void RichEditorWidget::rich_navigate(int direction) {
    if (matches_.isEmpty()) {
        rich_update_status();
        return;
    }
    int target;
    if (current_match_ < 0) {
        target = direction < 0 ? static_cast<int>(matches_.size()) - 1 : 0;
    } else {
        target = current_match_ + (direction < 0 ? -1 : 1);
        if (target < 0 || target >= matches_.size()) {
            if (!find_bar_->wrap_around()) {
                rich_update_status();
                return;
            }
            target = target < 0 ? static_cast<int>(matches_.size()) - 1 : 0;
        }
    }
    current_match_ = target;
    select_match(target);
    rich_update_status();
}

QString RichEditorWidget::replacement_for(const QString& matched) const {
    const QString replacement = find_bar_->replacement();
    if (!find_bar_->preserve_case()) return replacement;
    const QByteArray from = matched.toUtf8();
    const QByteArray to = replacement.toUtf8();
    return QString::fromStdString(apply_case_pattern(std::string_view(from.constData(), from.size()),
                                                     std::string_view(to.constData(), to.size())));
}

void RichEditorWidget::rich_replace_one() {
    // The paper is read-only while the recovery banner waits; so is a
    // stopped book's.
    const bool read_only = description_shown_ ? description_->isReadOnly() : paper_->isReadOnly();
    if (recovery_decision_pending() || read_only || find_bar_->isHidden()) return;
    if (current_match_ < 0 || current_match_ >= matches_.size()) return;
    const auto [from, to] = matches_[current_match_];
    QTextCursor cursor = active_cursor();
    if (cursor.selectionStart() != from || cursor.selectionEnd() != to) {
        // The first press shows what the second one replaces.
        select_match(current_match_);
        return;
    }
    {
        const QScopedValueRollback<bool> quiet(refresh_suppressed_, true);
        cursor.insertText(replacement_for(cursor.selectedText()));
        set_active_cursor(cursor);
    }
    rich_refresh_matches();
    if (current_match_ >= 0) select_match(current_match_);
}

void RichEditorWidget::rich_replace_all() {
    const bool read_only = description_shown_ ? description_->isReadOnly() : paper_->isReadOnly();
    if (recovery_decision_pending() || read_only || find_bar_->isHidden() || matches_.isEmpty()) return;
    // The list shown may stop at the cap; every match in the range is
    // replaced.
    QList<QPair<int, int>> targets = matches_;
    if (matches_capped_) {
        QString error;
        const std::optional<Needle> needle = needle_of(*find_bar_, &error);
        if (!needle) return;
        bool capped = false;
        targets = find_in_range(*needle, 0, &capped);
    }
    {
        const QScopedValueRollback<bool> quiet(refresh_suppressed_, true);
        // Each highlight would follow each of the edits.
        clear_highlights();
        QTextCursor cursor(active_doc());
        cursor.beginEditBlock();
        // Back to front, so that the positions before each match hold.
        for (qsizetype i = targets.size(); i-- > 0;) {
            cursor.setPosition(targets[i].first);
            cursor.setPosition(targets[i].second, QTextCursor::KeepAnchor);
            cursor.insertText(replacement_for(cursor.selectedText()));
        }
        cursor.endEditBlock();
    }
    rich_refresh_matches();
}

}  // namespace zun_app
