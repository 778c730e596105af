// The rich-document extractor over a real plug-in file whose answers each
// test scripts (tests/plugin_fixtures/scripted_rich_reader_fixture.c): which
// files are rich, the patterns of the readers, what each kind of result
// reads as, cancels while another thread holds the plug-in's turn, one call
// inside the plug-in at a time, and the crash journal, shown with child
// processes that crash or end while the plug-in reads.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/search_panel/extract/extraction_journal.h"
#include "app/search_panel/extract/rich_text_extractor.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_printers.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using zun_app::ExtractionJournal;

constexpr char kScriptedId[] = "org.zun.test.scripted_rich_reader";
// Generous: the suite runs on a loaded machine.
constexpr auto kLongWait = std::chrono::seconds(60);

QString qpath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

template <typename F>
bool wait_for(F done) {
    const auto deadline = std::chrono::steady_clock::now() + kLongWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The script entries of one loaded copy of the fixture.
struct Script {
    void (*script)(uint32_t kind, int code, unsigned delay_ms) = nullptr;
    void (*set_text)(const char* bytes, size_t count, uint64_t reported_len) = nullptr;
    void (*gate)(int closed) = nullptr;
    int (*calls)() = nullptr;
    int (*frees)() = nullptr;
    int (*most_inside)() = nullptr;

    explicit Script(const editor::LoadedPlugin& plugin) {
        bind(plugin, "fixture_script", script);
        bind(plugin, "fixture_set_text", set_text);
        bind(plugin, "fixture_gate", gate);
        bind(plugin, "fixture_calls", calls);
        bind(plugin, "fixture_frees", frees);
        bind(plugin, "fixture_most_inside", most_inside);
    }
    template <typename F>
    static void bind(const editor::LoadedPlugin& plugin, const char* name, F& entry) {
        entry = reinterpret_cast<F>(::dlsym(plugin.handle, name));
        if (entry == nullptr) throw std::runtime_error(name);
    }
};

class RichTextExtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_ = manager_.load_one(stage_plugin(plugins_.path(), ZUN_FIXTURE_SCRIPTED_RICH_READER_PLUGIN));
        ASSERT_NE(plugin_, nullptr);
        script_.emplace(*plugin_);
        journal_.emplace(qpath(journal_dir_.path()));
        ASSERT_FALSE(journal_->file().empty());
        extractor_ = zun_app::make_rich_text_extractor(manager_, *journal_);
        ASSERT_TRUE(extractor_.usable());
    }

    fs::path document(const std::string& name, const std::string& bytes) const { return docs_.write(name, bytes); }
    std::optional<std::string> extract(const fs::path& path, const std::function<bool()>& cancel = {}) const {
        return extractor_.extract(path, ScratchDir::read(path), cancel);
    }
    std::optional<std::string> extract(const std::string& name, const std::string& bytes,
                                       const std::function<bool()>& cancel = {}) const {
        return extract(document(name, bytes), cancel);
    }
    std::vector<fs::path> journal_files() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(journal_dir_.path())) {
            if (entry.path().extension() == ".journal") found.push_back(entry.path());
        }
        return found;
    }

    ScratchDir plugins_;
    ScratchDir docs_;
    ScratchDir journal_dir_;
    editor::PluginManager manager_;
    const editor::LoadedPlugin* plugin_ = nullptr;
    std::optional<Script> script_;
    std::optional<ExtractionJournal> journal_;
    editor::TextExtractor extractor_;
};

TEST_F(RichTextExtractorTest, RichFilesAreThoseAnEnabledReaderLists) {
    const struct {
        const char* path;
        bool rich;
    } cases[] = {
        {"/books/Book.EPUB", true},       {"/books/war and peace.epub", true}, {"/a/b.tar.zrt", true},
        {"/a/b.ZRT", true},               {"/a/Тест.Fb2", true},               {"/a/notes.rtf", false},
        {"/a/README", false},             {"/a/.profile", false},              {"/a/.epub", false},
        {"/a/trailing.", false},          {"/a/dir.epub/inside", false},       {"/a/dir.epub/", false},
        {"/a/x.epub.bak", false},         {"/a/📚.epub", true},
    };
    for (const auto& c : cases) EXPECT_EQ(extractor_.is_rich(c.path), c.rich) << c.path;
    manager_.set_enabled(kScriptedId, false);
    for (const auto& c : cases) EXPECT_FALSE(extractor_.is_rich(c.path)) << c.path;
    EXPECT_EQ(extract("off.epub", "text"), std::nullopt);
    EXPECT_EQ(script_->calls(), 0);
}

TEST_F(RichTextExtractorTest, PatternsOfTheEnabledReaders) {
    ASSERT_NE(manager_.load_one(stage_plugin(plugins_.path(), ZUN_FIXTURE_RICH_READER_PLUGIN)), nullptr);
    ASSERT_NE(manager_.load_one(stage_plugin(plugins_.path(), ZUN_FIXTURE_READER_PLUGIN)), nullptr);
    // The rich list, then the supported list; "ZRT" and "zrt" once.
    EXPECT_EQ(zun_app::rich_reader_patterns(manager_), (QStringList{"*.epub", "*.zrt", "*.fb2", "*.rtf"}));
    manager_.set_enabled(kScriptedId, false);
    EXPECT_EQ(zun_app::rich_reader_patterns(manager_), QStringList{"*.rtf"});

    // Without an id a reader cannot be switched off.
    editor::PluginManager unnamed;
    ASSERT_NE(unnamed.load_one(stage_plugin(plugins_.path(), ZUN_FIXTURE_SCRIPTED_RICH_READER_NOID_PLUGIN)), nullptr);
    unnamed.set_enabled(kScriptedId, false);
    unnamed.set_enabled("", false);
    EXPECT_EQ(zun_app::rich_reader_patterns(unnamed), (QStringList{"*.epub", "*.zrt", "*.fb2"}));
    EXPECT_TRUE(zun_app::make_rich_text_extractor(unnamed, *journal_).is_rich("/x/y.fb2"));
    EXPECT_TRUE(zun_app::rich_reader_patterns(editor::PluginManager()).isEmpty());
}

TEST_F(RichTextExtractorTest, WhatEachResultReadsAs) {
    constexpr uint64_t kAllBits = ~uint64_t{0};
    const std::string long_line(100000, 'x');
    std::string cjk_line;
    for (int i = 0; i < 50000; ++i) cjk_line += "文";
    struct Case {
        const char* name;
        uint32_t kind;
        int code;
        std::optional<std::string> text;  // none: the plug-in echoes the file
        uint64_t reported;                // the result's text_len; kAllBits: all bits set
        std::optional<std::string> expected;
        int frees;
    };
    const Case cases[] = {
        {"plain text is trimmed", EDITOR_RICH_KIND_PLAIN, EDITOR_OK, " \t padded\r\n text \n", 0, "padded\r\n text", 1},
        {"blank text is no text", EDITOR_RICH_KIND_PLAIN, EDITOR_OK, " \r\n\t ", 0, std::nullopt, 1},
        {"HTML paragraphs end lines", EDITOR_RICH_KIND_HTML, EDITOR_OK, "<p>a</p><p>b</p>", 0, "a\nb", 1},
        {"other kinds are plain", 7, EDITOR_OK, "<p>a</p>", 0, "<p>a</p>", 1},
        {"a failure code gives nothing and releases nothing", EDITOR_RICH_KIND_PLAIN, EDITOR_ERR_FAILED, "lost", 0,
         std::nullopt, 0},
        {"any non-zero code fails", EDITOR_RICH_KIND_PLAIN, 1, "lost", 0, std::nullopt, 0},
        {"the stated length reaches past a NUL", EDITOR_RICH_KIND_PLAIN, EDITOR_OK, std::string("ab\0cd", 5), 0,
         std::string("ab\0cd", 5), 1},
        {"a negative length is refused, never scanned for a NUL", EDITOR_RICH_KIND_PLAIN, EDITOR_OK,
         std::string("ab\0cd", 5), kAllBits, std::nullopt, 1},
        {"a shorter length cuts", EDITOR_RICH_KIND_PLAIN, EDITOR_OK, "abcdef", 3, "abc", 1},
        {"scripts of the world", EDITOR_RICH_KIND_HTML, EDITOR_OK,
         "<h1>Привет</h1><div dir=\"rtl\">שלום עולם</div><li>中文 &amp; 日本語</li><br>😀 &#x1F600;", 0,
         "Привет\nשלום עולם\n中文 & 日本語\n\n😀 😀", 1},
        {"invalid UTF-8 becomes replacement characters", EDITOR_RICH_KIND_PLAIN, EDITOR_OK, "\xFF\xFE ok", 0,
         "\xEF\xBF\xBD\xEF\xBF\xBD ok", 1},
        {"the file's own bytes", EDITOR_RICH_KIND_PLAIN, EDITOR_OK, std::nullopt, 0, "echoed bytes", 1},
        {"a 100,000-character line", EDITOR_RICH_KIND_PLAIN, EDITOR_OK, long_line, 0, long_line, 1},
        {"a long CJK paragraph in HTML", EDITOR_RICH_KIND_HTML, EDITOR_OK, "<p>" + cjk_line + "</p>", 0, cjk_line,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_->script(c.kind, c.code, 0);
        if (c.text) {
            script_->set_text(c.text->data(), c.text->size(), c.reported == 0 ? c.text->size() : c.reported);
        } else {
            script_->set_text(nullptr, 0, 0);
        }
        const int calls = script_->calls();
        const int frees = script_->frees();
        EXPECT_EQ(extract("doc.zrt", "echoed bytes"), c.expected);
        EXPECT_EQ(script_->calls(), calls + 1);
        EXPECT_EQ(script_->frees(), frees + c.frees);
    }
}

TEST_F(RichTextExtractorTest, NoCallWithoutAReaderOrAfterACancel) {
    for (const char* name : {"notes.txt", ".epub", "README", "book.epub.part"}) {
        EXPECT_EQ(extract(name, "text"), std::nullopt) << name;
    }
    // Cancelled before the call: the idle turn is taken, then given back.
    EXPECT_EQ(extract("cancelled.epub", "text", [] { return true; }), std::nullopt);
    EXPECT_EQ(script_->calls(), 0);
    EXPECT_EQ(extract("fine.epub", "text", [] { return false; }), "text");
}

// One thread holds the plug-in's turn inside a call; a second one, waiting
// for the turn, gives up when its cancel says so, while the first is still
// inside.
TEST_F(RichTextExtractorTest, CancelWhileAnotherThreadHoldsTheTurn) {
    const fs::path first = document("first.epub", "first");
    const fs::path second = document("second.epub", "second");
    script_->gate(1);
    auto inside = std::async(std::launch::async, [&] { return extract(first); });
    ASSERT_TRUE(wait_for([&] { return script_->calls() == 1; }));

    std::atomic<int> asked{0};
    std::atomic<bool> stop{false};
    auto waiting = std::async(std::launch::async, [&] {
        return extract(second, [&] {
            ++asked;
            return stop.load();
        });
    });
    // Asked while it waits (the turn is busy), and then told to stop.
    ASSERT_TRUE(wait_for([&] { return asked.load() >= 2; }));
    stop = true;
    ASSERT_EQ(waiting.wait_for(kLongWait), std::future_status::ready);
    EXPECT_EQ(waiting.get(), std::nullopt);
    EXPECT_EQ(inside.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(script_->calls(), 1);

    script_->gate(0);
    EXPECT_EQ(inside.get(), "first");
    EXPECT_EQ(script_->calls(), 1);
}

TEST_F(RichTextExtractorTest, OneCallInsideThePlugInAtATime) {
    script_->script(EDITOR_RICH_KIND_PLAIN, EDITOR_OK, 2);
    constexpr int kThreads = 6;
    constexpr int kEach = 8;
    std::vector<fs::path> paths;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            const std::string name = std::to_string(t) + "-" + std::to_string(i);
            paths.push_back(document("книга " + name + ".epub", "text " + name));
        }
    }
    std::vector<std::future<int>> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.push_back(std::async(std::launch::async, [&, t] {
            int right = 0;
            for (int i = 0; i < kEach; ++i) {
                const fs::path& path = paths[size_t(t * kEach + i)];
                right += extract(path) == ScratchDir::read(path);
            }
            return right;
        }));
    }
    for (auto& worker : workers) EXPECT_EQ(worker.get(), kEach);
    EXPECT_EQ(script_->calls(), kThreads * kEach);
    EXPECT_EQ(script_->most_inside(), 1);
}

TEST_F(RichTextExtractorTest, JournalNamesTheDocumentOnlyWhileItIsRead) {
    const fs::path path = document("Книга 📖 שלום.epub", "contents");
    EXPECT_TRUE(ExtractionJournal::recorded(journal_->file()).empty());
    script_->gate(1);
    auto reading = std::async(std::launch::async, [&] { return extract(path); });
    ASSERT_TRUE(wait_for([&] { return script_->calls() == 1; }));
    const std::vector<editor::FileIdentity> named = ExtractionJournal::recorded(journal_->file());
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0], ExtractionJournal::identity_of(path.string()));
    script_->gate(0);
    EXPECT_EQ(reading.get(), "contents");
    EXPECT_TRUE(ExtractionJournal::recorded(journal_->file()).empty());
}

// A child process crashes inside the plug-in on a marker file. The next
// journal made over the folder (the next start) keeps that document out
// until its size or time changes, and counts what it kept out; the
// quarantine outlives that start.
TEST_F(RichTextExtractorTest, DocumentThatCrashedItsReaderIsKeptOutUntilItChanges) {
    const fs::path bad = document("Отчёт 報告.epub", "CRASH!!");
    const QString folder = qpath(journal_dir_.path());
    EXPECT_DEATH(
        {
            ExtractionJournal child(folder);
            const editor::TextExtractor crashing = zun_app::make_rich_text_extractor(manager_, child);
            crashing.extract(bad, ScratchDir::read(bad), {});
        },
        "");
    ASSERT_EQ(journal_files().size(), 2u);  // ours and the dead child's

    {
        ExtractionJournal next(folder);
        ASSERT_EQ(next.quarantine().size(), 1u);
        EXPECT_EQ(next.quarantine()[0].identity, ExtractionJournal::identity_of(bad.string()));
        const editor::TextExtractor after = zun_app::make_rich_text_extractor(manager_, next);
        EXPECT_EQ(after.extract(bad, ScratchDir::read(bad), {}), std::nullopt);
        EXPECT_EQ(after.extract(bad, ScratchDir::read(bad), {}), std::nullopt);
        EXPECT_EQ(next.kept_out(), 2u);
        EXPECT_EQ(script_->calls(), 0);
        EXPECT_EQ(journal_files().size(), 2u);  // the dead one taken over, the next one's own
    }
    struct ::stat before {};
    ASSERT_EQ(::stat(bad.c_str(), &before), 0);

    // Same size and time, other bytes: still the document that crashed.
    ScratchDir::write_to(bad, "fine 1!");
    const struct ::timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, bad.c_str(), times, 0), 0);
    {
        ExtractionJournal again(folder);
        ASSERT_EQ(again.quarantine().size(), 1u);
        EXPECT_EQ(zun_app::make_rich_text_extractor(manager_, again).extract(bad, "fine 1!", {}), std::nullopt);
        EXPECT_EQ(again.kept_out(), 1u);
    }
    // Another time: read again, and no longer listed.
    const struct ::timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, bad.c_str(), later, 0), 0);
    ExtractionJournal changed(folder);
    EXPECT_TRUE(changed.quarantine().empty());
    EXPECT_EQ(zun_app::make_rich_text_extractor(manager_, changed).extract(bad, "fine 1!", {}), "fine 1!");
    EXPECT_EQ(changed.kept_out(), 0u);
    EXPECT_FALSE(fs::exists(journal_dir_.path() / "quarantine"));
}

// A process that ends while a plug-in reads leaves the document in its
// journal; a journal file others may write to is not believed.
TEST_F(RichTextExtractorTest, JournalsOthersCouldWriteArePassedOver) {
    const fs::path doc = document("left.epub", "left");
    const QString folder = qpath(journal_dir_.path());
    EXPECT_EXIT(
        {
            ExtractionJournal child(folder);
            const ExtractionJournal::Entry listed = child.begin(*ExtractionJournal::identity_of(doc.string()));
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    fs::path left;
    for (const fs::path& file : journal_files()) {
        if (file != journal_->file()) left = file;
    }
    ASSERT_FALSE(left.empty());
    ASSERT_EQ(::chmod(left.c_str(), 0666), 0);
    EXPECT_TRUE(ExtractionJournal(folder).quarantine().empty());
    ASSERT_TRUE(fs::exists(left));

    ASSERT_EQ(::chmod(left.c_str(), 0600), 0);
    const ExtractionJournal next(folder);
    ASSERT_EQ(next.quarantine().size(), 1u);
    EXPECT_EQ(next.quarantine()[0].identity.path, doc.string());
    EXPECT_FALSE(fs::exists(left));
}

TEST_F(RichTextExtractorTest, ExtractsWithoutAJournalWhereNoneCanBeKept) {
    const fs::path not_a_folder = docs_.write("plain file", "x");
    ExtractionJournal none(qpath(not_a_folder));
    EXPECT_TRUE(none.file().empty());
    EXPECT_EQ(zun_app::make_rich_text_extractor(manager_, none).extract("/a/b.epub", "text", {}), "text");
    ExtractionJournal empty{QString()};
    EXPECT_EQ(zun_app::make_rich_text_extractor(manager_, empty).extract("/a/b.epub", "more", {}), "more");
}

}  // namespace
