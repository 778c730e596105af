// The builder's life on its own: batches that do nothing, a builder dropped
// half-way, the undo switch given back, a refused result.
#include <QTextBlock>
#include <QTextDocument>

#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/rich_document_builder.h"
#include "richtext/document_properties.h"

namespace {

using zun_app::RichDocumentBuilder;

// A result of HTML chapters held by the test (as a plug-in would hold it).
struct Book {
    QByteArray body;
    std::vector<EditorRichChapter> chapters;
    std::vector<QByteArray> titles;

    void add(const QString& title, const QString& html) {
        titles.push_back(title.toUtf8());
        chapters.push_back({static_cast<uint32_t>(body.size()), nullptr});
        body += html.toUtf8();
    }
    EditorRichResult result() {
        for (size_t i = 0; i < chapters.size(); ++i) chapters[i].title = titles[i].constData();
        EditorRichResult r{};
        r.kind = EDITOR_RICH_KIND_HTML;
        r.text = body.constData();
        r.text_len = static_cast<uint64_t>(body.size());
        r.chapters = chapters.data();
        r.chapter_count = chapters.size();
        return r;
    }
};

Book three_chapters() {
    Book book;
    book.add(QStringLiteral("Раз"), QStringLiteral("<h1>Раз</h1><p>один</p>"));
    book.add(QStringLiteral("Два"), QStringLiteral("<h2>Два</h2><p>два</p>"));
    book.add(QStringLiteral("Три"), QStringLiteral("<h2>Три</h2><p>три</p>"));
    return book;
}

int chapter_starts(const QTextDocument& document) {
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        count += block.blockFormat().hasProperty(richtext::kChapterTitleProperty) ? 1 : 0;
    return count;
}

TEST(RichDocumentBuilder, BatchesOfNothingAndABuilderDroppedHalfWay) {
    Book book = three_chapters();
    const EditorRichResult result = book.result();
    QTextDocument document;
    {
        RichDocumentBuilder builder(result, document);
        ASSERT_TRUE(builder.refusal().isEmpty());
        builder.begin();
        EXPECT_TRUE(builder.assemble_batch(0)) << "nothing appended, chapters remain";
        EXPECT_TRUE(builder.assemble_batch(-5));
        EXPECT_EQ(builder.next_chapter(), 0);
        EXPECT_TRUE(builder.assemble_batch(1));
        EXPECT_EQ(chapter_starts(document), 1);
    }
    // What was assembled stays.
    EXPECT_EQ(chapter_starts(document), 1);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Раз\nодин"));
}

TEST(RichDocumentBuilder, TheUndoSwitchIsGivenBackAndNothingEntersTheHistory) {
    Book book = three_chapters();
    const EditorRichResult result = book.result();
    for (const bool undo : {true, false}) {
        QTextDocument document;
        document.setUndoRedoEnabled(undo);
        RichDocumentBuilder builder(result, document);
        builder.begin();
        while (builder.assemble_batch(1)) {
            EXPECT_EQ(document.isUndoRedoEnabled(), undo);
        }
        builder.finish();
        EXPECT_EQ(document.isUndoRedoEnabled(), undo);
        EXPECT_EQ(document.availableUndoSteps(), 0);
        EXPECT_EQ(chapter_starts(document), 3);
    }
}

TEST(RichDocumentBuilder, ARefusedResultLeavesTheDocumentAlone) {
    Book book = three_chapters();
    EditorRichResult result = book.result();
    result.metadata_len = 12;  // no metadata pointer
    QTextDocument document;
    document.setPlainText(QStringLiteral("прежнее"));
    document.setProperty(richtext::kPropImageScheme, QStringLiteral("epub"));
    EXPECT_FALSE(zun_app::assemble_rich_document(result, document));
    RichDocumentBuilder builder(result, document);
    EXPECT_FALSE(builder.refusal().isEmpty());
    EXPECT_EQ(builder.fragment_count(), 0);
    builder.begin();
    EXPECT_FALSE(builder.assemble_batch(INT_MAX));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("прежнее"));
    EXPECT_EQ(document.property(richtext::kPropImageScheme).toString(), QStringLiteral("epub"));
}

}  // namespace
