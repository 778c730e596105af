// Opening documents in the rich-document tab against the book fixture
// plug-ins: books arriving chapter by chapter with their progress and the
// signals held until the end, a load started while another arrives, books
// without chapters, the toolbar built from what the format keeps, the
// metadata editor, extracted PDF text, and files that must not open.
#include <sys/stat.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "rich_tab_test_support.h"

namespace {

using zun_app::RichEditorWidget;
using zun_test::book_plugins;
using zun_test::BookScript;
using zun_test::chaptered_book;
using zun_test::chapters_in;

constexpr int kWaitMs = 30000;

class RichLoadTest : public ::testing::Test {
protected:
    std::unique_ptr<RichEditorWidget> tab(const richtext::IRichFormatCodec* codec) {
        auto made = std::make_unique<RichEditorWidget>(codec, book_plugins().manager);
        made->resize(900, 700);
        return made;
    }
    std::filesystem::path put(const std::string& name, const QByteArray& bytes) {
        return scratch.write(name, bytes.toStdString());
    }
    ScratchDir scratch;
};

TEST_F(RichLoadTest, ABookArrivesTwoThenFourChaptersATurnAndSaysSoOnceAtTheEnd) {
    auto rich = tab(book_plugins().epub.get());
    QProgressBar* bar = zun_test::progress_of(*rich);
    QStringList shown;  // the bar's text at each step
    QObject::connect(bar, &QProgressBar::valueChanged, [&] { shown << bar->text(); });
    QSignalSpy words(rich.get(), &RichEditorWidget::wordCountChanged);
    QSignalSpy dirty(rich.get(), &RichEditorWidget::dirtyChanged);
    QSignalSpy path(rich.get(), &RichEditorWidget::pathChanged);

    ASSERT_TRUE(rich->load_file(put("сказки.epub", chaptered_book(9, "сказка"))));
    QTextDocument* document = rich->document();
    EXPECT_EQ(chapters_in(*document), 2) << "the first batch came with the open";
    EXPECT_TRUE(rich->loading());
    EXPECT_TRUE(bar->isVisibleTo(rich.get()));
    EXPECT_TRUE(zun_test::paper_of(*rich)->isReadOnly());
    EXPECT_FALSE(document->isUndoRedoEnabled());
    EXPECT_EQ(path.count(), 1);
    EXPECT_EQ(words.count(), 0);
    EXPECT_EQ(dirty.count(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(!rich->loading(), kWaitMs);
    EXPECT_EQ(chapters_in(*document), 9);
    EXPECT_EQ(shown, QStringList({QStringLiteral("Loading book… 0 / 9"), QStringLiteral("Loading book… 2 / 9"),
                                  QStringLiteral("Loading book… 6 / 9"), QStringLiteral("Loading book… 9 / 9")}));
    EXPECT_FALSE(bar->isVisibleTo(rich.get()));
    ASSERT_EQ(words.count(), 1);
    // Each chapter: "Глава i", "сказка-i Жили-были שלום עולם 漢字かな 😀 words".
    EXPECT_EQ(words.at(0).at(0).toInt(), 9 * 9);
    EXPECT_EQ(rich->word_count(), 9 * 9);
    ASSERT_EQ(dirty.count(), 1);
    EXPECT_FALSE(dirty.at(0).at(0).toBool());
    EXPECT_FALSE(rich->is_dirty());
    EXPECT_FALSE(zun_test::paper_of(*rich)->isReadOnly());
    EXPECT_TRUE(document->isUndoRedoEnabled());
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("сказка-9")));
    // Nothing is left to come.
    QTest::qWait(20);
    EXPECT_EQ(words.count(), 1);
    EXPECT_EQ(dirty.count(), 1);
}

TEST_F(RichLoadTest, ALoadDuringBatchesStopsThemAndStartsAfresh) {
    for (const bool read_only : {false, true}) {
        auto rich = tab(book_plugins().epub.get());
        zun_test::paper_of(*rich)->setReadOnly(read_only);
        QSignalSpy words(rich.get(), &RichEditorWidget::wordCountChanged);
        QSignalSpy dirty(rich.get(), &RichEditorWidget::dirtyChanged);
        ASSERT_TRUE(rich->load_file(put("old.epub", chaptered_book(40, "старая"))));
        ASSERT_TRUE(rich->loading());
        ASSERT_TRUE(rich->load_file(put("new.epub", chaptered_book(9, "новая"))));
        EXPECT_EQ(rich->current_path(), scratch.path("new.epub"));
        QTRY_VERIFY_WITH_TIMEOUT(!rich->loading(), kWaitMs);
        const QString text = rich->document()->toPlainText();
        EXPECT_FALSE(text.contains(QStringLiteral("старая"))) << read_only;
        EXPECT_EQ(chapters_in(*rich->document()), 9) << read_only;
        EXPECT_EQ(zun_test::paper_of(*rich)->isReadOnly(), read_only);
        EXPECT_FALSE(rich->holds_partial_book());
        EXPECT_EQ(words.count(), 1) << "the stopped book never finished";
        EXPECT_EQ(dirty.count(), 1);
    }
}

TEST_F(RichLoadTest, ADocumentWithoutChaptersLoadsInOneTurnWithoutTheBar) {
    const struct {
        const char* name;
        const zun_app::PluginRichCodec* codec;
        BookScript book;
        QString text;
    } cases[] = {
        {"letter.rtf", book_plugins().rtf.get(), BookScript().text(QStringLiteral("<p>Письмо 📜 שלום</p>")),
         QStringLiteral("Письмо 📜 שלום")},
        {"poem.fb2", book_plugins().fb2.get(), BookScript().text(QStringLiteral("<h1>Стих</h1><p>строка</p>")),
         QStringLiteral("Стих\nстрока")},
        {"plain.fb2", book_plugins().fb2.get(), BookScript().kind(0).text(QStringLiteral("a\r\nb")),
         QStringLiteral("a\nb")},
    };
    for (const auto& c : cases) {
        auto rich = tab(c.codec);
        QProgressBar* bar = zun_test::progress_of(*rich);
        QSignalSpy steps(bar, &QProgressBar::valueChanged);
        QSignalSpy words(rich.get(), &RichEditorWidget::wordCountChanged);
        QSignalSpy dirty(rich.get(), &RichEditorWidget::dirtyChanged);
        ASSERT_TRUE(rich->load_file(put(c.name, c.book))) << c.name;
        EXPECT_FALSE(rich->loading()) << c.name;
        EXPECT_EQ(rich->document()->toPlainText(), c.text) << c.name;
        EXPECT_EQ(steps.count(), 0) << c.name;
        EXPECT_FALSE(bar->isVisibleTo(rich.get())) << c.name;
        ASSERT_EQ(words.count(), 1) << c.name;
        EXPECT_EQ(words.at(0).at(0).toInt(), rich->word_count());
        ASSERT_EQ(dirty.count(), 1) << c.name;
        EXPECT_FALSE(dirty.at(0).at(0).toBool());
        EXPECT_TRUE(rich->document()->isUndoRedoEnabled());
        EXPECT_FALSE(rich->document()->isUndoAvailable());
    }
}

TEST_F(RichLoadTest, TheToolbarOffersWhatTheFormatKeeps) {
    const struct {
        const char* format;
        const richtext::IRichFormatCodec* codec;
        QStringList roles;
        QStringList styles;
    } cases[] = {
        // The EPUB fixture declares no feature word (all three) and both
        // paragraph styles.
        {"epub", book_plugins().epub.get(),
         {"bold", "italic", "underline", "strike", "bulletList", "numberedList", "alignLeft", "alignCenter",
          "alignRight", "alignJustify", "link", "image"},
         {"body", "h1", "h2", "h3", "quote", "code"}},
        // A feature word with none of the three bits.
        {"fb2", book_plugins().fb2.get(), {"bold", "italic", "strike", "link", "image"}, {"body", "h1", "h2", "h3", "quote"}},
        {"rtf", book_plugins().rtf.get(),
         {"bold", "italic", "underline", "strike", "alignLeft", "alignCenter", "alignRight", "alignJustify", "link",
          "image"},
         {"body", "h1", "h2", "h3"}},
        {"no codec", nullptr,
         {"bold", "italic", "underline", "strike", "bulletList", "numberedList", "alignLeft", "alignCenter",
          "alignRight", "alignJustify", "link", "image"},
         {"body", "h1", "h2", "h3"}},
    };
    for (const auto& c : cases) {
        auto rich = tab(c.codec);
        QStringList roles;
        for (QToolButton* button : zun_test::toolbar_buttons_of(*rich)) {
            if (button->property("role").isValid()) roles << button->property("role").toString();
        }
        EXPECT_EQ(roles, c.roles) << c.format;
        QComboBox* box = zun_test::style_box_of(*rich);
        ASSERT_NE(box, nullptr);
        QStringList styles;
        for (int i = 0; i < box->count(); ++i) {
            styles << box->itemData(i, Qt::UserRole + 1).toString();
            EXPECT_EQ(box->itemData(i, Qt::UserRole).toInt(), QStringList({"body", "h1", "h2", "h3", "quote", "code"})
                                                                  .indexOf(styles.last()));
        }
        EXPECT_EQ(styles, c.styles) << c.format;
        EXPECT_EQ(zun_test::button_of(*rich, "image")->isCheckable(), false);
        EXPECT_EQ(zun_test::button_of(*rich, "strike")->objectName(), QStringLiteral("strikeToggle"));
    }
}

TEST_F(RichLoadTest, TheDescriptionToggleFollowsTheMetadataAndALoadLeavesItUnwritten) {
    const QByteArray metadata = QStringLiteral("<description><title>Сказки 📚</title></description>").toUtf8();
    auto rich = tab(book_plugins().fb2.get());
    QToolButton* toggle = zun_test::description_toggle_of(*rich);
    ASSERT_TRUE(rich->load_file(put("bare.fb2", BookScript().text(QStringLiteral("<p>без описания</p>")))));
    EXPECT_FALSE(toggle->isVisibleTo(rich.get()));

    const auto with_metadata = put("book.fb2", BookScript().metadata(metadata).text(QStringLiteral("<p>текст</p>")));
    ASSERT_TRUE(rich->load_file(with_metadata));
    EXPECT_TRUE(toggle->isVisibleTo(rich.get()));

    QTest::mouseClick(toggle, Qt::LeftButton);
    QPlainTextEdit* description = zun_test::description_of(*rich);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(description->toPlainText().toUtf8(), metadata);
    EXPECT_FALSE(rich->is_dirty()) << "showing the block changes nothing";
    EXPECT_FALSE(zun_test::style_box_of(*rich)->isEnabled());
    EXPECT_FALSE(zun_test::button_of(*rich, "bold")->isEnabled());
    EXPECT_TRUE(toggle->isEnabled());
    description->moveCursor(QTextCursor::End);
    zun_test::type_into(description, QStringLiteral(" правка"));
    EXPECT_TRUE(rich->is_dirty());

    ASSERT_TRUE(rich->load_file(with_metadata));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->property("svgIcon").toString(), QStringLiteral(":/wysiwyg/code.svg"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Edit metadata (description)"));
    EXPECT_TRUE(zun_test::style_box_of(*rich)->isEnabled());
    EXPECT_TRUE(zun_test::button_of(*rich, "bold")->isEnabled());
    EXPECT_EQ(rich->active_doc(), rich->document());
    EXPECT_EQ(rich->document()->property(richtext::kPropMetadata).toByteArray(), metadata) << "not written back";
    EXPECT_FALSE(rich->is_dirty());
}

TEST_F(RichLoadTest, ExtractedTextIsAnUntitledModifiedDocumentThatDoesNotSaveByItself) {
    auto rich = tab(book_plugins().pdf.get());
    QSignalSpy dirty(rich.get(), &RichEditorWidget::dirtyChanged);
    rich->set_extracted_text(QStringLiteral("  a   b \n\n c "));
    EXPECT_TRUE(rich->path_empty());
    EXPECT_TRUE(rich->is_dirty());
    ASSERT_EQ(dirty.count(), 1);
    EXPECT_TRUE(dirty.at(0).at(0).toBool());
    EXPECT_EQ(rich->word_count(), 3);
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("  a   b \n\n c "));
    EXPECT_FALSE(zun_test::description_toggle_of(*rich)->isVisibleTo(rich.get()));
    EXPECT_FALSE(rich->save());
    EXPECT_FALSE(rich->last_save_cancelled()) << "the window asks for a path";
    EXPECT_TRUE(rich->is_dirty());
}

TEST_F(RichLoadTest, FilesThatMustNotOpenLeaveTheTabAsItWas) {
    auto rich = tab(book_plugins().rtf.get());
    const auto good = put("good.rtf", BookScript().text(QStringLiteral("<p>хорошо</p>")));
    ASSERT_TRUE(rich->load_file(good));
    const QByteArray base = rich->base_bytes();

    ASSERT_EQ(::mkfifo(scratch.path("pipe.rtf").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rich->load_file(scratch.path("pipe.rtf"))) << "a FIFO fails at once";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(rich->load_file(scratch.path("missing.rtf")));
    EXPECT_FALSE(rich->load_file(scratch.path())) << "a folder";
    EXPECT_FALSE(rich->load_file(put("refused.rtf", BookScript().text(QStringLiteral("<p>нет</p>")).fail(-5))));
    EXPECT_EQ(rich->current_path(), good);
    EXPECT_EQ(rich->base_bytes(), base);
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("хорошо"));
    EXPECT_FALSE(rich->holds_partial_book());

    auto without_codec = tab(nullptr);
    EXPECT_FALSE(without_codec->load_file(good));
    EXPECT_TRUE(without_codec->path_empty());
}

TEST_F(RichLoadTest, AFailedReloadDuringBatchesLeavesAReadOnlyPartialBookThatIsNotSaved) {
    auto rich = tab(book_plugins().epub.get());
    const auto book = put("long.epub", chaptered_book(40, "глава"));
    const std::string on_disk = ScratchDir::read(book);
    ASSERT_TRUE(rich->load_file(book));
    QSignalSpy said(rich.get(), &RichEditorWidget::statusMessage);

    // Saving while chapters arrive would write a shorter book over the file.
    EXPECT_FALSE(rich->save());
    EXPECT_TRUE(rich->last_save_cancelled()) << "no Save As is offered";
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("The book is still loading"));
    EXPECT_FALSE(rich->save_as(scratch.path("copy.epub")));
    EXPECT_FALSE(std::filesystem::exists(scratch.path("copy.epub")));

    // A reload the plug-in refuses stops the batches: what arrived stays,
    // read-only, and is never saved.
    const auto refused = put("refused.epub", BookScript().fail(-5));
    EXPECT_FALSE(rich->load_file(refused));
    EXPECT_FALSE(rich->loading());
    EXPECT_TRUE(rich->holds_partial_book());
    EXPECT_TRUE(zun_test::paper_of(*rich)->isReadOnly());
    EXPECT_LT(chapters_in(*rich->document()), 40);
    EXPECT_EQ(rich->current_path(), book);
    said.clear();
    EXPECT_FALSE(rich->save());
    EXPECT_TRUE(rich->last_save_cancelled());
    EXPECT_EQ(said.count(), 1);
    EXPECT_EQ(ScratchDir::read(book), on_disk);

    // Reading the whole book again makes it whole and editable.
    ASSERT_TRUE(rich->load_file(book));
    QTRY_VERIFY_WITH_TIMEOUT(!rich->loading(), kWaitMs);
    EXPECT_FALSE(rich->holds_partial_book());
    EXPECT_FALSE(zun_test::paper_of(*rich)->isReadOnly());
    EXPECT_EQ(chapters_in(*rich->document()), 40);
}

TEST_F(RichLoadTest, TheBaseIsTheFileAsLoaded) {
    auto rich = tab(book_plugins().rtf.get());
    const QByteArray bytes = BookScript().text(QStringLiteral("<p>основа 😀</p>"));
    const auto file = put("base.rtf", bytes);
    ASSERT_TRUE(rich->load_file(file));
    EXPECT_EQ(rich->base_bytes(), bytes);
    ASSERT_TRUE(rich->base_fingerprint().has_value());
    const auto fingerprint = editor::recovery::fingerprint_of(file);
    ASSERT_TRUE(fingerprint.has_value());
    EXPECT_EQ(*rich->base_fingerprint(), *fingerprint);

    // An empty file reads (as an empty document) but gives no base.
    ASSERT_TRUE(rich->load_file(put("empty.rtf", QByteArray())));
    EXPECT_TRUE(rich->base_bytes().isEmpty());
    EXPECT_FALSE(rich->base_fingerprint().has_value());
}

TEST_F(RichLoadTest, ALongDocumentIsLaidOutOnlyWhereItIsShown) {
    // Opening or reopening a long body lays out the screenful shown, not the
    // whole document (which would stall the window for seconds at 10 MB).
    QString body;
    for (int i = 0; i < 3000; ++i) body += QStringLiteral("<p>Абзац %1: שלום עולם 漢字 😀 and some words</p>").arg(i);
    auto rich = tab(book_plugins().fb2.get());
    rich->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rich.get()));
    const auto file = put("long.fb2", BookScript().text(body));
    for (int open = 0; open < 2; ++open) {
        ASSERT_TRUE(rich->load_file(file));
        zun_test::paper_of(*rich)->viewport()->repaint();
        QTextDocument* document = rich->document();
        EXPECT_GT(document->firstBlock().layout()->lineCount(), 0) << open;
        EXPECT_EQ(document->lastBlock().previous().layout()->lineCount(), 0) << open << ": laid out on demand only";
        EXPECT_EQ(zun_test::paper_of(*rich)->textCursor().position(), 0);
    }
}

}  // namespace
