// The plain Markdown preview used when no Markdown provider is bound: Qt's
// extended dialect (tables, strikethrough, task lists), the top of the text
// after every render, and web links handed to the system's browser while the
// preview stays on its document.
#include <QDesktopServices>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include "app/editor_tab/preview/markdown_preview.h"
#include "url_catcher.h"

namespace zun_app {
namespace {

// Receives the URLs the desktop services would open.
const QString kText = QStringLiteral(
    "# Отчёт 2024\n\n"
    "| Город | 都市 | עיר |\n|---|---|---|\n| Москва | 東京 | תל אביב |\n\n"
    "~~старое~~ новое 😀\n\n"
    "- [x] сделано\n- [ ] не сделано\n\n"
    "[сайт](https://example.org/страница)\n");

TEST(MarkdownPreview, RendersTheExtendedDialect) {
    MarkdownPreview preview;
    preview.render_markdown(kText);
    QTextDocument* doc = preview.document();

    QTextTable* table = nullptr;
    bool struck = false;
    int checked = 0;
    int unchecked = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (table == nullptr) table = cursor.currentTable();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontStrikeOut() && it.fragment().text().contains(QStringLiteral("старое")))
                struck = true;
        }
        if (block.text() == QStringLiteral("сделано")) {
            checked += block.blockFormat().marker() == QTextBlockFormat::MarkerType::Checked;
        }
        if (block.text() == QStringLiteral("не сделано")) {
            unchecked += block.blockFormat().marker() == QTextBlockFormat::MarkerType::Unchecked;
        }
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().block().text(), QStringLiteral("תל אביב"));
    EXPECT_TRUE(struck);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(unchecked, 1);
    EXPECT_TRUE(preview.isReadOnly());
    EXPECT_TRUE(preview.openExternalLinks());
}

TEST(MarkdownPreview, EveryRenderShowsTheTop) {
    MarkdownPreview preview;
    preview.resize(400, 200);
    preview.show();
    QString long_text;
    for (int i = 0; i < 300; ++i) long_text += QStringLiteral("Строка %1 — שורה — 行\n\n").arg(i);
    long_text += QString(120000, QLatin1Char('w'));  // one very long paragraph
    preview.render_markdown(long_text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.verticalScrollBar()->maximum() > 0; }, 30000));
    preview.verticalScrollBar()->setValue(preview.verticalScrollBar()->maximum());
    preview.moveCursor(QTextCursor::End);

    preview.render_markdown(long_text + QStringLiteral("\n\nещё"));
    EXPECT_EQ(preview.verticalScrollBar()->value(), 0);
    EXPECT_EQ(preview.textCursor().position(), 0);
}

TEST(MarkdownPreview, AWebLinkOpensInTheBrowserAndThePreviewStays) {
    zun_test::UrlCatcher catcher({QStringLiteral("https")});
    MarkdownPreview preview;
    preview.resize(600, 400);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.render_markdown(kText);
    const QString before = preview.document()->toPlainText();

    // The middle of the link's text on screen.
    const int at = before.indexOf(QStringLiteral("сайт"));
    ASSERT_GE(at, 0);
    QTextCursor cursor(preview.document());
    cursor.setPosition(at + 2);
    const QPoint point = preview.cursorRect(cursor).center();
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, point);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.urls.isEmpty(); }, 30000));
    EXPECT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), QUrl(QStringLiteral("https://example.org/страница")));
    EXPECT_EQ(preview.document()->toPlainText(), before);
    EXPECT_TRUE(preview.source().isEmpty());
}

}  // namespace
}  // namespace zun_app

