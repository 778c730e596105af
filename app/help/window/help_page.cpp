// The article page of the help window: the Markdown read into the page's
// document and restyled, the header of breadcrumb, chips and date, the
// query and heading marks, and the text column.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QTimer>

#include <array>

#include "app/help/articles/article.h"
#include "app/help/contents/toc.h"
#include "app/help/search/fold.h"
#include "app/help/window/chip_object.h"
#include "app/help/window/help_window.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app::help {

namespace {

struct HeadingStyle {
    int size_adjustment;
    int top_margin;
    int bottom_margin;
};

// One row per heading level from 1; deeper levels take the last row.
constexpr std::array<HeadingStyle, 6> kHeadings{{
    {3, 8, 12},
    {1, 26, 6},
    {0, 18, 4},
    {0, 14, 4},
    {0, 14, 4},
    {0, 14, 4},
}};

constexpr int kBodyLineHeight = 162;
constexpr int kTableLineHeight = 150;
constexpr int kColumnWidth = 740;
constexpr int kColumnLeft = 48;

const HeadingStyle& heading_style(int level) {
    return kHeadings[static_cast<std::size_t>(std::clamp(level, 1, static_cast<int>(kHeadings.size())) - 1)];
}

bool is_code_block(const QTextBlockFormat& format) {
    return format.hasProperty(QTextFormat::BlockCodeFence) || format.hasProperty(QTextFormat::BlockCodeLanguage);
}

bool in_table(const QTextBlock& block) { return QTextCursor(block).currentTable() != nullptr; }

QTextCursor select(QTextDocument* document, int from, int to) {
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor;
}

QStringList families_of(const QFont& font) {
    QStringList families = font.families();
    if (families.isEmpty()) families.append(font.family());
    return families;
}

void restyle_table(QTextTable* table, const ThemeTokens& tokens) {
    QTextTableFormat format = table->format();
    format.setBorderCollapse(true);
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setTopMargin(12);
    format.setBottomMargin(12);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table->setFormat(format);
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(row, column);
            if (!cell.isValid()) continue;
            QTextTableCellFormat cell_format = cell.format().toTableCellFormat();
            cell_format.setTopPadding(7);
            cell_format.setBottomPadding(7);
            cell_format.setLeftPadding(10);
            cell_format.setRightPadding(10);
            cell_format.setBottomBorder(1);
            cell_format.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cell_format.setBottomBorderBrush(row == 0 ? tokens.borderStrong : tokens.border);
            if (row == 0) cell_format.setBackground(tokens.chrome2);
            cell.setFormat(cell_format);
            if (row == 0) {
                QTextCharFormat head;
                head.setForeground(tokens.textDim);
                head.setFontWeight(QFont::DemiBold);
                select(table->document(), cell.firstPosition(), cell.lastPosition()).mergeCharFormat(head);
            }
        }
    }
}

}  // namespace

QTextCharFormat HelpWindow::chip(const QString& label, const QString& value) {
    QTextCharFormat format;
    format.setObjectType(kChipObjectType);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setProperty(kChipLabelProperty, label);
    format.setProperty(kChipValueProperty, value);
    return format;
}

void HelpWindow::render(const HelpTarget& target, int scroll_value) {
    has_page = true;
    update_history_buttons();

    std::optional<Article> article;
    QString markdown;
    if (!target.slug.isEmpty()) {
        article = load_article(lang, target.slug);
        if (!article) {
            current = target;
            show_not_found(target.anchor.isEmpty() ? target.slug : target.slug + QLatin1Char('#') + target.anchor);
            return;
        }
        markdown = article->markdown;
    } else {
        markdown = load_home(lang);
    }

    current = target;
    set_page(ArticlePage);
    browser->setExtraSelections({});
    query.clear();

    QTextDocument* document = browser->document();
    document->setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                    QTextDocument::MarkdownNoHTML));
    body_start = 0;

    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    QTextCursor edit(document);
    edit.beginEditBlock();
    const QStringList families = families_of(browser->font());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const bool heading = format.headingLevel() > 0;
        const bool code = !heading && is_code_block(format);
        if (heading) {
            const HeadingStyle& style = heading_style(format.headingLevel());
            QTextCharFormat text;
            text.setProperty(QTextFormat::FontSizeAdjustment, style.size_adjustment);
            text.setFontWeight(QFont::DemiBold);
            merge_text(block, text);
            format.setTopMargin(style.top_margin);
            format.setBottomMargin(style.bottom_margin);
        } else if (code) {
            format.setBackground(tokens.chrome2);
        } else if (in_table(block)) {
            format.setLineHeight(kTableLineHeight, QTextBlockFormat::ProportionalHeight);
        } else {
            format.setLineHeight(kBodyLineHeight, QTextBlockFormat::ProportionalHeight);
            const int margin = block.textList() != nullptr ? 4 : 10;
            format.setTopMargin(margin);
            format.setBottomMargin(margin);
        }
        QTextCursor(block).setBlockFormat(format);
        restyle_code(block, families, code ? QColor() : tokens.chrome2);
    }
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) restyle_table(table, tokens);
    }
    if (article) add_header(article->meta, section_of.value(target.slug));
    edit.endEditBlock();

    fit_column();
    browser->moveCursor(QTextCursor::Start);
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    select_in_tree(target.slug);

    if (article && !target.anchor.isEmpty() && article->anchors.contains(target.anchor)) {
        highlight_heading(article->anchors.value(target.anchor));
    } else {
        browser->verticalScrollBar()->setValue(scroll_value);
    }
}

void HelpWindow::restyle_code(QTextBlock block, const QStringList& families, const QColor& colour) {
    struct Span {
        int from;
        int to;
        QTextCharFormat format;
    };
    QList<Span> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || !fragment.charFormat().fontFixedPitch()) continue;
        spans.append({fragment.position(), fragment.position() + fragment.length(), fragment.charFormat()});
    }
    for (Span& span : spans) {
        span.format.clearProperty(QTextFormat::FontPointSize);
        span.format.setFontFamilies(families);
        if (colour.isValid()) span.format.setBackground(colour);
        select(browser->document(), span.from, span.to).setCharFormat(span.format);
    }
}

void HelpWindow::merge_text(QTextBlock block, const QTextCharFormat& format) {
    struct Span {
        int from;
        int to;
        bool link;
    };
    QList<Span> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        spans.append({fragment.position(), fragment.position() + fragment.length(), fragment.charFormat().isAnchor()});
    }
    for (const Span& span : spans) {
        QTextCharFormat copy = format;
        if (span.link) copy.clearForeground();
        select(browser->document(), span.from, span.to).mergeCharFormat(copy);
    }
    QTextCursor(block).mergeBlockCharFormat(format);
}

void HelpWindow::add_header(const ArticleMeta& meta, const QString& section) {
    QTextDocument* document = browser->document();
    const QTextBlock title = document->firstBlock();
    if (title.blockFormat().headingLevel() != 1) return;
    const ThemeTokens& tokens = ThemeManager::instance().tokens();

    QTextCharFormat small;
    small.setForeground(tokens.textFaint);
    small.setProperty(QTextFormat::FontSizeAdjustment, -1);

    // The breadcrumb goes before the title. Which of the two blocks keeps
    // the old format after the split is Qt's business, so both are set.
    const QTextBlockFormat title_format = title.blockFormat();
    const QTextCharFormat title_char_format = title.charFormat();
    QTextCursor cursor(document);
    cursor.setPosition(0);
    cursor.insertBlock();
    QTextBlock crumb = document->firstBlock();
    QTextBlock heading = crumb.next();
    QTextCursor(heading).setBlockFormat(title_format);
    QTextCursor(heading).setBlockCharFormat(title_char_format);
    QTextCursor crumb_cursor(crumb);
    crumb_cursor.setBlockFormat(QTextBlockFormat());
    crumb_cursor.setBlockCharFormat(small);
    crumb_cursor.insertText(tr("Help"), small);
    crumb_cursor.insertText(QStringLiteral(" / "), small);
    crumb_cursor.insertText(section, small);
    heading = document->firstBlock().next();
    body_start = heading.position();

    QString kind = meta.type;
    if (kind == QLatin1String("task")) {
        kind = tr("Task");
    } else if (kind == QLatin1String("reference")) {
        kind = tr("Reference");
    } else if (kind == QLatin1String("concept")) {
        kind = tr("Concept");
    }

    QTextBlockFormat chips_format;
    chips_format.setLineHeight(kBodyLineHeight, QTextBlockFormat::ProportionalHeight);
    chips_format.setBottomMargin(16);
    QTextCursor chips(heading);
    chips.movePosition(QTextCursor::EndOfBlock);
    chips.insertBlock(chips_format, QTextCharFormat());
    const QString object(QChar::ObjectReplacementCharacter);
    chips.insertText(object, chip(QString(), kind));
    chips.insertText(object, chip(tr("Applies to"), meta.applies_to.join(QStringLiteral(" · "))));
    chips.insertText(object, chip(tr("Modes"), meta.modes.join(QStringLiteral(" · "))));
    if (meta.updated.isValid()) {
        const QString date = meta.updated.toString(tr("yyyy-MM-dd", "the format of an article's update date"));
        chips.insertText(tr("updated %1").arg(date), small);
    }

    const QTextBlock lead = chips.block().next();
    if (lead.isValid() && lead.blockFormat().headingLevel() == 0 && lead.textList() == nullptr &&
        !is_code_block(lead.blockFormat()) && !in_table(lead)) {
        QTextCharFormat emphasis;
        emphasis.setForeground(tokens.textDim);
        emphasis.setProperty(QTextFormat::FontSizeAdjustment, 1);
        merge_text(lead, emphasis);
    }
}

void HelpWindow::highlight_query(bool scroll_to_first) {
    if (query.isEmpty()) return;
    QTextDocument* document = browser->document();
    const QString text = fold(document->toPlainText());
    const QString q = fold(query);
    if (q.isEmpty()) return;
    const QColor match = ThemeManager::instance().tokens().match;
    QList<QTextEdit::ExtraSelection> marks;
    for (qsizetype at = text.indexOf(q, body_start); at >= 0; at = text.indexOf(q, at + q.size())) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = select(document, static_cast<int>(at), static_cast<int>(at + q.size()));
        mark.format.setBackground(match);
        marks.append(mark);
    }
    browser->setExtraSelections(marks);
    if (scroll_to_first && !marks.isEmpty()) {
        browser->setTextCursor(marks.first().cursor);
        browser->ensureCursorVisible();
    }
}

void HelpWindow::highlight_heading(int index) {
    QTextDocument* document = browser->document();
    int count = 0;
    QTextBlock found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() <= 0) continue;
        if (count++ == index) {
            found = block;
            break;
        }
    }
    if (!found.isValid()) return;
    browser->verticalScrollBar()->setValue(static_cast<int>(document->documentLayout()->blockBoundingRect(found).top()));
    QTextEdit::ExtraSelection tint;
    tint.cursor = QTextCursor(found);
    tint.format.setBackground(ThemeManager::instance().tokens().accentDim);
    tint.format.setProperty(QTextFormat::FullWidthSelection, true);
    browser->setExtraSelections({tint});
    QTimer::singleShot(kHeadingTintMs, this, [this, slug = current.slug] {
        if (current.slug == slug && query.isEmpty()) browser->setExtraSelections({});
    });
}

void HelpWindow::fit_column() {
    QTextFrame* root = browser->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const int width = browser->viewport()->width();
    const qreal right = std::max(width, kColumnWidth + 2 * kColumnLeft) - (kColumnWidth + kColumnLeft);
    if (format.topMargin() == 30 && format.bottomMargin() == 40 && format.leftMargin() == kColumnLeft &&
        format.rightMargin() == right)
        return;
    format.setTopMargin(30);
    format.setBottomMargin(40);
    format.setLeftMargin(kColumnLeft);
    format.setRightMargin(right);
    root->setFrameFormat(format);
}

}  // namespace zun_app::help
