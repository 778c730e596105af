// The paragraph classifier with and without a GUI application: inside a
// plug-in there is none, so a monospace paragraph is judged by its margin.
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "richtext/paragraph_style.h"

namespace {

using richtext::BlockStyle;
using richtext::paragraph_style_of;

// One block per case, in this order: body, heading, quote, code, indented
// code, a heading in a monospace font. Built with a cursor, as a plug-in
// without a GUI application can (parsing HTML needs one).
void fill(QTextDocument& document) {
    QTextCursor cursor(&document);
    QTextCharFormat mono;
    mono.setFontFamilies({QStringLiteral("monospace")});
    mono.setFontFixedPitch(true);
    QTextBlockFormat heading;
    heading.setHeadingLevel(2);
    QTextBlockFormat indented;
    indented.setLeftMargin(30);
    QTextBlockFormat monospace_heading;
    monospace_heading.setHeadingLevel(3);
    const struct {
        QTextBlockFormat block;
        QTextCharFormat chars;
        QString text;
    } blocks[] = {
        {QTextBlockFormat(), QTextCharFormat(), QStringLiteral("Обычный абзац")},
        {heading, QTextCharFormat(), QStringLiteral("Глава 2")},
        {indented, QTextCharFormat(), QStringLiteral("« Цитата »")},
        {QTextBlockFormat(), mono, QStringLiteral("int main() { return 0; }")},
        {indented, mono, QStringLiteral("مرحبا code 漢字")},
        {monospace_heading, mono, QStringLiteral("mono heading")},
    };
    bool first = true;
    for (const auto& b : blocks) {
        if (first) cursor.setBlockFormat(b.block);
        else cursor.insertBlock(b.block);
        first = false;
        cursor.insertText(b.text, b.chars);
    }
}

std::vector<BlockStyle> styles_of(const QTextDocument& document) {
    std::vector<BlockStyle> styles;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        styles.push_back(paragraph_style_of(block));
    return styles;
}

TEST(ParagraphStyle, FontsCountOnlyWithAGuiApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    int argc = 1;
    char name[] = "paragraph_style_test";
    char* argv[] = {name, nullptr};
    {
        // As inside a plug-in's own tool: an application, but not a GUI one.
        QCoreApplication core(argc, argv);
        QTextDocument document;
        fill(document);
        // Without fonts: code falls back to its margin.
        const std::vector<BlockStyle> expected{BlockStyle::Body, BlockStyle::Heading, BlockStyle::Quote,
                                               BlockStyle::Body, BlockStyle::Quote, BlockStyle::Heading};
        EXPECT_EQ(styles_of(document), expected);
        EXPECT_EQ(paragraph_style_of(QTextBlock()), BlockStyle::Body);
    }

    QGuiApplication app(argc, argv);
    QTextDocument document;
    fill(document);
    const std::vector<BlockStyle> expected{BlockStyle::Body, BlockStyle::Heading, BlockStyle::Quote,
                                           BlockStyle::Code, BlockStyle::Code,    BlockStyle::Heading};
    EXPECT_EQ(styles_of(document), expected);
}

}  // namespace
