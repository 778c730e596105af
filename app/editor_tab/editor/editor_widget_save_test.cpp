// Saving through the text tab: signals and bookkeeping, the unmappable
// question, byte-identical round trips of every encoding and line ending,
// failed writes that change nothing, write-protected targets and paths whose
// last load failed.
#include "app/editor_tab/editor/editor_widget.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QStringList>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace {

using editor::EolKind;
using editor::encoding::TextEncoding;
using zun_app::EditorWidget;
namespace fs = std::filesystem;

std::string text_of(const EditorWidget& tab) {
    const editor::PieceTable& table = tab.document()->table;
    return table.substr(0, table.size());
}

// Holds the process's file-size limit at 4 KiB while it lives: a write
// beyond it fails with EFBIG (the signal it would raise is ignored).
class SmallFileSizeLimit {
public:
    SmallFileSizeLimit() {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = previous_;
        small.rlim_cur = 4096;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, old_handler_);
    }
    SmallFileSizeLimit(const SmallFileSizeLimit&) = delete;
    SmallFileSizeLimit& operator=(const SmallFileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    struct rlimit previous_{};
    void (*old_handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

ino_t inode_of(const fs::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class EditorSaveTest : public ::testing::Test {
protected:
    std::unique_ptr<EditorWidget> make_tab() {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        tab->set_unmappable_question([this](const QString& text) {
            questions_ << text;
            return answer_;
        });
        QObject::connect(tab.get(), &EditorWidget::statusMessage, [this](const QString& m) { messages_ << m; });
        return tab;
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    editor::PluginManager plugins_;
    QStringList questions_;
    QStringList messages_;
    int answer_ = EditorWidget::kCancelSave;
};

TEST_F(EditorSaveTest, SaveNeedsAPathAndANewPathIsAnnouncedBeforeTheCleanState) {
    auto tab = make_tab();
    tab->edit_controller()->type_text(QString::fromUtf8("Привет, мир 🙂\n"));
    EXPECT_FALSE(tab->save());
    EXPECT_FALSE(tab->last_save_cancelled());
    EXPECT_TRUE(fs::is_empty(dir_.path()));

    QStringList signals_seen;
    QObject::connect(tab.get(), &EditorWidget::pathChanged, [&] { signals_seen << "path"; });
    QObject::connect(tab.get(), &EditorWidget::dirtyChanged,
                     [&](bool dirty) { signals_seen << (dirty ? "dirty" : "clean"); });
    const fs::path target = dir_.path("greeting.txt");
    ASSERT_TRUE(tab->save_as(target));
    EXPECT_EQ(signals_seen, (QStringList{"path", "clean"}));
    EXPECT_EQ(ScratchDir::read(target), "Привет, мир 🙂\n");
    EXPECT_EQ(tab->current_path(), target);
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_TRUE(tab->disk_stamp().valid);
    EXPECT_EQ(tab->disk_stamp().size, static_cast<int64_t>(fs::file_size(target)));
    ASSERT_NE(tab->file_watcher(), nullptr);
    EXPECT_EQ(tab->file_watcher()->files(), QStringList{QString::fromStdString(target.string())});

    tab->edit_controller()->type_text(QStringLiteral("x"));
    signals_seen.clear();
    ASSERT_TRUE(tab->save());
    EXPECT_EQ(signals_seen, QStringList{"clean"});
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

TEST_F(EditorSaveTest, ACharacterTheEncodingLacksIsAskedAboutAndUtf8IsOneUndoableStep) {
    // windows-1252 holds the euro sign (0x80) but not the arrow.
    const fs::path path = dir_.write("prices.txt", "Price \x80 5\nnext line\n");
    auto tab = make_tab();
    ASSERT_EQ(tab->load_file(path, TextEncoding::Windows1252), EditorWidget::kLoaded);
    ASSERT_EQ(text_of(*tab), "Price € 5\nnext line\n");
    tab->reveal_offset(std::string("Price € 5\nnext").size());
    tab->edit_controller()->type_text(QString::fromUtf8("→"));

    answer_ = EditorWidget::kCancelSave;
    EXPECT_FALSE(tab->save());
    EXPECT_TRUE(tab->last_save_cancelled());
    ASSERT_EQ(questions_.size(), 1);
    EXPECT_EQ(questions_[0], QString::fromUtf8("The character “→” (U+2192) on line 2 cannot be written in Windows-1252."));
    EXPECT_EQ(ScratchDir::read(path), "Price \x80 5\nnext line\n");

    answer_ = EditorWidget::kGoToCharacter;
    tab->reveal_offset(0);
    EXPECT_FALSE(tab->save());
    EXPECT_TRUE(tab->last_save_cancelled());
    const zun_app::Caret& caret = tab->view()->carets().primary();
    EXPECT_EQ(caret.head, std::string("Price € 5\nnext").size());
    EXPECT_EQ(caret.anchor, caret.head);

    answer_ = EditorWidget::kSaveAsUtf8;
    ASSERT_TRUE(tab->save());
    EXPECT_FALSE(tab->last_save_cancelled());
    EXPECT_EQ(ScratchDir::read(path), "Price € 5\nnext→ line\n");
    EXPECT_EQ(tab->current_encoding(), TextEncoding::Utf8);
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_EQ(tab->forced_encoding(), TextEncoding::Utf8) << "a reload reads what was written";

    tab->undo();
    EXPECT_EQ(tab->current_encoding(), TextEncoding::Windows1252);
    EXPECT_TRUE(tab->is_dirty());
    EXPECT_EQ(text_of(*tab), "Price € 5\nnext→ line\n");
}

TEST_F(EditorSaveTest, AnInvalidByteGetsTheByteFormAndUtf8IsNeverAsked) {
    auto tab = make_tab();
    tab->document()->replace_all(std::string("caf\xFF ok\nmore\n"), TextEncoding::Windows1252);
    EXPECT_FALSE(tab->save_as(dir_.path("bytes.txt")));
    ASSERT_EQ(questions_.size(), 1);
    EXPECT_EQ(questions_[0], "The byte 0xFF on line 1 cannot be written in Windows-1252.");
    EXPECT_FALSE(fs::exists(dir_.path("bytes.txt")));

    questions_.clear();
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf8Bom}) {
        auto utf8 = make_tab();
        utf8->document()->replace_all(std::string("caf\xFF → 漢字 🙂\n"), encoding);
        EXPECT_TRUE(utf8->save_as(dir_.path("utf8.txt")));
    }
    EXPECT_TRUE(questions_.isEmpty());
}

TEST_F(EditorSaveTest, EveryEncodingAndLineEndingSavesAnUneditedFileByteIdentical) {
    struct Case {
        TextEncoding encoding;
        std::string text;  // UTF-8, LF
    };
    const std::vector<Case> cases = {
        {TextEncoding::Utf8, "ascii, кириллица, עברית, 漢字, 🙂\nsecond\n"},
        {TextEncoding::Utf8Bom, "with a mark ✓\nsecond\n"},
        {TextEncoding::Utf16Le, "wide 漢字 🙂\nשלום\n"},
        {TextEncoding::Utf16Be, "big end 🚀\nline\n"},
        {TextEncoding::Windows1251, "Съешь же ещё этих мягких булок\nвторая\n"},
        {TextEncoding::Cp866, "ДОС строка\nещё\n"},
        {TextEncoding::Windows1252, "Café € naïve\nsecond\n"},
    };
    for (const Case& c : cases) {
        for (const EolKind eol : {EolKind::Lf, EolKind::Crlf, EolKind::Cr}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.encoding)) + "/" + std::to_string(static_cast<int>(eol)));
            const fs::path path = dir_.path("round.txt");
            auto writer = make_tab();
            writer->document()->replace_all(c.text, c.encoding);
            writer->set_eol(eol);
            ASSERT_TRUE(writer->save_as(path));
            const std::string written = ScratchDir::read(path);

            auto reader = make_tab();
            ASSERT_EQ(reader->load_file(path, c.encoding), EditorWidget::kLoaded);
            EXPECT_EQ(text_of(*reader), c.text);
            EXPECT_EQ(reader->current_eol(), eol);
            ASSERT_TRUE(reader->save());
            EXPECT_EQ(ScratchDir::read(path), written);
        }
    }
    EXPECT_TRUE(questions_.isEmpty());
}

TEST_F(EditorSaveTest, AMappedFileIsSavedAsItsBytesAndRefusesConversions) {
    std::string lines;
    while (lines.size() < (uint64_t{5} << 20)) lines += "mapped line ✓ with CR LF\r\n";
    const fs::path path = dir_.write("mapped.log", lines);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    ASSERT_TRUE(tab->document()->keep_bytes);
    EXPECT_FALSE(tab->can_convert_encoding());
    tab->set_encoding(TextEncoding::Windows1251);
    EXPECT_EQ(tab->current_encoding(), TextEncoding::Utf8);
    EXPECT_FALSE(tab->is_dirty());

    const fs::path copy = dir_.path("copy.log");
    ASSERT_TRUE(tab->save_as(copy)) << messages_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ScratchDir::read(copy), lines);

    auto small = make_tab();
    small->document()->replace_all("owned text\n", TextEncoding::Utf8);
    EXPECT_TRUE(small->can_convert_encoding());
    small->set_encoding(TextEncoding::Windows1251);
    EXPECT_EQ(small->current_encoding(), TextEncoding::Windows1251);
    EXPECT_TRUE(small->is_dirty());
}

// A failed write leaves the file, its inode and the tab as they were, and
// says why (the save road then offers Save As).
TEST_F(EditorSaveTest, AFailedWriteChangesNothingAndSaysWhy) {
    const std::string original = "the original text\n";
    const fs::path path = dir_.write("keep.txt", original);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    const ino_t inode = inode_of(path);
    tab->edit_controller()->type_text(QString::fromUtf8(std::string(64 * 1024, 'z').c_str()));
    ASSERT_TRUE(tab->is_dirty());

    const auto check_unchanged = [&] {
        EXPECT_FALSE(tab->last_save_cancelled());
        EXPECT_EQ(ScratchDir::read(path), original);
        EXPECT_EQ(inode_of(path), inode);
        EXPECT_TRUE(tab->is_dirty());
        ASSERT_FALSE(messages_.isEmpty());
        EXPECT_TRUE(messages_.back().startsWith("Could not save keep.txt: ")) << messages_.back().toStdString();
        std::error_code error;
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(dir_.path(), error)) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1u) << "no temporary file is left";
    };

    // A file-size limit below the text: the write fails with EFBIG.
    bool saved = true;
    {
        const SmallFileSizeLimit limit;
        ASSERT_TRUE(limit.ok());
        saved = tab->save();
    }
    EXPECT_FALSE(saved);
    check_unchanged();

    // A folder the user may not write (root is not stopped by it).
    if (::geteuid() != 0) {
        messages_.clear();
        fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(tab->save());
        fs::permissions(dir_.path(), fs::perms::owner_all);
        check_unchanged();
    }
}

TEST_F(EditorSaveTest, AWriteProtectedFileIsReplacedOnlyOnAnExplicitOverwriteAndKeepsItsMode) {
    const fs::path path = dir_.write("protected.conf", "setting = 1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->edit_controller()->type_text(QStringLiteral("# edited\n"));

    QStringList asked;
    bool overwrite = false;
    tab->set_overwrite_question([&](const QString& text) {
        asked << text;
        return overwrite;
    });
    EXPECT_FALSE(tab->save());
    EXPECT_TRUE(tab->last_save_cancelled());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "protected.conf is read-only. Overwrite it anyway? Its permissions stay as they are.");
    EXPECT_EQ(ScratchDir::read(path), "setting = 1\n");

    overwrite = true;
    ASSERT_TRUE(tab->save());
    EXPECT_EQ(ScratchDir::read(path), "# edited\nsetting = 1\n");
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);

    // A writable file is never asked about.
    asked.clear();
    const fs::path open = dir_.write("open.conf", "x\n");
    ASSERT_TRUE(tab->save_as(open));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(EditorSaveTest, APathWhoseLastLoadFailedIsNotSavedOver) {
    const fs::path good = dir_.write("good.txt", "good\n");
    const fs::path odd = dir_.write("odd.txt", std::string("\x41\x00\x42", 3));  // odd length: not UTF-16
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(good));
    ASSERT_NE(tab->load_file(odd, TextEncoding::Utf16Le), EditorWidget::kLoaded);
    EXPECT_TRUE(tab->last_load_failed());
    EXPECT_EQ(tab->current_path(), good) << "the previous document stays";

    messages_.clear();
    EXPECT_FALSE(tab->save_as(odd));
    EXPECT_FALSE(tab->last_save_cancelled()) << "the road goes on to Save As";
    EXPECT_EQ(ScratchDir::read(odd), std::string("\x41\x00\x42", 3));
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith("odd.txt could not be opened (")) << messages_[0].toStdString();

    EXPECT_TRUE(tab->save()) << "its own file is another path";
    ASSERT_TRUE(tab->load_file(good));
    EXPECT_FALSE(tab->last_load_failed());
    EXPECT_TRUE(tab->save_as(odd));
}

TEST_F(EditorSaveTest, ReadOnlyBlocksEditsAndEditCommandsReachTheController) {
    auto tab = make_tab();
    tab->edit_controller()->type_text(QStringLiteral("abc"));
    tab->set_read_only(true);
    EXPECT_TRUE(tab->is_read_only());
    tab->edit_controller()->type_text(QStringLiteral("d"));
    tab->paste();
    EXPECT_EQ(text_of(*tab), "abc");
    tab->set_read_only(false);
    tab->select_all();
    EXPECT_TRUE(tab->has_selection());
    tab->cut();
    EXPECT_EQ(text_of(*tab), "");
    tab->undo();
    EXPECT_EQ(text_of(*tab), "abc");
    tab->redo();
    EXPECT_EQ(text_of(*tab), "");
}

}  // namespace

namespace {

// A tab whose recovery banner waits for an answer.
class PendingRecoveryTab : public zun_app::EditorWidget {
public:
    using EditorWidget::EditorWidget;
    bool recovery_decision_pending() const override { return true; }
};

TEST_F(EditorSaveTest, WhileARecoveryDecisionWaitsNothingIsSaved) {
    const fs::path path = dir_.write("pending.txt", "on disk\n");
    PendingRecoveryTab tab(plugins_, nullptr);
    QObject::connect(&tab, &EditorWidget::statusMessage, [this](const QString& m) { messages_ << m; });
    ASSERT_TRUE(tab.load_file(path));
    EXPECT_TRUE(tab.is_dirty());
    EXPECT_FALSE(tab.save());
    EXPECT_TRUE(tab.last_save_cancelled()) << "no error box follows";
    EXPECT_EQ(messages_, QStringList{"Answer the recovery banner before saving"});
    EXPECT_EQ(ScratchDir::read(path), "on disk\n");
}

}  // namespace

namespace {

// Bytes of every value, line breaks of all three kinds among them, as a file
// of random bytes has them.
std::string random_bytes(size_t size) {
    std::string bytes;
    bytes.reserve(size);
    uint32_t state = 0x2545F491u;
    while (bytes.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes += static_cast<char>(state & 0xFF);
        if ((state >> 8) % 29 == 0) bytes += (state >> 16) % 2 ? "\r" : "\n";
    }
    return bytes;
}

// A character typed at the start and saved changes no other byte: every kind
// of line ending, mixed ones (kept as they stand, the segment says so), and a
// file opened as text in spite of looking binary. Where the text keeps its
// file's own breaks, Line Separators rewrites them as one undoable step.
TEST_F(EditorSaveTest, SavingChangesNoByteOutsideTheEdit) {
    struct Case {
        const char* name;
        std::string bytes;
        bool looks_binary;
        bool kept;   // the text holds the file's own breaks
        bool mixed;  // the segment says "Mixed"
    };
    const std::string lines = "Привет, мир 🙂|שלום עולם|漢字かな|" + std::string(100000, 'x') + "|end";
    const auto with = [&](const std::string& eol) {
        std::string text = lines;
        for (size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at)) text.replace(at, 1, eol);
        return text + eol;
    };
    const std::vector<Case> cases = {
        {"LF", with("\n"), false, false, false},
        {"CR LF", with("\r\n"), false, false, false},
        {"CR", with("\r"), false, false, false},
        {"CR LF with one LF line", with("\r\n") + "one LF line\n" + with("\r\n"), false, true, true},
        {"a lone CR inside CR LF", with("\r\n") + "lone\rcr\r\n", false, true, true},
        {"CR LF opened as binary", with("\r\n"), true, true, false},
        {"random bytes", random_bytes(256 * 1024), true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_.write("exact.bin", c.bytes);
        auto tab = make_tab();
        if (c.looks_binary) tab->keep_line_breaks();
        ASSERT_TRUE(tab->load_file(path));
        EXPECT_EQ(tab->line_breaks_kept(), c.kept);
        EXPECT_EQ(tab->eol_mixed(), c.mixed);
        tab->document()->insert(0, "Z", 0);
        ASSERT_TRUE(tab->save());
        const std::string saved = ScratchDir::read(path);
        ASSERT_GT(saved.size(), c.bytes.size());
        EXPECT_TRUE(saved.compare(saved.size() - c.bytes.size(), c.bytes.size(), c.bytes) == 0)
            << "a byte outside the edit changed";
        if (c.kept && !c.looks_binary) {
            const std::string before = text_of(*tab);
            tab->set_eol(EolKind::Lf);
            EXPECT_EQ(text_of(*tab).find('\r'), std::string::npos);
            EXPECT_TRUE(tab->is_dirty());
            ASSERT_TRUE(tab->save());
            EXPECT_EQ(ScratchDir::read(path).find('\r'), std::string::npos);
            tab->undo();
            EXPECT_EQ(text_of(*tab), before) << "one undo brings the file's own breaks back";
        }
    }
}

}  // namespace

namespace {

// UTF-16LE with its byte order mark.
std::string utf16le(const QString& text) {
    std::string bytes = "\xFF\xFE";
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

TEST_F(EditorSaveTest, MixedEndingsOfALargeDecodedFileAreUnifiedOnlyAfterSayingSoOnce) {
    QString text;
    while (text.size() < 3'000'000) text += QStringLiteral("Строка на русском, שלום, 漢字 😀\r\n");
    text += QStringLiteral("одна строка с LF\n");
    text += QStringLiteral("конец\r\n");
    const std::string bytes = utf16le(text);
    ASSERT_GE(bytes.size(), static_cast<size_t>(EditorWidget::kLargeFileBytes));
    const fs::path path = dir_.write("mixed-utf16.txt", bytes);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    EXPECT_FALSE(tab->line_breaks_kept());
    EXPECT_TRUE(tab->eol_mixed()) << "the segment says the file's endings are mixed";

    tab->document()->insert(0, "Z", 0);
    messages_.clear();
    ASSERT_TRUE(tab->save());
    ASSERT_EQ(messages_.filter(QStringLiteral("had mixed line endings")).size(), 1) << messages_.join('\n').toStdString();
    EXPECT_TRUE(messages_.filter(QStringLiteral("had mixed line endings"))[0].contains(QStringLiteral("CR LF")));
    const std::string saved = ScratchDir::read(path);
    EXPECT_EQ(saved, utf16le(QStringLiteral("Z") + QString(text).replace(QStringLiteral("LF\n"), QStringLiteral("LF\r\n"))));
    EXPECT_FALSE(tab->eol_mixed()) << "the file on disk is uniform now";

    tab->document()->insert(0, "Y", 0);
    messages_.clear();
    ASSERT_TRUE(tab->save());
    EXPECT_TRUE(messages_.filter(QStringLiteral("had mixed line endings")).isEmpty());
}

}  // namespace

namespace {

// A save writes on the worker from a snapshot: until it ends the tab is
// read-only, takes no typing and counts as dirty; then the file holds the
// text as it was when the save began and the tab is clean and editable.
TEST_F(EditorSaveTest, ASaveInFlightLocksEditsAndEndsCleanWithTheSnapshotWritten) {
    const std::string original = "מה שלום\tشكرا\r\n日本語のテキスト 🙂\r\n";
    const fs::path path = dir_.write("snapshot.txt", original);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->edit_controller()->type_text(QString::fromUtf8("правка "));
    const std::string expected = "правка " + original;

    int outcomes = 0;
    bool outcome = false;
    QString why_not;
    ASSERT_TRUE(tab->start_save_unasked(
        [&](bool saved, const QString&) {
            ++outcomes;
            outcome = saved;
        },
        &why_not))
        << why_not.toStdString();
    ASSERT_TRUE(tab->save_in_flight());
    EXPECT_TRUE(tab->is_read_only());
    EXPECT_TRUE(tab->is_dirty());
    tab->edit_controller()->type_text(QStringLiteral("lost"));
    EXPECT_EQ(text_of(*tab), "правка " + std::string("מה שלום\tشكرا\n日本語のテキスト 🙂\n"));
    QString busy;
    EXPECT_FALSE(tab->start_save_unasked({}, &busy)) << "a second save of the same tab waits its turn";
    EXPECT_FALSE(busy.isEmpty());

    ASSERT_TRUE(zun_test::wait_until([&] { return outcomes > 0; }, 60000));
    EXPECT_EQ(outcomes, 1);
    EXPECT_TRUE(outcome);
    EXPECT_FALSE(tab->save_in_flight());
    EXPECT_FALSE(tab->is_read_only());
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_EQ(ScratchDir::read(path), expected);
    tab->edit_controller()->type_text(QStringLiteral("x"));
    EXPECT_TRUE(tab->is_dirty());

    // A blocking save asked for while another runs waits for it, then
    // writes the newer text.
    ASSERT_TRUE(tab->start_save_unasked({}, &why_not));
    tab->set_read_only(false);
    EXPECT_TRUE(tab->is_read_only()) << "the user's read-only switch does not unlock a save in flight";
    ASSERT_TRUE(tab->save());
    EXPECT_FALSE(tab->save_in_flight());
    EXPECT_EQ(ScratchDir::read(path), "правка x" + original);
}

// A save that fails on the worker leaves the file and the tab as they were,
// tells the caller and frees the tab for edits.
TEST_F(EditorSaveTest, AFailureOnTheWorkerLeavesTheFileAndTheTabDirty) {
    const std::string original = "один\nдва\n";
    const fs::path path = dir_.write("kept.txt", original);
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    tab->edit_controller()->type_text(QString::fromUtf8(std::string(128 * 1024, 'z').c_str()));

    auto limit = std::make_unique<SmallFileSizeLimit>();
    ASSERT_TRUE(limit->ok());
    int outcomes = 0;
    bool outcome = true;
    QString told;
    const bool started = tab->start_save_unasked(
        [&](bool saved, const QString& why_not) {
            ++outcomes;
            outcome = saved;
            told = why_not;
        },
        nullptr);
    const bool ended = zun_test::wait_until([&] { return outcomes > 0; }, 60000);
    limit.reset();
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(told.isEmpty()) << "a failure to write is no refusal";
    EXPECT_EQ(ScratchDir::read(path), original);
    EXPECT_TRUE(tab->is_dirty());
    EXPECT_FALSE(tab->is_read_only());
    ASSERT_FALSE(messages_.isEmpty());
    EXPECT_TRUE(messages_.back().startsWith("Could not save kept.txt: ")) << messages_.back().toStdString();
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary file is left";
}

// A save that lasts says how far it is in the status bar and clears the
// text when it ends; a mapped file with one edit is written whole.
TEST_F(EditorSaveTest, ALongSaveReportsItsProgressAndEndsWithAnEmptyText) {
    constexpr uint64_t kSize = 96ull << 20;
    const fs::path path = dir_.path("big.log");
    {
        std::string block;
        while (block.size() < (1u << 20)) block += "ПЕРВАЯ строка\tlog 🙂 日志 line\n";
        block.resize(1u << 20);
        block.back() = '\n';
        std::ofstream out(path, std::ios::binary);
        for (uint64_t written = 0; written < kSize; written += block.size()) out.write(block.data(), std::streamsize(block.size()));
    }
    auto tab = make_tab();
    ASSERT_TRUE(tab->load_file(path));
    QStringList progress;
    QObject::connect(tab.get(), &EditorWidget::saveProgress, [&](const QString& text) { progress << text; });
    tab->edit_controller()->type_text(QStringLiteral("→"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(tab->save());
    const qint64 took = clock.elapsed();
    EXPECT_FALSE(tab->is_dirty());
    EXPECT_EQ(fs::file_size(path), kSize + 3);
    std::string head(7, '\0');
    std::ifstream(path, std::ios::binary).read(head.data(), std::streamsize(head.size()));
    EXPECT_EQ(head, "→ПЕ");
    if (took >= 3 * zun_app::TabSaver::kProgressAfterMs) {
        ASSERT_GE(progress.size(), 2) << "a save of " << took << " ms showed no progress";
        const QRegularExpression form(QStringLiteral("^Saving… (\\d+) %$"));
        for (qsizetype i = 0; i + 1 < progress.size(); ++i) {
            EXPECT_TRUE(form.match(progress[i]).hasMatch()) << progress[i].toStdString();
        }
    }
    if (!progress.isEmpty()) EXPECT_TRUE(progress.back().isEmpty()) << "the progress text is cleared at the end";
    fs::remove(path);
}

}  // namespace
