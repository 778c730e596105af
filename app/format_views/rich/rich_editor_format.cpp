// The rich-document tab's formatting: character toggles, lists, alignment
// and paragraph styles on the paper's document, and the toolbar and style
// box following the caret.
#include <QComboBox>
#include <QFontDatabase>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>

#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "richtext/paragraph_style.h"

namespace zun_app {
namespace {

constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;
constexpr double kQuoteMargin = 32.0;

// The heading sizes over the document's default size, for levels 1 to 3.
int size_adjustment(int level) { return 4 - level; }

bool is_heading_style(int style) { return style >= RichEditorWidget::Heading1 && style <= RichEditorWidget::Heading3; }

QString serif_family() {
    QFont probe;
    probe.setStyleHint(QFont::Serif);
    return probe.defaultFamily();
}

// Sets `button`'s checked state without running its action; true when it
// changed.
bool set_checked(QToolButton* button, bool checked) {
    if (button == nullptr || button->isChecked() == checked) return false;
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
    return true;
}

}  // namespace

void RichEditorWidget::merge_caret_format(const QTextCharFormat& format) {
    paper_->mergeCurrentCharFormat(format);
    sync_format_state();
}

void RichEditorWidget::toggle_bold() {
    const QTextCharFormat current = paper_->currentCharFormat();
    QTextCharFormat format;
    // Medium and semibold text becomes normal, like bold text.
    const bool weighted = current.hasProperty(QTextFormat::FontWeight);
    format.setFontWeight(weighted && current.fontWeight() > kNormalWeight ? kNormalWeight : kBoldWeight);
    merge_caret_format(format);
}

void RichEditorWidget::toggle_italic() {
    QTextCharFormat format;
    format.setFontItalic(!paper_->currentCharFormat().fontItalic());
    merge_caret_format(format);
}

void RichEditorWidget::toggle_underline() {
    QTextCharFormat format;
    format.setUnderlineStyle(paper_->currentCharFormat().fontUnderline() ? QTextCharFormat::NoUnderline
                                                                          : QTextCharFormat::SingleUnderline);
    merge_caret_format(format);
}

void RichEditorWidget::toggle_strikethrough() {
    QTextCharFormat format;
    format.setFontStrikeOut(!paper_->currentCharFormat().fontStrikeOut());
    merge_caret_format(format);
}

void RichEditorWidget::sync_format_state() {
    const QTextCharFormat format = paper_->currentCharFormat();
    const QTextList* list = paper_->textCursor().currentList();
    const QTextListFormat::Style list_style = list != nullptr ? list->format().style() : QTextListFormat::ListStyleUndefined;
    const Qt::Alignment alignment = paper_->alignment();
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : kNormalWeight;
    const bool centre = alignment & Qt::AlignHCenter;
    const bool right = alignment & Qt::AlignRight;
    const bool justify = alignment & Qt::AlignJustify;

    bool changed = false;
    changed |= set_checked(bold_, weight > kNormalWeight);
    changed |= set_checked(italic_, format.fontItalic());
    changed |= set_checked(underline_, format.fontUnderline());
    changed |= set_checked(strikethrough_, format.fontStrikeOut());
    changed |= set_checked(link_, format.isAnchor());
    changed |= set_checked(bullet_list_, list_style == QTextListFormat::ListDisc);
    changed |= set_checked(numbered_list_, list_style == QTextListFormat::ListDecimal);
    changed |= set_checked(align_center_, centre);
    changed |= set_checked(align_right_, right);
    changed |= set_checked(justify_, justify);
    changed |= set_checked(align_left_, !centre && !right && !justify);
    // The icons' colour follows the checked state.
    if (changed) apply_icon_theme();
}

void RichEditorWidget::toggle_list(bool numbered) {
    const QTextListFormat::Style style = numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    QTextCursor cursor = paper_->textCursor();
    cursor.beginEditBlock();
    QTextList* list = cursor.currentList();
    if (list != nullptr && list->format().style() == style) {
        list->remove(cursor.block());
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    } else {
        // A block of a list of the other style moves into the new list.
        cursor.createList(style);
    }
    cursor.endEditBlock();
    paper_->setTextCursor(cursor);
    paper_->setFocus();
    sync_format_state();
}

void RichEditorWidget::align(Qt::Alignment alignment) {
    paper_->setAlignment(alignment);
    sync_format_state();
}

void RichEditorWidget::apply_paragraph_style(ParaStyle style) {
    const QTextCursor caret = paper_->textCursor();
    const QTextBlock block = caret.block();
    const richtext::BlockStyle was = richtext::paragraph_style_of(block);
    const bool was_code = was == richtext::BlockStyle::Code;
    const int level = block.blockFormat().headingLevel();
    const bool was_heading = was == richtext::BlockStyle::Heading && level >= 1 && level <= 3;

    // Only the block that holds the caret, whatever the selection spans.
    QTextCursor cursor(paper_->document());
    cursor.beginEditBlock();
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);

    QTextBlockFormat block_format;
    block_format.setHeadingLevel(is_heading_style(style) ? style : 0);
    block_format.setLeftMargin(style == Quote ? kQuoteMargin : 0.0);
    block_format.setNonBreakableLines(style == Code);
    cursor.mergeBlockFormat(block_format);

    QTextCharFormat char_format;
    if (is_heading_style(style)) {
        char_format.setProperty(QTextFormat::FontSizeAdjustment, size_adjustment(style));
        char_format.setFontWeight(kBoldWeight);
    } else if (was_heading) {
        char_format.setProperty(QTextFormat::FontSizeAdjustment, 0);
        char_format.setFontWeight(kNormalWeight);
    }
    if (style == Code) {
        char_format.setFontFamilies(QStringList{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        char_format.setFontFixedPitch(true);
    } else if (was_code) {
        char_format.setFontFamilies(QStringList{paper_->document()->defaultFont().family()});
        char_format.setFontFixedPitch(false);
    }
    if (!char_format.properties().isEmpty()) {
        cursor.mergeCharFormat(char_format);
        cursor.mergeBlockCharFormat(char_format);
    }
    cursor.endEditBlock();
    paper_->setFocus();
    sync_paragraph_combo();
    sync_format_state();
}

RichEditorWidget::ParaStyle RichEditorWidget::style_of_block(const QTextBlock& block) {
    switch (richtext::paragraph_style_of(block)) {
    case richtext::BlockStyle::Code:
        return Code;
    case richtext::BlockStyle::Quote:
        return Quote;
    case richtext::BlockStyle::Heading: {
        const int level = block.blockFormat().headingLevel();
        return level >= 1 && level <= 3 ? static_cast<ParaStyle>(level) : Body;
    }
    case richtext::BlockStyle::Body:
        break;
    }
    return Body;
}

QFont RichEditorWidget::style_font(ParaStyle style) const {
    QFont font = style_box_font_;
    switch (style) {
    case Heading1:
    case Heading2:
    case Heading3:
        font.setFamilies(QStringList{serif_family()});
        font.setWeight(QFont::DemiBold);
        break;
    case Quote:
        font.setFamilies(QStringList{serif_family()});
        font.setItalic(true);
        break;
    case Code: {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (style_box_font_.pointSize() > 0) fixed.setPointSize(style_box_font_.pointSize());
        return fixed;
    }
    case Body:
        break;
    }
    return font;
}

void RichEditorWidget::sync_paragraph_combo() {
    if (style_box_ == nullptr) return;
    const ParaStyle style = style_of_block(paper_->textCursor().block());
    int index = style_box_->findData(static_cast<int>(style));
    if (index < 0) index = 0;
    const QSignalBlocker quiet(style_box_);
    style_box_->setCurrentIndex(index);
    style_box_->setFont(style_font(static_cast<ParaStyle>(style_box_->itemData(index).toInt())));
}

void RichEditorWidget::on_caret_moved() {
    sync_paragraph_combo();
    sync_format_state();
}

}  // namespace zun_app
