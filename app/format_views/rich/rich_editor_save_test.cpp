// Saving the rich-document tab through the save pipeline and the book
// fixture's writer: edits and metadata reach the file and come back on
// reload, Save As moves the tab only to a new path, the base follows what
// was written, failures say why and keep the edits, and a document saved in
// another format reads in that format afterwards.
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <sys/stat.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/format_views/rich/foreign_rtf_question.h"
#include "rich_tab_test_support.h"

namespace {

using zun_app::RichEditorWidget;
using zun_test::book_plugins;
using zun_test::BookScript;

constexpr int kWaitMs = 30000;

class RichSaveTest : public ::testing::Test {
protected:
    // A shown tab holding `book`, loaded through `codec` from `name`.
    std::unique_ptr<RichEditorWidget> open(const zun_app::PluginRichCodec* codec, const std::string& name,
                                           const QByteArray& book) {
        return zun_test::shown_book_tab(codec, scratch, name, book);
    }
    static void type_at_start(RichEditorWidget& rich, const QString& text) {
        zun_app::PaperTextEdit* paper = zun_test::paper_of(rich);
        paper->setFocus();
        paper->moveCursor(QTextCursor::Start);
        zun_test::type_into(paper, text);
    }
    ScratchDir scratch;
};

TEST_F(RichSaveTest, AnEditSurvivesSaveAndReload) {
    auto rich = open(book_plugins().epub.get(), "книга.epub", zun_test::chaptered_book(9, "глава"));
    const std::string before = ScratchDir::read(scratch.path("книга.epub"));
    type_at_start(*rich, QStringLiteral("Правка שלום 漢字 😀 "));
    ASSERT_TRUE(rich->is_dirty());
    QSignalSpy dirty(rich.get(), &RichEditorWidget::dirtyChanged);
    ASSERT_TRUE(rich->save());
    EXPECT_FALSE(rich->is_dirty());
    ASSERT_EQ(dirty.count(), 1);
    EXPECT_FALSE(dirty.at(0).at(0).toBool());
    EXPECT_NE(ScratchDir::read(scratch.path("книга.epub")), before);

    ASSERT_TRUE(rich->load_file(scratch.path("книга.epub")));
    QTRY_VERIFY_WITH_TIMEOUT(!rich->loading(), kWaitMs);
    const QString text = rich->document()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Правка שלום 漢字 😀 Глава 1"))) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("глава-9")));
    EXPECT_FALSE(rich->is_dirty());
}

TEST_F(RichSaveTest, SavingInDescriptionModeWritesTheMetadataAndStaysThere) {
    const QByteArray metadata = QStringLiteral("<title-info>Сказки</title-info>").toUtf8();
    auto rich = open(book_plugins().fb2.get(), "сказки.fb2",
                     BookScript().metadata(metadata).text(QStringLiteral("<p>Жили-были</p>")));
    rich->toggle_description();
    QPlainTextEdit* description = zun_test::description_of(*rich);
    description->moveCursor(QTextCursor::End);
    zun_test::type_into(description, QStringLiteral("<author>Пушкин ✍</author>"));
    ASSERT_TRUE(rich->save());
    EXPECT_TRUE(description->isVisible()) << "the metadata editor stays open";
    EXPECT_EQ(rich->active_doc(), description->document());
    EXPECT_FALSE(rich->is_dirty());

    const QByteArray edited = metadata + QStringLiteral("<author>Пушкин ✍</author>").toUtf8();
    auto reread = open(book_plugins().fb2.get(), "копия.fb2",
                       QByteArray::fromStdString(ScratchDir::read(scratch.path("сказки.fb2"))));
    EXPECT_EQ(reread->document()->property(richtext::kPropMetadata).toByteArray(), edited);
    EXPECT_EQ(reread->document()->toPlainText(), QStringLiteral("Жили-были"));
}

TEST_F(RichSaveTest, SaveAsMovesTheTabOnlyToANewPath) {
    auto rich = open(book_plugins().rtf.get(), "письмо.rtf", BookScript().text(QStringLiteral("<p>Письмо</p>")));
    const std::string original = ScratchDir::read(scratch.path("письмо.rtf"));
    QSignalSpy moved(rich.get(), &RichEditorWidget::pathChanged);
    type_at_start(*rich, QStringLiteral("Ещё "));
    ASSERT_TRUE(rich->save_as(scratch.path("письмо.rtf")));
    EXPECT_EQ(moved.count(), 0);

    type_at_start(*rich, QStringLiteral("Копия "));
    ASSERT_TRUE(rich->save_as(scratch.path("копия.rtf")));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(rich->current_path(), scratch.path("копия.rtf"));
    EXPECT_NE(ScratchDir::read(scratch.path("копия.rtf")), ScratchDir::read(scratch.path("письмо.rtf")));
    EXPECT_NE(ScratchDir::read(scratch.path("письмо.rtf")), original);

    // The base is the file as written, read back.
    const auto fingerprint = editor::recovery::fingerprint_of(scratch.path("копия.rtf"));
    ASSERT_TRUE(fingerprint.has_value());
    ASSERT_TRUE(rich->base_fingerprint().has_value());
    EXPECT_EQ(*rich->base_fingerprint(), *fingerprint);
    EXPECT_EQ(rich->base_bytes().toStdString(), ScratchDir::read(scratch.path("копия.rtf")));
}

TEST_F(RichSaveTest, AFailedSaveSaysWhyAndKeepsTheEditsAndTheFile) {
    // Tests run as root, so permissions stop nothing: a folder that is a
    // regular file does.
    scratch.write("not-a-folder", "plain file");
    const struct {
        const char* what;
        QString typed;
        std::filesystem::path target;  // empty: save() to the tab's own file
        QString reason;
    } cases[] = {
        {"the folder is a file", QStringLiteral("Правка "), scratch.path("not-a-folder") / "книга.epub",
         QStringLiteral("Not a directory")},
        {"the plug-in's writer fails", QStringLiteral("WRITE-FAIL "), {}, QStringLiteral("could not write")},
    };
    for (const auto& c : cases) {
        auto rich = open(book_plugins().epub.get(), "книга.epub", zun_test::chaptered_book(3, "глава"));
        const std::string on_disk = ScratchDir::read(scratch.path("книга.epub"));
        type_at_start(*rich, c.typed);
        QSignalSpy said(rich.get(), &RichEditorWidget::statusMessage);
        QSignalSpy moved(rich.get(), &RichEditorWidget::pathChanged);
        const bool saved = c.target.empty() ? rich->save() : rich->save_as(c.target);
        EXPECT_FALSE(saved) << c.what;
        EXPECT_FALSE(rich->last_save_cancelled()) << c.what << ": the window offers Save As";
        ASSERT_EQ(said.count(), 1) << c.what;
        const QString message = said.at(0).at(0).toString();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Could not save книга.epub: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        EXPECT_TRUE(rich->is_dirty()) << c.what;
        EXPECT_EQ(moved.count(), 0) << c.what;
        EXPECT_EQ(rich->current_path(), scratch.path("книга.epub")) << c.what;
        EXPECT_EQ(ScratchDir::read(scratch.path("книга.epub")), on_disk) << c.what;
        EXPECT_TRUE(rich->document()->toPlainText().startsWith(c.typed)) << c.what;
    }
    const auto leftovers = std::distance(std::filesystem::directory_iterator(scratch.path()), {});
    EXPECT_EQ(leftovers, 2) << "no temporary file stays behind";
}

TEST_F(RichSaveTest, SavedInAnotherFormatTheTabReadsThatFormatNext) {
    auto rich = open(book_plugins().rtf.get(), "заметка.rtf", BookScript().text(QStringLiteral("<p>Заметка</p>")));
    ASSERT_NE(zun_test::button_of(*rich, "underline"), nullptr);
    ASSERT_FALSE(rich->base_bytes().isEmpty());

    // Over a plain-text file the codec's patches could never apply: the
    // tab keeps no base for it.
    ASSERT_TRUE(rich->save_as(scratch.path("заметка.txt")));
    EXPECT_EQ(ScratchDir::read(scratch.path("заметка.txt")), "Заметка");
    EXPECT_TRUE(rich->base_bytes().isEmpty());
    EXPECT_FALSE(rich->base_fingerprint().has_value());

    // As a book of another format, the window hands the tab that format's
    // codec: its toolbar, its base and its next read follow.
    ASSERT_TRUE(rich->save_as(scratch.path("заметка.fb2")));
    rich->set_codec(book_plugins().fb2.get());
    EXPECT_EQ(rich->codec(), book_plugins().fb2.get());
    EXPECT_EQ(zun_test::button_of(*rich, "underline"), nullptr);
    EXPECT_EQ(zun_test::style_box_of(*rich)->count(), 5) << "FB2 keeps quotes";
    EXPECT_EQ(rich->base_bytes().toStdString(), ScratchDir::read(scratch.path("заметка.fb2")));
    ASSERT_TRUE(rich->load_file(scratch.path("заметка.fb2")));
    EXPECT_EQ(rich->document()->property(richtext::kPropImageScheme).toString(), QStringLiteral("fb2"));
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("Заметка"));
}

// Before its first save over an RTF file another program wrote, the tab asks
// once: Cancel ends the save quietly, Save As hands it to the save road's
// Save As, Save writes and is not asked again. Read and written through the
// RTF plug-in itself.
TEST_F(RichSaveTest, AForeignRtfFileIsSavedOverOnlyAfterTheQuestion) {
    using zun_app::ForeignSaveAnswer;
    const zun_app::ForeignSaveQuestion kept = zun_app::foreign_save_question();
    std::vector<QString> asked;
    ForeignSaveAnswer answer = ForeignSaveAnswer::Cancel;
    zun_app::foreign_save_question() = [&](QWidget*, const QString& name) {
        asked.push_back(name);
        return answer;
    };
    ScratchDir plugins;
    editor::PluginManager manager;
    const editor::LoadedPlugin* plugin = manager.load_one(stage_plugin(plugins.path(), ZUN_RTF_CODEC_PLUGIN));
    ASSERT_NE(plugin, nullptr);
    zun_app::PluginRichCodec codec(plugin, QStringLiteral("rtf"));
    auto rich = std::make_unique<RichEditorWidget>(&codec, manager);
    rich->resize(900, 700);
    rich->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rich.get()));
    const std::string office = "{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{\\f0\\froman Times;}}\n"
                               "\\pard\\plain \\s0{\\cf2\\loch \\u1046\\'3f\\u1080\\'3f\\u1083\\'3f\\u1080\\'3f}\\par }";
    ASSERT_TRUE(rich->load_file(scratch.write("чужой файл.rtf", office)));
    QTRY_VERIFY_WITH_TIMEOUT(!rich->loading(), kWaitMs);
    EXPECT_EQ(rich->document()->toPlainText(), QStringLiteral("Жили"));
    type_at_start(*rich, QStringLiteral("Правка 😀 "));

    EXPECT_FALSE(rich->save());
    EXPECT_TRUE(rich->last_save_cancelled()) << "Cancel ends the save road";
    answer = ForeignSaveAnswer::SaveAs;
    EXPECT_FALSE(rich->save());
    EXPECT_FALSE(rich->last_save_cancelled()) << "the road goes on to Save As";
    EXPECT_EQ(ScratchDir::read(scratch.path("чужой файл.rtf")), office);
    EXPECT_TRUE(rich->is_dirty());

    answer = ForeignSaveAnswer::Save;
    EXPECT_TRUE(rich->save());
    const std::string saved = ScratchDir::read(scratch.path("чужой файл.rtf"));
    EXPECT_EQ(saved.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}\n", 0), 0u) << saved;
    type_at_start(*rich, QStringLiteral("ещё "));
    answer = ForeignSaveAnswer::Cancel;
    EXPECT_TRUE(rich->save()) << "asked once";
    EXPECT_EQ(asked, (std::vector<QString>(3, QStringLiteral("чужой файл.rtf"))));
    zun_app::foreign_save_question() = kept;
}

TEST_F(RichSaveTest, OnlyAnRtfFileOfAnotherWriterIsForeign) {
    const std::string ours = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}\n\\pard\\par\n}\n";
    const std::string office = "{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{\\f0\\froman Times;}}\n}";
    struct Case {
        const char* name;
        std::string bytes;
        bool foreign;
    };
    const Case cases[] = {
        {"ours.rtf", ours, false},
        {"office.rtf", office, true},
        {"OFFICE.RTF", office, true},
        {"cut.rtf", ours.substr(0, 20), true},
        {"header only.rtf", ours.substr(0, ours.find('\n')), true},
        {"office.txt", office, false},
        {"not rtf at all.rtf", "plain words", false},
        {"after blank lines.rtf", "\r\n  " + office, true},
        {"empty.rtf", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zun_app::rtf_written_by_another_program(scratch.write(c.name, c.bytes)), c.foreign);
    }
    EXPECT_FALSE(zun_app::rtf_written_by_another_program(scratch.path("missing.rtf")));
    ASSERT_EQ(::mkfifo(scratch.path("pipe.rtf").c_str(), 0600), 0);
    EXPECT_FALSE(zun_app::rtf_written_by_another_program(scratch.path("pipe.rtf"))) << "and nothing blocks";
}

}  // namespace
