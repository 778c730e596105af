#include "editor/document/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/line_endings.h"

#include "editor/encoding/encoder.h"
#include "scratch_dir.h"
#include "socket_node.h"

namespace fs = std::filesystem;
using editor::Document;
using editor::DocumentMode;
using editor::EolKind;
using editor::encoding::TextEncoding;

namespace {

constexpr uint64_t kMiB = 1u << 20;

class DocumentTest : public ::testing::Test {
protected:
    fs::path path(const std::string& name) const { return scratch_.path(name); }
    fs::path put(const std::string& name, const std::string& bytes) const { return scratch_.write(name, bytes); }
    static std::string get(const fs::path& p) { return ScratchDir::read(p); }
    static std::string text_of(const Document& doc) { return doc.table.substr(0, doc.table.size()); }

    // Records every change a document sends.
    struct Recorder {
        std::vector<Document::Change> changes;
        Document::Subscription subscription;
        explicit Recorder(Document& doc)
            : subscription(doc.add_listener([this](const Document::Change& c) { changes.push_back(c); })) {}
        std::vector<uint32_t> kinds() const {
            std::vector<uint32_t> out;
            for (const auto& c : changes) out.push_back(c.kind);
            return out;
        }
    };

    ScratchDir scratch_;
    const fs::path& dir_ = scratch_.path();
};

// A file's bytes for a UTF-8 text with LF breaks, written in `encoding` with
// `eol` breaks.
std::string file_bytes(const std::string& lf_text, TextEncoding encoding, EolKind eol) {
    std::string with_eol = editor::apply_eol(lf_text, eol);
    editor::encoding::Encoder encoder;
    encoder.target = encoding;
    std::string out;  // the encoder writes the byte-order mark itself
    EXPECT_TRUE(encoder.feed(with_eol, out));
    EXPECT_TRUE(encoder.finish(out));
    return out;
}

// ---------------------------------------------------------------------------
// Undo, redo, groups and dirty state

TEST_F(DocumentTest, NewDocumentIsCleanEmptyNormal) {
    Document doc;
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(doc.table.size(), 0u);
    EXPECT_EQ(doc.mode, DocumentMode::Normal);
    EXPECT_EQ(doc.limits, editor::limits_for_mode(DocumentMode::Normal));
    EXPECT_EQ(doc.eol, EolKind::Lf);
    EXPECT_EQ(doc.encoding, TextEncoding::Utf8);
    EXPECT_FALSE(doc.keep_bytes);
    EXPECT_FALSE(doc.read_only());
    EXPECT_FALSE(doc.can_undo());
}

TEST_F(DocumentTest, DirtyFollowsIdentityWithTheCleanSnapshot) {
    Document doc;
    ASSERT_TRUE(doc.insert(0, "abc", 0));
    EXPECT_TRUE(doc.dirty());
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.dirty()) << "undo back to the saved state is clean";
    ASSERT_TRUE(doc.redo());
    EXPECT_TRUE(doc.dirty());

    // Erasing and retyping the same text is a new root: still dirty.
    doc.mark_saved_at(path("x.txt"));
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(doc.erase(1, 1, 0), "b");
    ASSERT_TRUE(doc.insert(1, "b", 0));
    EXPECT_EQ(text_of(doc), "abc");
    EXPECT_TRUE(doc.dirty());

    // Line endings and encoding count too.
    doc.mark_saved_at(path("x.txt"));
    ASSERT_TRUE(doc.set_eol(EolKind::Crlf));
    EXPECT_TRUE(doc.dirty());
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.dirty());
    ASSERT_TRUE(doc.set_encoding(TextEncoding::Utf16Le));
    EXPECT_TRUE(doc.dirty());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.encoding, TextEncoding::Utf8);
    EXPECT_FALSE(doc.dirty());
}

TEST_F(DocumentTest, UndoGroupsByKey) {
    struct Step {
        uint64_t key;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int undo_steps;  // undos needed to get back to ""
    };
    const std::vector<Case> cases = {
        {"same non-zero key joins", {{7, "a"}, {7, "b"}, {7, "c"}}, 1},
        {"key 0 splits", {{0, "a"}, {0, "b"}}, 2},
        {"different keys split", {{1, "a"}, {2, "b"}, {2, "c"}}, 2},
        {"returning to an older key splits", {{1, "a"}, {2, "b"}, {1, "c"}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        for (const Step& s : c.steps) ASSERT_TRUE(doc.insert(doc.table.size(), s.text, s.key));
        int undos = 0;
        while (doc.undo()) ++undos;
        EXPECT_EQ(undos, c.undo_steps);
        EXPECT_EQ(text_of(doc), "");
    }

    // Undo resets the group: the next edit with the same key is a new step.
    Document doc;
    ASSERT_TRUE(doc.insert(0, "a", 5));
    ASSERT_TRUE(doc.insert(1, "b", 5));
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.insert(0, "x", 5));
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(text_of(doc), "");
}

TEST_F(DocumentTest, NewEditClearsRedo) {
    Document doc;
    ASSERT_TRUE(doc.insert(0, "one", 0));
    ASSERT_TRUE(doc.insert(3, " two", 0));
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.can_redo());
    ASSERT_TRUE(doc.insert(3, " three", 0));
    EXPECT_FALSE(doc.can_redo());
    EXPECT_FALSE(doc.redo());
    EXPECT_EQ(text_of(doc), "one three");
}

TEST_F(DocumentTest, EditsAtTheEdges) {
    Document doc;
    Recorder rec(doc);
    EXPECT_FALSE(doc.insert(0, "", 1)) << "empty insert";
    ASSERT_TRUE(doc.insert(100, "abc", 0)) << "past the end appends";
    EXPECT_EQ(rec.changes.back().offset, 0u);
    EXPECT_EQ(doc.erase(3, 1, 0), "") << "erase at the end";
    EXPECT_EQ(doc.erase(1, 0, 0), "") << "length 0";
    EXPECT_EQ(rec.changes.size(), 1u) << "no change sent for edits that did nothing";
    EXPECT_EQ(doc.erase(1, 100, 0), "bc") << "clamped to the end";
    EXPECT_EQ(text_of(doc), "a");
}

// ---------------------------------------------------------------------------
// Listeners

TEST_F(DocumentTest, ListenersReceiveEveryKindOfChange) {
    Document doc;
    Recorder rec(doc);
    ASSERT_TRUE(doc.insert(0, "hello", 0));
    EXPECT_EQ(doc.erase(1, 3, 0), "ell");
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.set_eol(EolKind::Cr));
    EXPECT_FALSE(doc.set_eol(EolKind::Cr)) << "unchanged kind";
    ASSERT_TRUE(doc.set_encoding(TextEncoding::Cp866));
    doc.ingest_index_block(0, {}, 12345);
    doc.replace_all("x");
    EXPECT_TRUE(doc.load(put("f.txt", "y")));

    using C = Document::Change;
    EXPECT_THAT(rec.kinds(), ::testing::ElementsAre(C::kInsert, C::kErase, C::kReset, C::kReset, C::kLineEndings,
                                                    C::kEncoding, C::kLineIndex, C::kReset, C::kReset));
    EXPECT_EQ(rec.changes[0].offset, 0u);
    EXPECT_EQ(rec.changes[0].text, "hello");
    EXPECT_EQ(rec.changes[1].offset, 1u);
    EXPECT_EQ(rec.changes[1].text, "ell");
}

TEST_F(DocumentTest, ListenerRemovedDuringNotificationIsNotCalled) {
    Document doc;
    int first_calls = 0;
    int second_calls = 0;
    int added_calls = 0;
    Document::Subscription second;
    Document::Subscription added;
    Document::Subscription first = doc.add_listener([&](const Document::Change&) {
        ++first_calls;
        second.reset();
        if (!added.live()) added = doc.add_listener([&](const Document::Change&) { ++added_calls; });
    });
    second = doc.add_listener([&](const Document::Change&) { ++second_calls; });
    ASSERT_TRUE(doc.insert(0, "a", 0));
    EXPECT_EQ(first_calls, 1);
    EXPECT_EQ(second_calls, 0);
    EXPECT_EQ(added_calls, 0) << "a listener added during a notification hears the next one";
    ASSERT_TRUE(doc.insert(0, "b", 0));
    EXPECT_EQ(added_calls, 1);
}

TEST_F(DocumentTest, ListenerMayDestroyTheDocument) {
    auto doc = std::make_unique<Document>();
    int later_calls = 0;
    Document::Subscription killer = doc->add_listener([&](const Document::Change&) { doc.reset(); });
    Document::Subscription later = doc->add_listener([&](const Document::Change&) { ++later_calls; });
    Document* raw = doc.get();
    EXPECT_TRUE(raw->insert(0, "a", 0));
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(later_calls, 0);
    EXPECT_FALSE(later.live());
    later.reset();  // harmless once the document is gone
}

TEST_F(DocumentTest, SubscriptionHandles) {
    Document doc;
    Document::Subscription empty = doc.add_listener(Document::Callback());
    EXPECT_FALSE(empty.live()) << "an empty callback is refused";
    ASSERT_TRUE(doc.insert(0, "a", 0)) << "and nothing throws on notification";

    int calls = 0;
    Document::Subscription one = doc.add_listener([&](const Document::Change&) { ++calls; });
    Document::Subscription moved(std::move(one));
    EXPECT_FALSE(one.live());
    EXPECT_TRUE(moved.live());
    ASSERT_TRUE(doc.insert(0, "b", 0));
    EXPECT_EQ(calls, 1);
    int other_calls = 0;
    Document::Subscription other = doc.add_listener([&](const Document::Change&) { ++other_calls; });
    moved = std::move(other);  // drops the first registration
    ASSERT_TRUE(doc.insert(0, "c", 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other_calls, 1);

    std::optional<Document::Subscription> outlives;
    {
        Document short_lived;
        outlives.emplace(short_lived.add_listener([](const Document::Change&) {}));
        EXPECT_TRUE(outlives->live());
    }
    EXPECT_FALSE(outlives->live());
}

// ---------------------------------------------------------------------------
// Loading and saving small files

TEST_F(DocumentTest, UnchangedFileSavesByteIdenticalInEveryEncodingAndLineEnding) {
    struct Sample {
        TextEncoding encoding;
        std::string text;  // UTF-8, LF
    };
    const std::vector<Sample> samples = {
        {TextEncoding::Utf8, "Привет, мир\nsecond line 😀\n\nlast"},
        {TextEncoding::Utf8Bom, "Grüße\nzwei\n"},
        {TextEncoding::Utf16Le, "Привет 😀\nline two\nend\n"},
        {TextEncoding::Utf16Be, "Ünïcödé\nline\n"},
        {TextEncoding::Windows1251, "Съешь же ещё этих мягких французских булок\nда выпей чаю €\n"},
        {TextEncoding::Cp866, "Широкая электрификация южных губерний\nдаст мощный толчок\n"},
        {TextEncoding::Windows1252, "Voilà café crème\nœuvre €\n"},
    };
    int n = 0;
    for (const Sample& s : samples) {
        for (EolKind eol : {EolKind::Lf, EolKind::Crlf, EolKind::Cr}) {
            SCOPED_TRACE(std::string(editor::encoding::to_id(s.encoding)) + " eol " +
                         std::to_string(static_cast<int>(eol)));
            const std::string bytes = file_bytes(s.text, s.encoding, eol);
            const fs::path source = put("in" + std::to_string(n) + ".txt", bytes);
            const fs::path copy = path("out" + std::to_string(n) + ".txt");
            ++n;
            for (bool forced : {true, false}) {
                Document doc;
                ASSERT_EQ(doc.load(source, forced ? std::optional(s.encoding) : std::nullopt), Document::kLoadOk);
                EXPECT_FALSE(doc.keep_bytes);
                EXPECT_FALSE(doc.dirty());
                EXPECT_EQ(doc.eol, eol);
                EXPECT_EQ(doc.path, source);
                if (forced) {
                    EXPECT_EQ(doc.encoding, s.encoding);
                    EXPECT_EQ(text_of(doc), s.text) << "decoded and normalised to LF";
                }
                Document::SaveFailure failure;
                ASSERT_TRUE(doc.save(copy, &failure)) << failure.message;
                EXPECT_EQ(get(copy), bytes);
                EXPECT_EQ(doc.path, copy);
                EXPECT_FALSE(doc.dirty());
            }
        }
    }
}

TEST_F(DocumentTest, MixedLineEndingsSaveAsTheDominantKind) {
    const fs::path source = put("mixed.txt", "a\r\nb\nc\r\nd\re");
    Document doc;
    ASSERT_TRUE(doc.load(source));
    EXPECT_EQ(doc.eol, EolKind::Crlf);
    EXPECT_EQ(text_of(doc), "a\nb\nc\nd\ne");
    ASSERT_TRUE(doc.save({}));
    EXPECT_EQ(get(source), "a\r\nb\r\nc\r\nd\r\ne");
}

TEST_F(DocumentTest, EditedSaveConvertsAndKeepsTheFileMode) {
    const fs::path source = put("edit.txt", file_bytes("строка\n", TextEncoding::Windows1251, EolKind::Crlf));
    ASSERT_EQ(::chmod(source.c_str(), 0600), 0);
    Document doc;
    ASSERT_EQ(doc.load(source, TextEncoding::Windows1251), Document::kLoadOk);
    ASSERT_TRUE(doc.insert(doc.table.size(), "ещё\n", 0));
    EXPECT_TRUE(doc.dirty());
    ASSERT_TRUE(doc.save({}));
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(get(source), file_bytes("строка\nещё\n", TextEncoding::Windows1251, EolKind::Crlf));
    struct stat st {};
    ASSERT_EQ(::stat(source.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(DocumentTest, InferLanguage) {
    struct Case {
        const char* path;
        const char* language;
    };
    for (Case c : {Case{"/a/b/main.CPP", "cpp"}, Case{"notes.Md", "md"}, Case{"archive.tar.GZ", "gz"},
                   Case{"Makefile", ""}, Case{"/x/.bashrc", ""}, Case{"dot.", ""}}) {
        EXPECT_EQ(Document::infer_language(c.path), c.language) << c.path;
    }
    Document doc;
    ASSERT_TRUE(doc.load(put("Script.PY", "x")));
    EXPECT_EQ(doc.language, "py");
}

TEST_F(DocumentTest, ReplaceAllResetsStateAndPicksTheMode) {
    Document doc;
    ASSERT_TRUE(doc.insert(0, "old", 0));
    Recorder rec(doc);
    doc.replace_all(std::string(5 * kMiB, 'x') + "\r\n", TextEncoding::Windows1252);
    EXPECT_EQ(doc.mode, DocumentMode::LargeText);
    EXPECT_EQ(doc.eol, EolKind::Crlf);
    EXPECT_EQ(doc.encoding, TextEncoding::Windows1252);
    EXPECT_FALSE(doc.dirty());
    EXPECT_FALSE(doc.can_undo());
    EXPECT_EQ(rec.kinds(), std::vector<uint32_t>{Document::Change::kReset});
    EXPECT_EQ(doc.table.line_count(), 2u);

    // The mode is not re-evaluated while the text shrinks.
    EXPECT_EQ(doc.erase(0, 5 * kMiB, 0).size(), 5 * kMiB);
    EXPECT_EQ(doc.mode, DocumentMode::LargeText);
}

TEST_F(DocumentTest, ReplaceAllKeepingLineBreaksLeavesEveryCrInPlace) {
    Document doc;
    ASSERT_TRUE(doc.insert(0, "old", 0));
    Recorder rec(doc);
    const std::string text = "имя,\"a\r\nb\"\r\nлоне\rcr\n";
    doc.replace_all_keeping_line_breaks(text, TextEncoding::Utf8Bom);
    EXPECT_EQ(text_of(doc), text);
    EXPECT_EQ(doc.eol, EolKind::Crlf) << "two CR LF against one lone CR and one LF";
    EXPECT_EQ(doc.encoding, TextEncoding::Utf8Bom);
    EXPECT_FALSE(doc.dirty());
    EXPECT_FALSE(doc.can_undo());
    EXPECT_EQ(rec.kinds(), std::vector<uint32_t>{Document::Change::kReset});
}

TEST_F(DocumentTest, FirstUnmappable) {
    Document doc;
    doc.replace_all("ab€\nc✓d", TextEncoding::Windows1251);
    std::optional<editor::encoding::Unmappable> bad = doc.first_unmappable();
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->offset, std::string("ab€\nc").size());
    EXPECT_EQ(bad->code_point, 0x2713u);
    EXPECT_FALSE(bad->invalid_byte);

    doc.replace_all("ab€\n", TextEncoding::Windows1251);
    EXPECT_FALSE(doc.first_unmappable()) << "the euro sign is 0x88 in windows-1251";
    doc.replace_all("\xFF ok", TextEncoding::Utf8);
    EXPECT_FALSE(doc.first_unmappable()) << "UTF-8 targets hold anything";
    doc.replace_all("ok \xFF", TextEncoding::Utf16Le);
    bad = doc.first_unmappable();
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->invalid_byte);
    EXPECT_EQ(bad->offset, 3u);
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(DocumentTest, FailedLoadKeepsPreviousContentAndTellsWhy) {
    const fs::path good = put("good.txt", "kept\r\n");
    Document doc;
    ASSERT_TRUE(doc.load(good));
    ASSERT_TRUE(doc.insert(0, "edited ", 0));
    Recorder rec(doc);

    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    put("odd.txt", std::string("\xFF\xFE" "a", 3));
    fs::create_directory(path("folder"));
    struct Case {
        fs::path source;
        std::optional<TextEncoding> forced;
        int status;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {path("missing.txt"), std::nullopt, Document::kLoadReadFailed, "No such file"},
        {path("fifo"), std::nullopt, Document::kLoadReadFailed, "not a regular file"},
        {path("folder"), std::nullopt, Document::kLoadReadFailed, "not a regular file"},
        {path("odd.txt"), TextEncoding::Utf16Le, Document::kLoadDecodeFailed, "utf-16le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.string());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(doc.load(c.source, c.forced), c.status);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "nothing blocks";
        EXPECT_THAT(doc.load_error(), ::testing::HasSubstr(c.reason));
        EXPECT_TRUE(doc.last_load_failed());
        EXPECT_EQ(text_of(doc), "edited kept\n");
        EXPECT_EQ(doc.path, good);
        EXPECT_EQ(doc.eol, EolKind::Crlf);
        EXPECT_TRUE(doc.can_undo());
        EXPECT_TRUE(doc.dirty());
    }
    EXPECT_TRUE(rec.changes.empty());
    EXPECT_TRUE(doc.load(good));
    EXPECT_FALSE(doc.last_load_failed());
    EXPECT_EQ(doc.load_error(), "");
}

TEST_F(DocumentTest, SavingOverAPathWhoseLoadFailedIsRefused) {
    // The constructor's load fails: the document is empty, dirty and refuses
    // to overwrite the file it could not read.
    const fs::path unreadable = path("later.txt");
    Document doc(unreadable);
    EXPECT_TRUE(doc.last_load_failed());
    EXPECT_TRUE(doc.dirty());
    EXPECT_EQ(doc.table.size(), 0u);
    put("later.txt", "precious");
    Document::SaveFailure failure;
    EXPECT_FALSE(doc.save(unreadable, &failure));
    EXPECT_EQ(failure.stage, Document::SaveFailure::Stage::LastLoadFailed);
    EXPECT_EQ(get(unreadable), "precious");
    // Another path is fine, and a successful load lifts the refusal.
    EXPECT_TRUE(doc.save(path("elsewhere.txt")));
    EXPECT_FALSE(doc.save(unreadable));
    ASSERT_TRUE(doc.load(unreadable));
    ASSERT_TRUE(doc.insert(0, "more ", 0));
    EXPECT_TRUE(doc.save({}));
    EXPECT_EQ(get(unreadable), "more precious");
}

TEST_F(DocumentTest, SaveFailuresKeepTheDocumentDirtyAndSayWhy) {
    Document doc;
    Document::SaveFailure failure;
    EXPECT_FALSE(doc.save({}, &failure)) << "no path anywhere";
    EXPECT_EQ(failure.stage, Document::SaveFailure::Stage::NoTarget);

    ASSERT_TRUE(doc.insert(0, "text", 0));
    EXPECT_FALSE(doc.save(path("no-such-folder/f.txt"), &failure));
    EXPECT_EQ(failure.stage, Document::SaveFailure::Stage::Writer);
    EXPECT_EQ(failure.writer_stage, editor::AtomicFileWriter::Stage::Open);
    EXPECT_EQ(failure.error, ENOENT);
    EXPECT_THAT(failure.message, ::testing::HasSubstr("No such file"));
    EXPECT_TRUE(doc.dirty());
    EXPECT_TRUE(doc.path.empty());

    const fs::path target = put("cp866.txt", "old");
    doc.replace_all("ok € no", TextEncoding::Cp866);
    ASSERT_TRUE(doc.insert(0, "x", 0));
    EXPECT_FALSE(doc.save(target, &failure));
    EXPECT_EQ(failure.stage, Document::SaveFailure::Stage::Encoding);
    EXPECT_THAT(failure.message, ::testing::HasSubstr("U+20AC"));
    EXPECT_EQ(get(target), "old");
    EXPECT_TRUE(doc.dirty());
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
    }
}

// ---------------------------------------------------------------------------
// Large files: mapping, decoding and size modes

TEST_F(DocumentTest, LargeFilesAreMappedOrDecodedByEncoding) {
    // 5 MiB of UTF-8 with CRLF: mapped, raw, editable.
    std::string lines;
    while (lines.size() < 5 * kMiB) lines += "line of text число\r\n";
    const fs::path utf8 = put("big-utf8.txt", lines);
    {
        Document doc;
        ASSERT_EQ(doc.load(utf8, std::nullopt), Document::kLoadOk);
        EXPECT_TRUE(doc.keep_bytes);
        EXPECT_TRUE(doc.table.is_mapped());
        EXPECT_EQ(doc.encoding, TextEncoding::Utf8);
        EXPECT_EQ(doc.eol, EolKind::Crlf);
        EXPECT_EQ(doc.mode, DocumentMode::LargeText);
        EXPECT_FALSE(doc.read_only());
        EXPECT_FALSE(doc.set_encoding(TextEncoding::Windows1251)) << "raw bytes keep their encoding";
        EXPECT_FALSE(doc.set_eol(EolKind::Lf)) << "raw bytes keep their line endings";
        EXPECT_EQ(doc.eol, EolKind::Crlf);
        EXPECT_FALSE(doc.dirty());
        ASSERT_TRUE(doc.save(path("copy-utf8.txt")));
        EXPECT_TRUE(get(path("copy-utf8.txt")) == lines) << "raw bytes saved unchanged";
        ASSERT_TRUE(doc.insert(0, "head\r\n", 0));
        ASSERT_TRUE(doc.save(utf8)) << "over the mapped file itself";
        EXPECT_TRUE(get(utf8) == "head\r\n" + lines);
        EXPECT_EQ(doc.table.substr(doc.table.size() - 8, 8), lines.substr(lines.size() - 8))
            << "the mapping still reads the replaced file";
    }

    // 5 MiB of ASCII in UTF-16LE: decoded whole; its UTF-8 text is half the
    // size, so the mode is Normal.
    const std::string ascii_text(5 * kMiB / 2, 'a');
    const fs::path utf16 = put("big-utf16.txt", file_bytes(ascii_text, TextEncoding::Utf16Le, EolKind::Lf));
    {
        Document doc;
        ASSERT_EQ(doc.load(utf16, std::nullopt), Document::kLoadOk);
        EXPECT_FALSE(doc.keep_bytes);
        EXPECT_EQ(doc.encoding, TextEncoding::Utf16Le);
        EXPECT_EQ(doc.table.size(), ascii_text.size());
        EXPECT_EQ(doc.mode, DocumentMode::Normal);
        EXPECT_TRUE(doc.set_encoding(TextEncoding::Utf8));
    }

    // 3 MiB of windows-1251 Cyrillic doubles in UTF-8: LargeText.
    std::string cyrillic;
    while (cyrillic.size() < 3 * kMiB) cyrillic += "\xCF\xF0\xE8\xE2\xE5\xF2 ";
    const fs::path cp1251 = put("small-1251.txt", cyrillic);
    {
        Document doc;
        ASSERT_EQ(doc.load(cp1251, std::nullopt), Document::kLoadOk);
        EXPECT_EQ(doc.encoding, TextEncoding::Windows1251);
        EXPECT_FALSE(doc.keep_bytes);
        EXPECT_GT(doc.table.size(), 4 * kMiB);
        EXPECT_EQ(doc.mode, DocumentMode::LargeText);
        ASSERT_TRUE(doc.save(path("copy-1251.txt")));
        EXPECT_TRUE(get(path("copy-1251.txt")) == cyrillic);
    }

    // A UTF-16 mark whose content does not decode: the prefix guess fails and
    // full detection takes over.
    std::string broken = "\xFF\xFE";
    broken += std::string(5 * kMiB, 'b');
    broken += 'c';  // odd length after the mark
    const fs::path odd = put("big-odd.txt", broken);
    {
        Document doc;
        ASSERT_EQ(doc.load(odd, std::nullopt), Document::kLoadOk);
        EXPECT_NE(doc.encoding, TextEncoding::Utf16Le);
        EXPECT_FALSE(doc.keep_bytes);
        EXPECT_EQ(doc.load(odd, TextEncoding::Utf16Le), Document::kLoadDecodeFailed) << "forced: no retry";
    }
}

TEST_F(DocumentTest, ALargeSingleByteFileDecodesFromItsMappingAndSavesItsExactBytes) {
    // 13 MiB of windows-1251 CR LF lines holding every byte value but CR and
    // LF, so that chunks of the decode end at every kind of byte.
    std::string line;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n') line += static_cast<char>(b);
    }
    line += " \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \x88\r\n";  // "Привет, мир €"
    std::string bytes;
    while (bytes.size() < 13 * kMiB) bytes += line;
    const fs::path source = put("big-1251.txt", bytes);
    Document doc;
    ASSERT_EQ(doc.load(source, TextEncoding::Windows1251), Document::kLoadOk);
    EXPECT_FALSE(doc.keep_bytes);
    EXPECT_EQ(doc.encoding, TextEncoding::Windows1251);
    EXPECT_EQ(doc.eol, EolKind::Crlf);
    std::string expected = *editor::encoding::decode(bytes, TextEncoding::Windows1251);
    editor::normalize_to_lf(expected);
    ASSERT_EQ(doc.table.size(), expected.size());
    EXPECT_TRUE(doc.table.substr(0, doc.table.size()) == expected);
    EXPECT_EQ(doc.table.line_count(), bytes.size() / line.size() + 1);
    ASSERT_TRUE(doc.save(path("copy-big-1251.txt")));
    EXPECT_TRUE(get(path("copy-big-1251.txt")) == bytes);
}

TEST_F(DocumentTest, SavingAMappedFileTruncatedUnderneathFailsCleanly) {
    std::string lines;
    while (lines.size() < 6 * kMiB) lines += "a line that will vanish\n";
    const fs::path source = put("shrinking.txt", lines);
    Document doc;
    ASSERT_TRUE(doc.load(source));
    ASSERT_TRUE(doc.table.is_mapped());
    ASSERT_TRUE(doc.insert(3 * kMiB, "an edit in the middle\n", 0));  // small pieces as well as large ones
    ASSERT_EQ(::truncate(source.c_str(), 0), 0);

    const fs::path target = put("target.txt", "untouched");
    Document::SaveFailure failure;
    EXPECT_FALSE(doc.save(target, &failure));
    EXPECT_EQ(failure.stage, Document::SaveFailure::Stage::ChangedOnDisk) << failure.message;
    EXPECT_EQ(get(target), "untouched");
    EXPECT_TRUE(doc.dirty());
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
    }
}

// A sparse file of 1 GiB costs no disk and maps at once.
fs::path make_sparse(const fs::path& p, const std::string& head, uint64_t size) {
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << head;
    }
    fs::resize_file(p, size);
    return p;
}

TEST_F(DocumentTest, RawBytesInAnotherEncodingAreReadOnly) {
    const fs::path huge = make_sparse(path("huge.txt"), "first line\nsecond\n", uint64_t{1} << 30);
    for (TextEncoding forced : {TextEncoding::Windows1251, TextEncoding::Utf16Le}) {
        SCOPED_TRACE(std::string(editor::encoding::to_id(forced)));
        Document doc;
        ASSERT_EQ(doc.load(huge, forced), Document::kLoadOk);
        EXPECT_TRUE(doc.keep_bytes);
        EXPECT_EQ(doc.encoding, forced);
        EXPECT_EQ(doc.mode, DocumentMode::HugeSlice);
        EXPECT_TRUE(doc.read_only());
        EXPECT_EQ(doc.read_only_reason(), "not decoded");
        Recorder rec(doc);
        EXPECT_FALSE(doc.insert(0, "x", 0));
        EXPECT_EQ(doc.erase(0, 1, 0), "");
        EXPECT_FALSE(doc.set_eol(EolKind::Crlf));
        EXPECT_TRUE(rec.changes.empty());
        EXPECT_TRUE(doc.table.is_progressive()) << "nothing completed the index";
        EXPECT_FALSE(doc.dirty());
    }
    // Detected as UTF-8 it stays editable.
    Document doc;
    ASSERT_EQ(doc.load(huge, std::nullopt), Document::kLoadOk);
    EXPECT_EQ(doc.encoding, TextEncoding::Utf8);
    EXPECT_EQ(doc.mode, DocumentMode::HugeSlice);
    EXPECT_FALSE(doc.read_only());
    EXPECT_EQ(doc.read_only_reason(), "");
}

// ---------------------------------------------------------------------------
// The background line index

TEST_F(DocumentTest, IngestingEveryBlockCompletesTheIndexAndKeepsTheDocumentClean) {
    std::string lines;
    for (int i = 0; lines.size() < 5 * kMiB + 123; ++i) lines += "row " + std::to_string(i) + "\n";
    const fs::path source = put("rows.txt", lines);
    Document doc;
    ASSERT_TRUE(doc.load(source));
    ASSERT_TRUE(doc.table.is_progressive());
    Recorder rec(doc);

    EXPECT_FALSE(doc.ingest_index_block(1, {}, doc.table.version() + 1000)) << "stale version";
    ASSERT_EQ(rec.changes.size(), 1u) << "a stale block still notifies";
    EXPECT_EQ(rec.changes[0].kind, Document::Change::kLineIndex);

    const uint64_t blocks = doc.table.index_block_count();
    ASSERT_EQ(blocks, 6u);
    bool completed = false;
    for (uint64_t b = blocks; b-- > 1;) {
        completed = doc.ingest_index_block(b, editor::scan_block(doc.table.original_block_bytes(b)),
                                           doc.table.version());
        EXPECT_EQ(completed, b == 1);
    }
    EXPECT_TRUE(completed);
    EXPECT_FALSE(doc.table.is_progressive());
    EXPECT_FALSE(doc.dirty()) << "the clean state follows the rebuilt root";
    EXPECT_EQ(doc.table.line_count(), static_cast<uint32_t>(std::count(lines.begin(), lines.end(), '\n') + 1));
    EXPECT_EQ(rec.changes.size(), 1 + (blocks - 1));
}

TEST_F(DocumentTest, FirstEditCompletesTheIndexBeforeTheUndoState) {
    std::string lines;
    for (int i = 0; lines.size() < 5 * kMiB; ++i) lines += "entry " + std::to_string(i) + "\n";
    const fs::path source = put("entries.txt", lines);
    const uint32_t exact_lines = static_cast<uint32_t>(std::count(lines.begin(), lines.end(), '\n') + 1);
    Document doc;
    ASSERT_TRUE(doc.load(source));
    ASSERT_TRUE(doc.table.is_progressive());
    Recorder rec(doc);
    ASSERT_TRUE(doc.insert(0, "new\n", 0));
    EXPECT_THAT(rec.kinds(), ::testing::ElementsAre(Document::Change::kLineIndex, Document::Change::kInsert));
    EXPECT_EQ(doc.table.line_count(), exact_lines + 1);
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(doc.table.line_count(), exact_lines) << "undo returns to a root with exact counts";
    EXPECT_EQ(doc.table.offset_of_line(1), lines.find('\n') + 1);
}

TEST_F(DocumentTest, SetEolOnAProgressiveTextCompletesTheIndexFirst) {
    std::string lines;
    for (int i = 0; lines.size() < 64 * 1024; ++i) lines += "item " + std::to_string(i) + "\n";
    const uint32_t exact_lines = static_cast<uint32_t>(std::count(lines.begin(), lines.end(), '\n') + 1);
    Document doc;
    doc.table.seed_progressive(lines, 4096);
    doc.mark_saved_at(path("p.txt"));
    ASSERT_TRUE(doc.table.is_progressive());
    for (auto step : {+[](Document& d) { return d.set_eol(EolKind::Crlf); },
                      +[](Document& d) { return d.set_encoding(TextEncoding::Utf16Be); }}) {
        ASSERT_TRUE(step(doc));
        EXPECT_FALSE(doc.table.is_progressive());
        ASSERT_TRUE(doc.undo());
        EXPECT_FALSE(doc.dirty()) << "clean and history name the completed root";
        EXPECT_EQ(doc.table.line_count(), exact_lines);
        EXPECT_TRUE(doc.table.verify_invariants());
    }
}

TEST_F(DocumentTest, RestoreIndexFromSidecar) {
    std::string lines;
    for (int i = 0; lines.size() < 5 * kMiB; ++i) lines += "cached " + std::to_string(i) + "\n";
    const fs::path source = put("cached.txt", lines);
    auto full_index = [&] {
        editor::BufferLineIndex index;
        index.scan_original(lines);
        return index;
    };
    Document doc;
    ASSERT_TRUE(doc.load(source));
    Recorder rec(doc);
    editor::BufferLineIndex wrong;
    wrong.scan_original(std::string_view(lines).substr(0, lines.size() - 1));
    EXPECT_FALSE(doc.restore_index_from_sidecar(std::move(wrong))) << "an index of other bytes";
    EXPECT_TRUE(doc.table.is_progressive());

    ASSERT_TRUE(doc.restore_index_from_sidecar(full_index()));
    EXPECT_FALSE(doc.table.is_progressive());
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(rec.kinds(), std::vector<uint32_t>{Document::Change::kLineIndex});
    EXPECT_EQ(doc.table.line_count(), static_cast<uint32_t>(std::count(lines.begin(), lines.end(), '\n') + 1));

    ASSERT_TRUE(doc.insert(0, "x", 0));
    EXPECT_FALSE(doc.restore_index_from_sidecar(full_index())) << "an index never replaces an edited text";
    EXPECT_EQ(doc.table.substr(0, 8), "xcached ");
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Saving onto what is not a regular file, and mapped files that changed

std::vector<std::string> temp_files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
}

TEST_F(DocumentTest, SavingOntoAFifoOrASocketIsRefusedAndChangesNothing) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(make_socket_node(path("socket")));
    for (const char* name : {"fifo", "socket"}) {
        SCOPED_TRACE(name);
        Document doc;
        ASSERT_TRUE(doc.insert(0, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d text\r\n", 0));
        Document::SaveFailure failure;
        EXPECT_FALSE(doc.save(path(name), &failure));
        EXPECT_EQ(failure.stage, Document::SaveFailure::Stage::Writer);
        EXPECT_EQ(failure.writer_stage, editor::AtomicFileWriter::Stage::NotRegular);
        EXPECT_EQ(failure.message, "not a regular file");
        EXPECT_TRUE(doc.dirty());
        EXPECT_TRUE(doc.path.empty());
    }
    struct stat st {};
    ASSERT_EQ(::lstat(path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(path("socket").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_TRUE(temp_files_in(dir_).empty());
}

// 8 MiB of lines: mapped, and progressive.
std::string eight_mib_of_lines() {
    std::string lines;
    for (int i = 0; lines.size() < 8 * kMiB; ++i) {
        lines += "\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xba\xd0\xb0 " + std::to_string(i) + " \xe8\xa1\x8c\n";
    }
    lines.resize(8 * kMiB);
    return lines;
}

void append_to(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::app);
    out << bytes;
}

TEST_F(DocumentTest, SavingAMappedFileThatChangedOnDiskIsRefused) {
    const std::string lines = eight_mib_of_lines();
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        bool refused;
    };
    const Case cases[] = {
        // No fault: the lost bytes would read as NUL bytes.
        {"cut inside the last page", [&](const fs::path& p) { fs::resize_file(p, lines.size() - 300); }, true},
        // The lost pages fault when read.
        {"cut by whole pages", [&](const fs::path& p) { fs::resize_file(p, 3 * kMiB); }, true},
        {"grown", [&](const fs::path& p) { append_to(p, "appended by another program\n"); }, true},
        // The mapping keeps the old file, which is intact: saving writes it back.
        {"replaced by rename", [&](const fs::path& p) {
             put("replacement.txt", "another program's version\n");
             fs::rename(path("replacement.txt"), p);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = put("mapped.txt", lines);
        Document doc;
        ASSERT_TRUE(doc.load(source));
        ASSERT_TRUE(doc.table.is_mapped());
        ASSERT_TRUE(doc.insert(100, "edit\n", 0));
        c.change(source);
        const std::string on_disk = get(source);
        EXPECT_EQ(doc.table.original_changed_on_disk(), c.refused);

        Document::SaveFailure failure;
        const bool saved = doc.save({}, &failure);
        EXPECT_EQ(saved, !c.refused) << failure.message;
        if (c.refused) {
            EXPECT_EQ(failure.stage, Document::SaveFailure::Stage::ChangedOnDisk);
            EXPECT_THAT(failure.message, ::testing::HasSubstr("changed on disk while it was open"));
            EXPECT_EQ(get(source), on_disk);
            EXPECT_TRUE(doc.dirty());
            // What the mapping still holds is still offered.
            EXPECT_EQ(doc.table.substr(0, 100), lines.substr(0, 100));
        } else {
            EXPECT_EQ(get(source), lines.substr(0, 100) + "edit\n" + lines.substr(100));
            EXPECT_FALSE(doc.dirty());
        }
        EXPECT_TRUE(temp_files_in(dir_).empty());
    }
}

// The change check runs before the save; a file cut while the save is under
// way is caught by the read fault (whole pages) or by the check before the
// rename (inside the last page).
fs::path g_cut_path;
uint64_t g_cut_to = 0;
uint64_t cut_then_number() {
    fs::resize_file(g_cut_path, g_cut_to);
    return editor::detail::random_temp_number();
}

TEST_F(DocumentTest, AMappedFileCutWhileSavingIsNotSaved) {
    const std::string lines = eight_mib_of_lines();
    struct Case {
        uint64_t cut_to;
        Document::SaveFailure::Stage stage;
    };
    const Case cases[] = {
        {3 * kMiB, Document::SaveFailure::Stage::Read},
        {8 * kMiB - 300, Document::SaveFailure::Stage::ChangedOnDisk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut_to);
        const fs::path source = put("mapped.txt", lines);
        Document doc;
        ASSERT_TRUE(doc.load(source));
        ASSERT_TRUE(doc.table.is_mapped());
        const fs::path target = put("target.txt", "untouched");
        g_cut_path = source;
        g_cut_to = c.cut_to;
        const auto previous = editor::detail::set_temp_number_source(cut_then_number);
        Document::SaveFailure failure;
        EXPECT_FALSE(doc.save(target, &failure));
        editor::detail::set_temp_number_source(previous);
        EXPECT_EQ(failure.stage, c.stage) << failure.message;
        EXPECT_EQ(get(target), "untouched");
        EXPECT_TRUE(temp_files_in(dir_).empty());
    }
}

// ---------------------------------------------------------------------------
// Loading samples and maps one file

fs::path g_replace_path;
fs::path g_replacement;
void replace_after_sample(const fs::path& p) {
    if (p == g_replace_path) fs::rename(g_replacement, p);
}

TEST_F(DocumentTest, AFileReplacedWhileLoadingKeepsTheSampledFilesSettings) {
    // Sampled: UTF-8 with CR LF. The replacement: UTF-16 with LF breaks.
    std::string crlf;
    while (crlf.size() < 5 * kMiB) crlf += "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82 line\r\n";
    std::string lf;
    while (lf.size() < 3 * kMiB) lf += "other file\n";
    const fs::path source = put("doc.txt", crlf);
    g_replace_path = source;
    g_replacement = put("replacement.txt", file_bytes(lf, TextEncoding::Utf16Le, EolKind::Lf));
    const auto previous = editor::detail::set_load_sampled_hook(replace_after_sample);
    Document doc;
    const bool loaded = doc.load(source);
    editor::detail::set_load_sampled_hook(previous);
    ASSERT_TRUE(loaded) << doc.load_error();
    EXPECT_EQ(doc.eol, EolKind::Crlf);
    EXPECT_EQ(doc.encoding, TextEncoding::Utf8);
    EXPECT_TRUE(doc.keep_bytes);
    EXPECT_EQ(doc.table.size(), crlf.size());
    EXPECT_EQ(doc.table.substr(0, 64), crlf.substr(0, 64));
}

// ---------------------------------------------------------------------------
// The modified state after an edit and its reversal

// Tree priorities are random, so each row runs over 64 fresh documents.
TEST_F(DocumentTest, TypingAndDeletingACharacterLeavesTheDocumentModified) {
    const std::string text = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 first\r\nsecond \xe4\xb8\xad\xe6\x96\x87\r\nthird\r\n";
    const fs::path source = put("saved.txt", text);
    enum class Where { Start, Middle, End };
    for (const Where where : {Where::Start, Where::Middle, Where::End}) {
        SCOPED_TRACE(static_cast<int>(where));
        for (int round = 0; round < 64; ++round) {
            Document doc;
            ASSERT_TRUE(doc.load(source));
            ASSERT_FALSE(doc.dirty());
            const uint64_t at = where == Where::Start ? 0 : where == Where::Middle ? 10 : doc.table.size();
            ASSERT_TRUE(doc.insert(at, "x", 0));
            EXPECT_EQ(doc.erase(at, 1, 0), "x");
            EXPECT_TRUE(doc.dirty()) << "round " << round;
            ASSERT_TRUE(doc.undo());
            ASSERT_TRUE(doc.undo());
            EXPECT_FALSE(doc.dirty()) << "undo back to the saved state is clean";
        }
    }
}

}  // namespace
