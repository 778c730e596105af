#include <dlfcn.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <QTextDocument>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/save_pipeline/document_writers.h"
#include "app/save_pipeline/save_document.h"
#include "app/save_pipeline/writer_registry.h"
#include "echo_dump.h"
#include "editor/encoding/line_endings.h"
#include "editor/buffer/piece_table.h"
#include "editor/plugins/plugin_manager.h"
#include "fragmented_piece_table.h"
#include "plugin_staging.h"
#include "scratch_dir.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;
using editor::EolKind;
using editor::encoding::TextEncoding;
using FreeCount = int (*)();

class SavePipelineTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.path("plugins"));
        testing::internal::CaptureStderr();
        reader_ = manager_.load_one(stage_plugin(dir_.path("plugins"), ZUN_FIXTURE_READER_PLUGIN));
        echo_ = manager_.load_one(stage_plugin(dir_.path("plugins"), ZUN_FIXTURE_RICH_ECHO_PLUGIN));
        nodata_ = manager_.load_one(stage_plugin(dir_.path("plugins"), ZUN_FIXTURE_NODATA_WRITER_PLUGIN));
        testing::internal::GetCapturedStderr();
        ASSERT_NE(reader_, nullptr);
        ASSERT_NE(echo_, nullptr);
        ASSERT_NE(nodata_, nullptr);
        for (const editor::LoadedPlugin* plugin : {reader_, echo_, nodata_}) {
            frees_.push_back(reinterpret_cast<FreeCount>(::dlsym(plugin->handle, "fixture_free_count")));
            ASSERT_NE(frees_.back(), nullptr);
        }
    }
    void TearDown() override { manager_.unload_all(); }

    // Releases of the plug-ins' buffers so far: reader, echo, no-data writer.
    std::vector<int> frees() const {
        std::vector<int> counts;
        for (FreeCount f : frees_) counts.push_back(f());
        return counts;
    }

    static SaveSource plain(const editor::PieceTable& table, TextEncoding encoding = TextEncoding::Utf8,
                            EolKind eol = EolKind::Lf, bool keep_bytes = false) {
        SaveSource s;
        s.kind = SourceKind::Plain;
        s.buffer = &table;
        s.eol = eol;
        s.encoding = encoding;
        s.keep_bytes = keep_bytes;
        return s;
    }

    static SaveSource rich(const QTextDocument& document, TextEncoding encoding = TextEncoding::Utf8) {
        SaveSource s;
        s.kind = SourceKind::Rich;
        s.document = &document;
        s.encoding = encoding;
        s.eol = EolKind::Crlf;
        return s;
    }

    // Saves into the scratch folder; the bytes written, or nothing on failure.
    std::optional<std::string> save(const std::string& name, const SaveSource& source, SaveFailure* failure = nullptr) {
        const fs::path target = dir_.path(name);
        if (!save_document(target, source, manager_, failure)) return std::nullopt;
        return ScratchDir::read(target);
    }

    // No temporary sibling is left in the scratch folder.
    bool no_temporary_files() const {
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            if (entry.path().extension() == ".tmp") return false;
        }
        return true;
    }

    ScratchDir dir_;
    editor::PluginManager manager_;
    const editor::LoadedPlugin* reader_ = nullptr;
    const editor::LoadedPlugin* echo_ = nullptr;
    const editor::LoadedPlugin* nodata_ = nullptr;
    std::vector<FreeCount> frees_;
};

std::string writer_name(const IDocumentWriter* writer) {
    if (writer == nullptr) return "none";
    if (dynamic_cast<const PlainTextWriter*>(writer)) return "PlainText";
    if (dynamic_cast<const PluginTextWriter*>(writer)) return "PluginText";
    if (dynamic_cast<const PlainToRichWriter*>(writer)) return "PlainToRich";
    if (dynamic_cast<const RichPluginWriter*>(writer)) return "RichPlugin";
    if (dynamic_cast<const PlainTextFromQDocWriter*>(writer)) return "PlainFromQDoc";
    return typeid(*writer).name();
}

TEST_F(SavePipelineTest, TheWriterFollowsExtensionSourceKindAndEnabledPlugins) {
    struct Case {
        std::string extension;
        SourceKind kind;
        std::vector<std::string> disabled;
        std::string writer;
    };
    const std::string reader = "org.zun.test.reader";
    const std::string echo = "org.zun.test.rich_echo";
    const std::vector<Case> cases = {
        {"txt", SourceKind::Plain, {}, "PlainText"},
        {"", SourceKind::Plain, {}, "PlainText"},
        {"csv", SourceKind::Plain, {}, "PluginText"},
        {"csv", SourceKind::Plain, {reader}, "PlainText"},
        {"rtf", SourceKind::Plain, {}, "PlainToRich"},
        {"rtf", SourceKind::Plain, {echo}, "PlainText"},
        {"rtf", static_cast<SourceKind>(7), {}, "PlainToRich"},  // any other kind value is plain
        {"rtf", SourceKind::Rich, {}, "RichPlugin"},
        {"pdf", SourceKind::Rich, {}, "RichPlugin"},
        {"txt", SourceKind::Rich, {}, "PlainFromQDoc"},
        {"", SourceKind::Rich, {}, "PlainFromQDoc"},
        {"csv", SourceKind::Rich, {}, "PlainFromQDoc"},
        // A rich document is never written as bare text under a rich format's
        // extension: not when its plug-in is switched off, nor for a
        // well-known rich format without any plug-in.
        {"rtf", SourceKind::Rich, {echo}, "none"},
        {"epub", SourceKind::Rich, {echo}, "none"},
        {"docx", SourceKind::Rich, {}, "none"},
    };
    for (const Case& c : cases) {
        for (const std::string& id : c.disabled) manager_.set_enabled(id, false);
        const WriterRegistry registry(manager_);
        std::string refusal;
        const std::unique_ptr<IDocumentWriter> writer = registry.find(c.extension, c.kind, &refusal);
        EXPECT_EQ(writer_name(writer.get()), c.writer)
            << "." << c.extension << " kind " << static_cast<uint32_t>(c.kind) << " disabled " << c.disabled.size();
        if (writer) {
            EXPECT_TRUE(writer->accepts(c.kind == SourceKind::Rich ? SourceKind::Rich : SourceKind::Plain));
        } else {
            EXPECT_NE(refusal.find("." + c.extension), std::string::npos) << refusal;
        }
        for (const std::string& id : c.disabled) manager_.set_enabled(id, true);
    }
}

TEST_F(SavePipelineTest, AnEmptyPlainSourceGetsOnlyItsByteOrderMark) {
    const editor::PieceTable empty;
    const std::vector<std::pair<TextEncoding, std::string>> cases = {
        {TextEncoding::Utf8, ""},
        {TextEncoding::Utf8Bom, "\xEF\xBB\xBF"},
        {TextEncoding::Utf16Le, "\xFF\xFE"},
        {TextEncoding::Utf16Be, "\xFE\xFF"},
        {TextEncoding::Windows1251, ""},
    };
    for (const auto& [encoding, bytes] : cases) {
        EXPECT_EQ(save("empty.txt", plain(empty, encoding, EolKind::Crlf)), bytes) << static_cast<int>(encoding);
        // The plain plug-in writer's output is encoded the same way.
        EXPECT_EQ(save("empty.csv", plain(empty, encoding)), bytes) << static_cast<int>(encoding);
    }
}

TEST_F(SavePipelineTest, PlainTextIsConvertedAndEncoded) {
    const editor::PieceTable table(std::string("привет\nмир\n"));
    struct Case {
        TextEncoding encoding;
        EolKind eol;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {TextEncoding::Utf8, EolKind::Lf, "привет\nмир\n"},
        {TextEncoding::Utf8Bom, EolKind::Cr, "\xEF\xBB\xBFпривет\rмир\r"},
        {TextEncoding::Windows1251, EolKind::Crlf, "\xEF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0\r\n"},
        {TextEncoding::Utf16Be, EolKind::Crlf,
         std::string("\xFE\xFF\x04\x3F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x00\r\x00\n\x04\x3C\x04\x38\x04\x40\x00\r\x00\n", 28)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(save("out.txt", plain(table, c.encoding, c.eol)), c.bytes) << static_cast<int>(c.encoding);
    }

    // Chunks of a fragmented table and slices of a long one join seamlessly.
    std::string text;
    for (int i = 0; text.size() < 3 * kSaveSliceBytes; ++i) text += "line " + std::to_string(i) + " кириллица\n";
    const editor::PieceTable fragmented = test_support::fragmented_piece_table(text.substr(0, 5000), 4);
    EXPECT_EQ(save("f.txt", plain(fragmented, TextEncoding::Utf8, EolKind::Crlf)),
              editor::apply_eol(text.substr(0, 5000), EolKind::Crlf));
    const editor::PieceTable long_table{std::string(text)};
    const std::optional<std::string> utf16 = save("long.txt", plain(long_table, TextEncoding::Utf16Le, EolKind::Crlf));
    ASSERT_TRUE(utf16.has_value());
    EXPECT_EQ(utf16->size(), 2 + 2 * QString::fromUtf8(editor::apply_eol(text, EolKind::Crlf).c_str()).size());
}

TEST_F(SavePipelineTest, RawBytesAreWrittenByteForByte) {
    const std::string raw("\xFF\xFE" "a\r\nb\rc\n\x80\xC0", 11);
    const editor::PieceTable table{std::string(raw)};
    for (TextEncoding encoding : {TextEncoding::Utf8Bom, TextEncoding::Utf16Le, TextEncoding::Windows1251}) {
        EXPECT_EQ(save("raw.txt", plain(table, encoding, EolKind::Crlf, true)), raw);
        EXPECT_EQ(save("raw.csv", plain(table, encoding, EolKind::Crlf, true)), raw);  // the plug-in copies
    }
}

TEST_F(SavePipelineTest, AnUnencodableCharacterFailsAndLeavesTheOldFile) {
    const fs::path target = dir_.write("old.txt", "old content\r\n");
    const editor::PieceTable table(std::string("fine\nbut \xE2\x98\xBA is not\n"));
    SaveFailure failure;
    EXPECT_FALSE(save_document(target, plain(table, TextEncoding::Windows1251, EolKind::Crlf), manager_, &failure));
    EXPECT_EQ(failure.stage, SaveFailure::Stage::Encoding);
    EXPECT_NE(failure.reason.find("U+263A"), std::string::npos) << failure.reason;
    EXPECT_NE(failure.reason.find("windows-1251"), std::string::npos) << failure.reason;
    EXPECT_EQ(ScratchDir::read(target), "old content\r\n");
    EXPECT_TRUE(no_temporary_files());

    // Text ending inside a UTF-8 sequence fails at the encoder's finish.
    const editor::PieceTable cut(std::string("ab\xD0", 3));
    EXPECT_FALSE(save_document(target, plain(cut, TextEncoding::Utf16Le), manager_, &failure));
    EXPECT_EQ(failure.stage, SaveFailure::Stage::Encoding);
    EXPECT_EQ(ScratchDir::read(target), "old content\r\n");
}

TEST_F(SavePipelineTest, PluginBuffersAreReleasedExactlyOnceOnEveryOutcome) {
    const editor::PieceTable table(std::string("a,b\n1,2\n"));
    QTextDocument document;
    document.setPlainText(QStringLiteral("rich text"));
    QTextDocument failing;
    failing.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("FAIL"));
    QTextDocument nodata;
    nodata.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("NODATA"));

    struct Case {
        const char* name;
        std::string file;
        SaveSource source;
        bool ok;
        std::vector<int> extra_frees;  // reader, echo, no-data writer
        SaveFailure::Stage stage;
    };
    const std::vector<Case> cases = {
        {"plain plug-in", "t.csv", plain(table, TextEncoding::Utf16Le, EolKind::Crlf), true, {1, 0, 0}, {}},
        {"plain plug-in without data", "t.nodata", plain(table), false, {0, 0, 1}, SaveFailure::Stage::Writer},
        {"plain to rich", "t.rtf", plain(table), true, {0, 1, 0}, {}},
        {"rich", "t.epub", rich(document), true, {0, 1, 0}, {}},
        {"rich plug-in fails", "t.epub", rich(failing), false, {0, 1, 0}, SaveFailure::Stage::Writer},
        {"rich plug-in without data", "t.epub", rich(nodata), false, {0, 1, 0}, SaveFailure::Stage::Writer},
    };
    for (const Case& c : cases) {
        const fs::path target = dir_.write(c.file, "previous");
        const std::vector<int> before = frees();
        SaveFailure failure;
        EXPECT_EQ(save_document(target, c.source, manager_, &failure), c.ok) << c.name << ": " << failure.reason;
        const std::vector<int> after = frees();
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i] - before[i], c.extra_frees[i]) << c.name << " " << i;
        if (!c.ok) {
            EXPECT_EQ(failure.stage, c.stage) << c.name;
            EXPECT_FALSE(failure.reason.empty()) << c.name;
            EXPECT_EQ(ScratchDir::read(target), "previous") << c.name;
        }
    }
    EXPECT_TRUE(no_temporary_files());
    // The plug-in's UTF-8 comes back in the document's encoding.
    EXPECT_EQ(ScratchDir::read(dir_.path("t.csv")), std::string("\xFF\xFE" "a\0,\0b\0\r\0\n\0" "1\0,\0" "2\0\r\0\n\0", 22));
}

TEST_F(SavePipelineTest, RichDocumentsGoToTheirPluginOrStayUnwritten) {
    QTextDocument document;
    document.setPlainText(QStringLiteral("first\nsecond \u00e9"));

    // The plug-in gets the serialized record, whatever the source's encoding.
    const std::optional<std::string> echoed = save("book.EPUB", rich(document, TextEncoding::Utf16Le));
    ASSERT_TRUE(echoed.has_value());
    const auto entries = test_support::parse_echo_dump(*echoed);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(test_support::echo_entry(*entries, "target_extension")->value, "epub");
    EXPECT_EQ(test_support::echo_entry(*entries, "html")->value, document.toHtml().toUtf8().toStdString());

    // A plain text saved under a rich extension becomes a rich document.
    const editor::PieceTable table(std::string("plain <text>\n"));
    const std::optional<std::string> converted = save("notes.rtf", plain(table, TextEncoding::Windows1251, EolKind::Crlf));
    ASSERT_TRUE(converted.has_value());
    const auto html = test_support::parse_echo_dump(*converted);
    ASSERT_TRUE(html.has_value());
    EXPECT_NE(test_support::echo_entry(*html, "html")->value->find("plain &lt;text&gt;"), std::string::npos);

    // Under a plain extension: UTF-8 text with LF, whatever the encoding.
    EXPECT_EQ(save("book.TXT", rich(document, TextEncoding::Utf16Be)), "first\nsecond \xC3\xA9");

    // Under a rich extension with its plug-in switched off: refused, the old
    // file kept.
    manager_.set_enabled("org.zun.test.rich_echo", false);
    const fs::path book = dir_.write("book.epub", "the original book");
    SaveFailure failure;
    EXPECT_FALSE(save_document(book, rich(document), manager_, &failure));
    EXPECT_EQ(failure.stage, SaveFailure::Stage::NoWriter);
    EXPECT_NE(failure.reason.find(".epub"), std::string::npos);
    EXPECT_EQ(ScratchDir::read(book), "the original book");
    SaveSource pdf = rich(document);
    EXPECT_FALSE(save_document(dir_.path("export.pdf"), pdf, manager_, &failure));
    EXPECT_FALSE(fs::exists(dir_.path("export.pdf")));
    manager_.set_enabled("org.zun.test.rich_echo", true);
    EXPECT_TRUE(no_temporary_files());
}

TEST_F(SavePipelineTest, FailuresSayWhereTheyHappened) {
    const editor::PieceTable table(std::string("text"));
    SaveFailure failure;
    EXPECT_FALSE(save_document(dir_.path("no/such/folder/x.txt"), plain(table), manager_, &failure));
    EXPECT_EQ(failure.stage, SaveFailure::Stage::Open);
    EXPECT_FALSE(failure.reason.empty());

    SaveSource missing = plain(table);
    missing.buffer = nullptr;
    EXPECT_FALSE(save_document(dir_.path("x.txt"), missing, manager_, &failure));
    EXPECT_EQ(failure.stage, SaveFailure::Stage::Writer);
    EXPECT_FALSE(fs::exists(dir_.path("x.txt")));
    EXPECT_TRUE(no_temporary_files());
}

// The caller's look at the target stops the save before the first byte and
// again after the last one, just before the rename; the file stays as the
// other writer left it and no temporary file is left behind.
TEST_F(SavePipelineTest, TheTargetCheckStopsTheSaveBeforeWritingAndBeforeTheRename) {
    const editor::PieceTable table(std::string("Привет, שלום, 世界 🙂\r\n"));
    for (const int refuse_at : {1, 2}) {
        const fs::path target = dir_.write("checked.txt", "the other program's text\n");
        int asked = 0;
        const TargetCheck check = [&]() -> std::optional<std::string> {
            ++asked;
            if (asked == refuse_at) return std::string("checked.txt changed on disk");
            return std::nullopt;
        };
        SaveFailure failure;
        EXPECT_FALSE(save_document(target, plain(table), manager_, &failure, check)) << refuse_at;
        EXPECT_EQ(asked, refuse_at);
        EXPECT_EQ(failure.stage, SaveFailure::Stage::TargetChanged);
        EXPECT_EQ(failure.reason, "checked.txt changed on disk");
        EXPECT_EQ(ScratchDir::read(target), "the other program's text\n");
        EXPECT_TRUE(no_temporary_files());
    }
    int asked = 0;
    const TargetCheck quiet = [&]() -> std::optional<std::string> {
        ++asked;
        return std::nullopt;
    };
    ASSERT_TRUE(save_document(dir_.path("checked.txt"), plain(table), manager_, nullptr, quiet));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ScratchDir::read(dir_.path("checked.txt")), table.substr(0, table.size()));
}

TEST_F(SavePipelineTest, AFifoTargetOrAMappedFileChangedOnDiskIsRefused) {
    const editor::PieceTable table(std::string("text\n"));
    const fs::path fifo = dir_.path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SaveFailure failure;
    EXPECT_FALSE(save_document(fifo, plain(table), manager_, &failure));
    EXPECT_EQ(failure.stage, SaveFailure::Stage::Open);
    EXPECT_EQ(failure.reason, "not a regular file");
    EXPECT_TRUE(fs::is_fifo(fifo));

    std::string lines;
    while (lines.size() < (2u << 20)) lines += "\xce\xb3\xcf\x81\xce\xb1\xce\xbc\xce\xbc\xce\xae line\n";
    const fs::path source = dir_.write("mapped.txt", lines);
    editor::PieceTable mapped;
    ASSERT_TRUE(mapped.load_from_file(source, 1));
    ASSERT_TRUE(mapped.is_mapped());
    fs::resize_file(source, lines.size() - 300);  // inside the last page: no fault, NUL bytes
    const fs::path target = dir_.write("target.txt", "untouched");
    EXPECT_FALSE(save_document(target, plain(mapped), manager_, &failure));
    EXPECT_EQ(failure.stage, SaveFailure::Stage::ChangedOnDisk);
    EXPECT_NE(failure.reason.find("changed on disk"), std::string::npos) << failure.reason;
    EXPECT_EQ(ScratchDir::read(target), "untouched");
    EXPECT_TRUE(no_temporary_files());
}

TEST(SaveExtension, IsLowerCasedWithoutItsDot) {
    EXPECT_EQ(save_extension("/a/b/Notes.TXT"), "txt");
    EXPECT_EQ(save_extension("/a/b/archive.tar.GZ"), "gz");
    EXPECT_EQ(save_extension("/a/b/README"), "");
    EXPECT_EQ(save_extension("/a/b/.bashrc"), "");
    EXPECT_EQ(save_extension("/a/b/file.ÄB"), "Äb");  // ASCII letters only
}

}  // namespace
}  // namespace zun_app
