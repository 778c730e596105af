// The article page of the help window: the restyled document, the header of
// breadcrumb, chips and date, anchors, query marks and the text column.
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QListWidget>

#include <gtest/gtest.h>

#include "app/help/help_test_printers.h"
#include "app/help/window/chip_object.h"
#include "app/help/window/help_window.h"
#include "app/help/window/help_window_probe.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace {

using zun_app::help::HelpTarget;
using zun_app::help::HelpWindow;
using zun_app::help::HelpWindowProbe;

constexpr int kWaitMs = 10000;
const HelpTarget kPage{QStringLiteral("50-window/page"), QString()};
const HelpTarget kFindReplace{QStringLiteral("20-search/find-replace"), QString()};

const zun_app::ThemeTokens& tokens() { return zun_app::ThemeManager::instance().tokens(); }

class HelpPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<HelpWindow>(QStringLiteral("en"));
        window_->resize(1000, 700);
        window_->show();
    }
    HelpWindowProbe probe() const { return {window_.get()}; }
    QTextDocument* document() const { return probe().browser()->document(); }

    // The first block whose text starts with `prefix`.
    QTextBlock block_starting(const QString& prefix) const {
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            if (block.text().startsWith(prefix)) return block;
        return {};
    }
    // The format of the character `word` starts at, in the first block holding it.
    QTextCharFormat format_at(const QString& word) const {
        const QTextCursor found = document()->find(word);
        EXPECT_FALSE(found.isNull()) << word.toStdString();
        QTextCursor cursor(document());
        cursor.setPosition(found.selectionStart() + 1);
        return cursor.charFormat();
    }
    QList<QTextCharFormat> chips() const {
        QList<QTextCharFormat> found;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().objectType() == zun_app::help::kChipObjectType)
                    for (int i = 0; i < it.fragment().length(); ++i) found.append(it.fragment().charFormat());
        return found;
    }

    std::unique_ptr<HelpWindow> window_;
};

TEST_F(HelpPageTest, AnArticleGetsItsBreadcrumbChipsDateAndLead) {
    struct Row {
        HelpTarget target;
        QString crumb;
        QStringList chip_values;
        QString date_line;
    };
    const Row rows[] = {
        {kFindReplace, QStringLiteral("Help / 1. Articles"),
         {QStringLiteral("Task"), QStringLiteral("text · markdown"), QStringLiteral("Normal · LargeText · HugeSlice")},
         QStringLiteral("updated 2026-07-31")},
        {kPage, QStringLiteral("Help / "), {QStringLiteral("concept+task"), QString(), QStringLiteral("Normal · LargeText")},
         QStringLiteral("updated 2026-05-04")},
    };
    for (const Row& row : rows) {
        const std::string name = row.target.slug.toStdString();
        window_->show_target(row.target);
        const QTextBlock crumb = document()->firstBlock();
        EXPECT_EQ(crumb.text(), row.crumb) << name;
        EXPECT_EQ(crumb.blockFormat().headingLevel(), 0) << name;
        EXPECT_EQ(crumb.charFormat().foreground().color(), tokens().textFaint) << name;
        const QTextBlock title = crumb.next();
        EXPECT_EQ(title.blockFormat().headingLevel(), 1) << name;
        EXPECT_EQ(probe().body_start(), title.position()) << name;

        const QList<QTextCharFormat> found = chips();
        ASSERT_EQ(found.size(), 3) << name;
        QStringList values;
        for (const QTextCharFormat& chip : found) {
            values.append(chip.stringProperty(zun_app::help::kChipValueProperty));
            EXPECT_EQ(chip.verticalAlignment(), QTextCharFormat::AlignMiddle);
        }
        EXPECT_EQ(values, row.chip_values) << name;
        EXPECT_EQ(found[0].stringProperty(zun_app::help::kChipLabelProperty), QString());
        EXPECT_EQ(found[1].stringProperty(zun_app::help::kChipLabelProperty), QStringLiteral("Applies to"));
        EXPECT_EQ(found[2].stringProperty(zun_app::help::kChipLabelProperty), QStringLiteral("Modes"));
        const QTextBlock chips_line = title.next();
        EXPECT_EQ(chips_line.text(), QString(3, QChar::ObjectReplacementCharacter) + row.date_line) << name;
        EXPECT_EQ(chips_line.blockFormat().bottomMargin(), 16) << name;
    }

    // The lead of the page: dim and a step larger, its link keeping the link colour.
    const QTextCharFormat lead = format_at(QStringLiteral("The lead"));
    EXPECT_EQ(lead.foreground().color(), tokens().textDim);
    EXPECT_EQ(lead.intProperty(QTextFormat::FontSizeAdjustment), 1);
    const QTextCharFormat link = format_at(QStringLiteral("the marks"));
    EXPECT_TRUE(link.isAnchor());
    EXPECT_NE(link.foreground().color(), tokens().textDim);
    EXPECT_EQ(link.intProperty(QTextFormat::FontSizeAdjustment), 1);
}

TEST_F(HelpPageTest, TheContentsPageAndAnArticleWithoutTitleGetNoHeader) {
    for (const HelpTarget& target : {HelpTarget{}, HelpTarget{QStringLiteral("50-window/plain"), QString()}}) {
        window_->show_target(target);
        EXPECT_EQ(probe().page(), HelpWindow::ArticlePage);
        EXPECT_TRUE(chips().isEmpty()) << target.slug.toStdString();
        EXPECT_FALSE(document()->toPlainText().startsWith(QStringLiteral("Help / ")));
        EXPECT_EQ(probe().body_start(), 0);
    }
    // Without a header, marks start at the top.
    probe().mark(QStringLiteral("starts"));
    ASSERT_EQ(probe().browser()->extraSelections().size(), 1);
    EXPECT_EQ(probe().browser()->extraSelections().front().cursor.selectionStart(), 0);
}

TEST_F(HelpPageTest, HeadingsCodeTablesAndRawHtmlAreStyled) {
    window_->show_target(kPage);
    struct Heading {
        QString text;
        int adjustment;
        int top;
        int bottom;
    };
    for (const Heading& heading : {Heading{QStringLiteral("A rendered page"), 3, 8, 12},
                                   Heading{QStringLiteral("Second"), 1, 26, 6},
                                   Heading{QStringLiteral("Far down"), 1, 26, 6}}) {
        const QTextBlock block = block_starting(heading.text);
        ASSERT_TRUE(block.isValid()) << heading.text.toStdString();
        EXPECT_EQ(block.blockFormat().topMargin(), heading.top) << heading.text.toStdString();
        EXPECT_EQ(block.blockFormat().bottomMargin(), heading.bottom) << heading.text.toStdString();
        EXPECT_EQ(format_at(heading.text).intProperty(QTextFormat::FontSizeAdjustment), heading.adjustment);
        EXPECT_EQ(format_at(heading.text).fontWeight(), QFont::DemiBold);
    }
    // Inline code in a heading keeps the heading's size, in the page's families.
    const QTextCharFormat head_code = format_at(QStringLiteral("headcode"));
    EXPECT_TRUE(head_code.fontFixedPitch());
    EXPECT_EQ(head_code.intProperty(QTextFormat::FontSizeAdjustment), 1);
    EXPECT_FALSE(head_code.hasProperty(QTextFormat::FontPointSize));
    EXPECT_EQ(head_code.fontFamilies().toStringList().value(0), probe().browser()->font().families().value(0));
    EXPECT_EQ(head_code.background().color(), tokens().chrome2);
    EXPECT_EQ(format_at(QStringLiteral("paracode")).background().color(), tokens().chrome2);

    // A fenced block is one band: the block has the background, its text none.
    const QTextBlock band = block_starting(QStringLiteral("band line one"));
    ASSERT_TRUE(band.isValid());
    EXPECT_EQ(band.blockFormat().background().color(), tokens().chrome2);
    EXPECT_EQ(format_at(QStringLiteral("band line")).background().style(), Qt::NoBrush);

    // Paragraph and list spacing.
    const QTextBlock paragraph = block_starting(QStringLiteral("Inline"));
    EXPECT_EQ(paragraph.blockFormat().lineHeight(), 162);
    EXPECT_EQ(paragraph.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_EQ(paragraph.blockFormat().topMargin(), 10);
    const QTextBlock item = block_starting(QStringLiteral("first item"));
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.blockFormat().topMargin(), 4);

    // Raw HTML stays text.
    EXPECT_TRUE(document()->toPlainText().contains(QStringLiteral("Raw <b>html</b> stays text.")));

    // The table: a head row in chrome2, bold and dim, over a stronger rule.
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document()->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame))) break;
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->format().borderCollapse());
    EXPECT_EQ(table->format().border(), 0);
    EXPECT_EQ(table->format().width(), QTextLength(QTextLength::PercentageLength, 100));
    const QTextTableCellFormat head = table->cellAt(0, 0).format().toTableCellFormat();
    const QTextTableCellFormat body = table->cellAt(1, 1).format().toTableCellFormat();
    EXPECT_EQ(head.background().color(), tokens().chrome2);
    EXPECT_EQ(head.bottomBorderBrush().color(), tokens().borderStrong);
    EXPECT_EQ(body.bottomBorderBrush().color(), tokens().border);
    EXPECT_EQ(body.background().style(), Qt::NoBrush);
    EXPECT_EQ(head.topPadding(), 7);
    EXPECT_EQ(head.leftPadding(), 10);
    EXPECT_EQ(format_at(QStringLiteral("Key")).fontWeight(), QFont::DemiBold);
    EXPECT_EQ(format_at(QStringLiteral("Key")).foreground().color(), tokens().textDim);
    EXPECT_NE(format_at(QStringLiteral("Next")).fontWeight(), QFont::DemiBold);
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().blockFormat().lineHeight(), 150);
}

TEST_F(HelpPageTest, ChipsAreSizedAndPaintedFromThePageFont) {
    window_->show_target(kPage);
    zun_app::help::ChipObject chip;
    const QTextCharFormat format = chips().value(1);
    const QFont font = zun_app::help::ChipObject::chip_font(document());
    EXPECT_DOUBLE_EQ(font.pointSizeF(), document()->defaultFont().pointSizeF() * 0.8);
    const QFontMetricsF metrics(font);
    const QSizeF size = chip.intrinsicSize(document(), 0, format);
    EXPECT_DOUBLE_EQ(size.width(), metrics.horizontalAdvance(QStringLiteral("Applies to")) + 5 + 16 + 6);
    EXPECT_DOUBLE_EQ(size.height(), metrics.height() + 6);

    // Painted: the pill's fill shows inside, the 6 px after it stays clear.
    QImage image(size.toSize() + QSize(2, 2), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        chip.drawObject(&painter, QRectF(QPointF(0, 0), size), document(), 0, format);
    }
    EXPECT_EQ(QColor(image.pixel(int(size.height() / 2) + 2, 2)).rgb(), tokens().chrome2.rgb());
    EXPECT_EQ(qAlpha(image.pixel(int(size.width()) - 3, int(size.height() / 2))), 0);
}

TEST_F(HelpPageTest, AnAnchorScrollsItsHeadingToTheTopAndTintsItForAWhile) {
    window_->show_target({kPage.slug, QStringLiteral("far")});
    const QTextBlock far = block_starting(QStringLiteral("Far down"));
    const int top = int(document()->documentLayout()->blockBoundingRect(far).top());
    QScrollBar* bar = probe().browser()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), std::min(top, bar->maximum()));
    ASSERT_EQ(probe().browser()->extraSelections().size(), 1);
    const QTextEdit::ExtraSelection tint = probe().browser()->extraSelections().front();
    EXPECT_EQ(tint.cursor.block().position(), far.position());
    EXPECT_TRUE(tint.format.boolProperty(QTextFormat::FullWidthSelection));
    EXPECT_EQ(tint.format.background().color(), tokens().accentDim);
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe().browser()->extraSelections().isEmpty(); }, kWaitMs));

    // Query marks shown meanwhile are left alone by the tint's timer: a
    // timer of the same length started after it fires after it.
    window_->show_target({kPage.slug, QStringLiteral("second")});
    ASSERT_EQ(probe().browser()->extraSelections().size(), 1);
    probe().mark(QStringLiteral("tulip"));
    bool past = false;
    QTimer::singleShot(HelpWindow::kHeadingTintMs, [&] { past = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return past; }, kWaitMs));
    ASSERT_EQ(probe().browser()->extraSelections().size(), 1);
    EXPECT_EQ(probe().browser()->extraSelections().front().cursor.selectedText(), QStringLiteral("tulip"));
}

TEST_F(HelpPageTest, QueryMarksSkipTheBreadcrumbAndFallOnTheMatchAfterAFoldedCapital) {
    struct Row {
        HelpTarget target;
        QString query;
        QStringList marked;
    };
    const Row rows[] = {
        // "Help" is in the breadcrumb line only: nothing is marked there.
        {kFindReplace, QStringLiteral("help"), {}},
        {kFindReplace, QStringLiteral("find"), {QStringLiteral("Find"), QStringLiteral("find")}},
        {{QStringLiteral("20-snippets/dotted-i"), QString()}, QStringLiteral("tulip"),
         {QStringLiteral("tulip"), QStringLiteral("tulip")}},
    };
    for (const Row& row : rows) {
        window_->show_target(row.target);
        HelpWindowProbe p = probe();
        // What a chosen result does: navigate, then mark the query.
        window_->set_query(row.query);
        window_->run_search();
        QListWidgetItem* item = nullptr;
        for (int i = 0; i < p.results_list()->count(); ++i)
            if (p.results_list()->item(i)->data(Qt::UserRole).toString() == row.target.slug)
                item = p.results_list()->item(i);
        if (item == nullptr) {
            EXPECT_TRUE(row.marked.isEmpty()) << row.query.toStdString();
            continue;
        }
        window_->open_result(item);
        QStringList marked;
        for (const QTextEdit::ExtraSelection& mark : p.browser()->extraSelections()) {
            EXPECT_EQ(mark.format.background().color(), tokens().match);
            EXPECT_GE(mark.cursor.selectionStart(), p.body_start());
            marked.append(mark.cursor.selectedText());
        }
        EXPECT_EQ(marked, row.marked) << row.query.toStdString();
    }
}

TEST_F(HelpPageTest, TheColumnStaysAtItsWidthAndAResizeThatKeepsItWritesNothing) {
    window_->show_target(kPage);
    QWidget* viewport = probe().browser()->viewport();
    // Resizes the window until the article's viewport is `width` wide.
    const auto fit = [&](int width) {
        window_->resize(window_->width() + width - viewport->width(), 700);
        return QTest::qWaitFor([&] { return viewport->width() == width; }, kWaitMs);
    };
    struct Row {
        int width;
        qreal right;
    };
    for (const Row row : {Row{836, 48}, Row{1200, 412}, Row{600, 48}}) {
        ASSERT_TRUE(fit(row.width)) << row.width << " is " << viewport->width();
        const QTextFrameFormat format = document()->rootFrame()->frameFormat();
        EXPECT_EQ(format.leftMargin(), 48) << row.width;
        EXPECT_EQ(format.rightMargin(), row.right) << row.width;
        EXPECT_EQ(format.topMargin(), 30);
        EXPECT_EQ(format.bottomMargin(), 40);
    }
    QSignalSpy changes(document(), &QTextDocument::contentsChange);
    ASSERT_TRUE(fit(700));
    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(fit(900));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(HelpPageTest, AThemeChangeKeepsTheScrollPositionAndTheMarks) {
    window_->show_target(kPage);
    probe().mark(QStringLiteral("filler"));
    const qsizetype marks = probe().browser()->extraSelections().size();
    ASSERT_EQ(marks, 60);
    QScrollBar* bar = probe().browser()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    zun_app::ThemeManager& themes = zun_app::ThemeManager::instance();
    const bool dark = themes.mode() == zun_app::ThemeMode::Dark;
    const QColor before = probe().browser()->palette().color(QPalette::Base);
    themes.setScheme(dark ? QStringLiteral("light") : QStringLiteral("dark"));
    EXPECT_NE(probe().browser()->palette().color(QPalette::Base), before);
    EXPECT_EQ(bar->value(), kept);
    EXPECT_EQ(probe().query(), QStringLiteral("filler"));
    EXPECT_EQ(probe().browser()->extraSelections().size(), marks);
    EXPECT_EQ(probe().browser()->extraSelections().front().format.background().color(), tokens().match);
    EXPECT_EQ(format_at(QStringLiteral("paracode")).background().color(), tokens().chrome2);
    themes.setScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

}  // namespace
