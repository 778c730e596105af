#include "editor/workspace/search/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/line_endings.h"
#include "editor/search/text_query.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/scan/walk_tree.h"
#include "editor/workspace/search/find_pipeline.h"
#include "editor/workspace/search/query_filter.h"
#include "editor/workspace/table/file_table.h"
#include "tests/support/deep_tree.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

using namespace std::chrono_literals;

struct Collected {
    std::vector<FileSearchResult> results;
    FileSearchOutcome outcome;
    std::vector<std::string> paths() const {
        std::vector<std::string> p;
        for (const auto& r : results) p.push_back(r.path);
        return p;
    }
};

FileTable scan(const std::filesystem::path& root, const RootRules& rules = RootRules()) {
    ScanProgress progress;
    std::atomic<bool> cancel{false};
    ScanResult r = scan_tree(root, rules, nullptr, 2, progress, cancel);
    EXPECT_EQ(r.status, kScanDone) << r.error;
    return std::move(*r.table);
}

template <typename Source>
Collected run(const Source& source, std::string_view q, const FileSearchOptions& o,
              const TextExtractor* extractor = nullptr) {
    Collected c;
    c.outcome = file_search(source, q, o, [&](FileSearchResult r) { c.results.push_back(std::move(r)); }, {},
                            extractor);
    return c;
}

// The folder form with rules of its own.
Collected run_folder(const std::filesystem::path& root, const RootRules& rules, std::string_view q,
                     const FileSearchOptions& o) {
    Collected c;
    c.outcome = file_search(root, rules, q, o, [&](FileSearchResult r) { c.results.push_back(std::move(r)); });
    return c;
}

// What a search of the whole decoded text finds: line, column and length
// per match, and each line's text.
struct Expected {
    uint32_t line;
    uint64_t column;
    uint64_t length;
    std::string_view line_text;  // into the decoded text
};

std::vector<Expected> whole_file_matches(const std::string& bytes, const TextQuery& q, std::string& text) {
    auto decoded = encoding::decode_text(bytes);
    text = decoded ? decoded->text : std::string();
    normalize_to_lf(text);
    std::vector<Expected> out;
    uint32_t line = 0;
    size_t line_start = 0, counted = 0;
    for (const Range& r : q.find_all(text)) {
        for (; counted < r.start; ++counted)
            if (text[counted] == '\n') {
                ++line;
                line_start = counted + 1;
            }
        const size_t end = text.find('\n', r.start);
        out.push_back({line, r.start - line_start, r.length(),
                       std::string_view(text).substr(line_start,
                                                     (end == std::string::npos ? text.size() : end) - line_start)});
    }
    return out;
}

void expect_same(const FileSearchResult* got, const std::vector<Expected>& want, const std::string& what) {
    if (want.empty()) {
        EXPECT_EQ(got, nullptr) << what;
        return;
    }
    ASSERT_NE(got, nullptr) << what;
    ASSERT_EQ(got->matches.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const FileSearchMatch& m = got->matches[i];
        ASSERT_EQ(m.line, want[i].line) << what << " #" << i;
        ASSERT_EQ(m.column, want[i].column) << what << " #" << i;
        ASSERT_EQ(m.length, want[i].length) << what << " #" << i;
        ASSERT_EQ(m.preview, want[i].line_text.substr(m.preview_column, m.preview.size())) << what << " #" << i;
        ASSERT_LE(m.preview_column, m.column) << what;
    }
}

// Valid UTF-8 text of words (Hebrew, CJK, emoji among them) with the given
// line break, and now and then a line of 70-200 KB without any break.
std::string random_file(std::mt19937& rng, size_t size, const std::string& eol) {
    static const char* const kWords[] = {"needle", "hay", "stack", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                                         "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80", "nee", "dle", "x"};
    std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> brk(0, 12);
    std::uniform_int_distribution<int> longline(0, 400);
    std::string out;
    while (out.size() < size) {
        if (longline(rng) == 0) {
            std::uniform_int_distribution<size_t> n(70000, 200000);
            const size_t stop = out.size() + n(rng);
            while (out.size() < stop) (out += kWords[word(rng)]) += ' ';
            out += eol;
        }
        out += kWords[word(rng)];
        out += brk(rng) == 0 ? eol : " ";
    }
    return out;
}

TEST(FileSearch, SplitDecisions) {
    using detail::split_parts;
    const uint64_t mib4 = 4u << 20;
    EXPECT_EQ(split_parts(mib4, mib4, false, mib4), 1u);           // exactly the cap
    EXPECT_EQ(split_parts(8388608, mib4, false, mib4), 2u);        // two parts
    EXPECT_EQ(split_parts(8388607, mib4, false, mib4), 1u);        // streamed by one worker
    EXPECT_EQ(split_parts(100u << 20, mib4, true, mib4), 1u);      // rich documents never split
    EXPECT_EQ(split_parts(100u << 20, mib4, false, 0), 1u);        // splitting off
    EXPECT_EQ(split_parts(uint64_t{16384} * mib4 + 1, mib4, false, mib4), 16384u);
    const TextQuery lit("abc", SearchOptions{});
    EXPECT_EQ(detail::effective_part_bytes(lit, 1000), 65536u);
    EXPECT_EQ(detail::effective_part_bytes(lit, mib4), mib4);
    EXPECT_EQ(detail::effective_part_bytes(TextQuery("a\nb", SearchOptions{}), mib4), 0u);
    EXPECT_EQ(detail::effective_part_bytes(TextQuery("a.c", SearchOptions{false, false, true}), mib4), 0u);
}

constexpr int kRounds = 6;

TEST(FileSearch, RandomFilesEqualAWholeFileSearch) {
    ScratchDir dir;
    std::mt19937 rng(38);
    const std::string eols[] = {"\n", "\r\n", "\r"};
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        std::uniform_int_distribution<size_t> size(1000, 700000);
        files.push_back(random_file(rng, size(rng), eols[i % 3]));
        dir.write("f" + std::to_string(i) + ".txt", files.back());
    }
    const FileTable table = scan(dir.path());
    const std::vector<std::pair<std::string, SearchOptions>> queries = {
        {"needle", {true, false, false}},
        {"NEEDLE", {false, false, false}},
        {"needle nee", {true, false, false}},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xB8\xAD", {true, false, false}},
        {"needle", {true, true, false}},
        {"dle\nhay", {true, false, false}},
        {"ne+dle [a-z]+", {true, false, true}},
    };
    for (int round = 0; round < kRounds; ++round) {
        std::uniform_int_distribution<uint64_t> cap(500, 300000);
        std::uniform_int_distribution<uint64_t> part(1000, 250000);
        FileSearchOptions o;
        o.max_file_bytes = cap(rng);
        o.part_bytes = round == 0 ? 0 : part(rng);
        o.threads = round % 2 == 0 ? 1 : 8;
        o.max_matches_per_file = 0;
        for (const auto& [q, so] : queries) {
            o.search = so;
            const TextQuery query(q, so);
            const Collected c = run(table, q, o);
            ASSERT_TRUE(c.outcome.complete());
            for (size_t row = 0; row < table.file_count(); ++row) {
                const std::string name(table.file_name(row));
                const std::string path = table.file_path(row).generic_string();
                const FileSearchResult* got = nullptr;
                for (const auto& r : c.results)
                    if (r.path == path) got = &r;
                const size_t idx = std::stoul(name.substr(1));
                std::string decoded;
                expect_same(got, whole_file_matches(files[idx], query, decoded),
                            q + " in " + name + " cap " + std::to_string(o.max_file_bytes) + " part " +
                                std::to_string(o.part_bytes));
            }
        }
    }
}

TEST(FileSearch, ListingOrderWithOneAndManyWorkers) {
    ScratchDir dir;
    std::vector<std::filesystem::path> paths;
    // A big file first, so later ones finish before it.
    paths.push_back(dir.write("big", std::string(3u << 20, 'z') + " needle\n"));
    for (int i = 0; i < 150; ++i)
        paths.push_back(dir.write("s" + std::to_string(i), i % 3 == 0 ? "plain\n" : "a needle\n"));
    const FileTable table = scan(dir.path());
    std::vector<std::string> table_order;
    for (size_t r = 0; r < table.file_count(); ++r)
        if (r % 3 != 1) table_order.push_back(table.file_path(r).generic_string());
    std::vector<std::string> list_order;
    for (const auto& p : paths) list_order.push_back(p.generic_string());
    FileSearchOptions o;
    o.max_file_bytes = 65536;
    o.part_bytes = 65536;
    std::vector<std::string> seen[2];
    for (int k = 0; k < 2; ++k) {
        o.threads = k == 0 ? 1 : 32;
        const Collected c = run(paths, "needle", o);
        std::vector<std::string> want;
        for (size_t i = 0; i < list_order.size(); ++i)
            if (i == 0 || (i - 1) % 3 != 0) want.push_back(list_order[i]);
        EXPECT_EQ(c.paths(), want);
        seen[k] = run(table, "needle", o).paths();
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0].size(), 101u);
}

TEST(FileSearch, SplitFileEdgeCases) {
    ScratchDir dir;
    const std::string needle = "needle";
    // One line of 20 MiB: a match in the third part has line 0 and its true column.
    std::string line(20u << 20, 'q');
    const uint64_t third = (9u << 20) + 12345;
    line.replace(third, 6, needle);
    // A match straddling the nominal cut at 4 MiB.
    const uint64_t straddle = (4u << 20) - 3;
    line.replace(straddle, 6, needle);
    dir.write("line.txt", "\xEF\xBB\xBF" + line + "\nneedle");
    const FileTable table = scan(dir.path());
    FileSearchOptions o;  // the panel's values: 4 MiB, 64 MiB, 4 MiB parts
    FileSearchStats stats;
    o.stats = &stats;
    const Collected c = run(table, needle, o);
    ASSERT_EQ(c.results.size(), 1u);
    const auto& m = c.results[0].matches;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].line, 0u);
    EXPECT_EQ(m[0].column, straddle);  // the mark's bytes are not counted
    EXPECT_EQ(m[1].line, 0u);
    EXPECT_EQ(m[1].column, third);
    EXPECT_EQ(m[1].preview_column, third - 1024);
    EXPECT_EQ(m[1].preview, line.substr(third - 1024, 2048 + 6));
    EXPECT_EQ(m[2].line, 1u);
    EXPECT_EQ(m[2].column, 0u);
    EXPECT_EQ(stats.large_files.load(), 1u);
    EXPECT_GE(stats.peak_workers, 1u);
}

TEST(FileSearch, SplitUtf16AndBinaryFilesEqualTheirWholeSearch) {
    ScratchDir dir;
    std::string u16 = "\xFF\xFE";
    for (int i = 0; i < 40000; ++i)
        for (char16_t ch : std::u16string(i % 100 == 0 ? u"\u4e2d needle\n" : u"hay stack\n")) {
            u16.push_back(static_cast<char>(ch & 0xFF));
            u16.push_back(static_cast<char>(ch >> 8));
        }
    dir.write("u16.txt", u16);
    std::string bin(300000, 'a');
    bin[5] = '\0';
    bin.replace(200000, 6, "needle");
    dir.write("bin.dat", bin);
    const FileTable table = scan(dir.path());
    FileSearchOptions split;
    split.max_file_bytes = 65536;
    split.part_bytes = 65536;
    FileSearchOptions whole = split;
    whole.part_bytes = 0;
    const Collected a = run(table, "needle", split);
    const Collected b = run(table, "needle", whole);
    ASSERT_EQ(a.results.size(), 1u);
    ASSERT_EQ(b.results.size(), 1u);
    ASSERT_EQ(a.results[0].matches.size(), 400u);
    for (size_t i = 0; i < 400; ++i) {
        EXPECT_EQ(a.results[0].matches[i].line, b.results[0].matches[i].line);
        EXPECT_EQ(a.results[0].matches[i].column, 4u);
    }
    for (size_t r = 0; r < table.file_count(); ++r)
        if (table.file_name(r) == "bin.dat") EXPECT_EQ(table.verdict(r), FileVerdict::Binary);
}

TEST(FileSearch, MatchCapTruncatesAndIsReported) {
    ScratchDir dir;
    std::string text;
    while (text.size() < (4u << 20)) text += std::string(4095, 'a') + "\n";
    const auto p = dir.write("many", text);
    FileSearchOptions o;
    const Collected c = run(std::vector<std::filesystem::path>{p}, "a", o);
    ASSERT_EQ(c.results.size(), 1u);
    EXPECT_EQ(c.results[0].matches.size(), kDefaultMaxMatchesPerFile);
    EXPECT_TRUE(c.results[0].truncated);
    EXPECT_EQ(c.outcome.partial_results, 1u);
    // Streamed and split reads stop at the cap as well.
    dir.write("more", text + text + text);
    const FileTable table = scan(dir.path());
    for (uint64_t part : {uint64_t{0}, uint64_t{1} << 20}) {
        o.part_bytes = part;
        o.max_file_bytes = 1u << 20;
        const Collected t = run(table, "a", o);
        ASSERT_EQ(t.results.size(), 2u);
        for (const auto& r : t.results) {
            EXPECT_EQ(r.matches.size(), kDefaultMaxMatchesPerFile);
            EXPECT_TRUE(r.truncated);
        }
    }
}

TEST(FileSearch, FifoHangsNothing) {
    ScratchDir dir;
    const auto a = dir.write("a", "needle\n");
    const auto fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto b = dir.write("b", "needle\n");
    const Collected c = run(std::vector<std::filesystem::path>{a, fifo, b}, "needle", FileSearchOptions{});
    ASSERT_EQ(c.results.size(), 2u);
    EXPECT_EQ(c.outcome.unreadable_files, 1u);
    EXPECT_TRUE(c.outcome.complete());

    // A table row whose file became a FIFO after the scan.
    dir.write("later", "needle\n");
    const FileTable table = scan(dir.path());
    std::filesystem::remove(dir.path("later"));
    ASSERT_EQ(::mkfifo(dir.path("later").c_str(), 0600), 0);
    const Collected t = run(table, "needle", FileSearchOptions{});
    EXPECT_EQ(t.results.size(), 2u);
    EXPECT_EQ(t.outcome.unreadable_files, 1u);
}

TEST(FileSearch, WhatIsNotSearchedIsSaid) {
    ScratchDir dir;
    const auto a = dir.write("a", "needle\n");
    int calls = 0;
    FileSearchOptions o;
    o.progress = [&](size_t) { ++calls; };
    const auto count = [&](FileSearchResult) { ++calls; };
    EXPECT_EQ(file_search(std::vector<std::filesystem::path>{a}, "", o, count).status,
              FileSearchOutcome::Status::NotSearched);
    FileSearchOptions re = o;
    re.search.regex = true;
    EXPECT_EQ(file_search(std::vector<std::filesystem::path>{a}, "(", re, count).status,
              FileSearchOutcome::Status::NotSearched);
    EXPECT_EQ(file_search(FileTableSnapshot{}, "needle", o, count).status, FileSearchOutcome::Status::NotSearched);
    const auto gone = dir.path("gone");
    std::filesystem::create_directory(gone);
    dir.write("gone/x", "needle");
    const FileTable table = scan(gone);
    std::filesystem::remove_all(gone);
    const FileSearchOutcome outcome = file_search(table, "needle", o, count);
    EXPECT_EQ(outcome.status, FileSearchOutcome::Status::NotSearched);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_EQ(file_search(dir.path("nope"), "needle", o, count).status, FileSearchOutcome::Status::NotSearched);
    EXPECT_EQ(calls, 0);
}

TEST(FileSearch, CancelStopsResultsAndTheFinalReport) {
    ScratchDir dir;
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 300; ++i) paths.push_back(dir.write("f" + std::to_string(i), "needle\n"));
    for (int when : {0, 1, 5}) {
        int results = 0;
        int after_cancel = 0;
        bool cancelled = false;
        std::vector<size_t> reports;
        FileSearchOptions o;
        o.threads = 4;
        o.progress = [&](size_t n) { reports.push_back(n); };
        const auto outcome = file_search(
            paths, "needle", o,
            [&](FileSearchResult) {
                ++results;
                if (cancelled) ++after_cancel;
            },
            [&] {
                if (results >= when) cancelled = true;
                return cancelled;
            });
        EXPECT_EQ(outcome.status, FileSearchOutcome::Status::Cancelled);
        EXPECT_EQ(after_cancel, 0);
        EXPECT_LE(results, when);
        for (size_t n : reports) EXPECT_LT(n, paths.size());
    }
}

TEST(FileSearch, ProgressAtMostEveryTenthOfASecondAndOnceAtTheEnd) {
    ScratchDir dir;
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 400; ++i) paths.push_back(dir.write("f" + std::to_string(i), i % 2 ? "needle" : "hay"));
    std::vector<std::pair<std::chrono::steady_clock::time_point, size_t>> reports;
    FileSearchOptions o;
    o.progress = [&](size_t n) { reports.emplace_back(std::chrono::steady_clock::now(), n); };
    const auto start = std::chrono::steady_clock::now();
    file_search(paths, "needle", o, [&](FileSearchResult) { std::this_thread::sleep_for(2ms); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().second, paths.size());
    auto last = start;
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_GE(reports[i].first - last, 100ms);
        last = reports[i].first;
    }
}

TEST(FileSearch, TableRowsMaskVerdictsAndFilter) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.path("sub"));
    for (const char* n : {"a.txt", "b.txt", "c.txt", "sub/d.txt", "sub/e.md"}) dir.write(n, "needle\n");
    const FileTable table = scan(dir.path());
    ASSERT_EQ(table.file_count(), 5u);
    // Rows 0-2 in the mask, row 1 cleared; rows beyond the mask are searched.
    FileSearchOptions o;
    o.row_mask = std::make_shared<const std::vector<bool>>(std::vector<bool>{true, false, true});
    size_t final_count = 0;
    o.progress = [&](size_t n) { final_count = n; };
    Collected c = run(table, "needle", o);
    EXPECT_EQ(c.results.size(), 4u);
    EXPECT_EQ(final_count, 4u);
    // A binary verdict is counted but never opened.
    table.set_verdict(0, FileVerdict::Binary);
    FileSearchStats stats;
    FileSearchOptions v;
    v.stats = &stats;
    v.progress = o.progress;
    c = run(table, "needle", v);
    EXPECT_EQ(c.results.size(), 4u);
    EXPECT_EQ(stats.opened.load(), 4u);
    EXPECT_EQ(final_count, 5u);
    // The filter is applied by workers to the relative path; refused rows still count.
    FileSearchOptions f;
    f.filter = std::make_shared<const QueryFilter>(std::vector<std::string>{"*.md"}, std::vector<std::string>{}, true);
    f.progress = o.progress;
    c = run(table, "needle", f);
    ASSERT_EQ(c.results.size(), 1u);
    EXPECT_NE(c.results[0].path.find("sub/e.md"), std::string::npos);
    EXPECT_EQ(final_count, 5u);
}

TEST(FileSearch, FolderFormRulesAndIgnoreFiles) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.path("skip"));
    std::filesystem::create_directories(dir.path("keep"));
    dir.write(".gitignore", "skip/\n");
    dir.write("skip/x.txt", "needle");
    dir.write("keep/y.txt", "needle");
    dir.write("keep/z.log", "needle");
    RulesConfig config;
    config.use_ignore_files = true;
    config.name_filter = true;
    config.name_globs = {"*.txt"};
    const RootRules rules(config);
    size_t final_count = 0;
    FileSearchOptions o;
    o.progress = [&](size_t n) { final_count = n; };
    Collected c;
    c.outcome = file_search(dir.path(), rules, "needle", o, [&](FileSearchResult r) { c.results.push_back(r); });
    ASSERT_EQ(c.results.size(), 1u);
    EXPECT_NE(c.results[0].path.find("keep/y.txt"), std::string::npos);
    EXPECT_EQ(final_count, 3u);  // y.txt, and z.log and .gitignore refused by name
}

// Folders that go while the walk runs (removed, replaced by a file or by a
// link) are passed over and counted; the walk goes on with the rest.
TEST(FileSearch, FolderFormGoesOnPastFoldersThatCannotBeListed) {
    ScratchDir dir;
    for (int i = 0; i < 40; ++i) {
        std::filesystem::create_directories(dir.path("m" + std::to_string(i)));
        dir.write("m" + std::to_string(i) + "/f.txt", "a needle\n");
    }
    for (const char* name : {"gone", "to-file", "to-link"}) {
        std::filesystem::create_directories(dir.path(name));
        dir.write(std::string(name) + "/x.txt", "needle\n");
    }
    static std::filesystem::path root;
    root = dir.path();
    const detail::FolderProbe before = detail::set_folder_probe([](const std::string& rel) {
        if (rel != "gone" && rel != "to-file" && rel != "to-link") return;
        std::filesystem::remove_all(root / rel);
        if (rel == "to-file") ScratchDir::write_to(root / rel, "needle\n");
        if (rel == "to-link") std::filesystem::create_directory_symlink(root / "m0", root / rel);
    });
    const Collected c = run(dir.path(), "needle", FileSearchOptions{});
    detail::set_folder_probe(before);
    EXPECT_EQ(c.results.size(), 40u);
    EXPECT_TRUE(c.outcome.complete());
    EXPECT_EQ(c.outcome.unlistable_folders, 3u);
    EXPECT_EQ(c.outcome.unreadable_files, 0u);

    // A root that cannot be read is not searched at all (run unprivileged:
    // root reads every folder).
    ASSERT_EQ(::chmod(dir.path().c_str(), 0311), 0);
    const int locked = run_unprivileged([&] {
        int calls = 0;
        const FileSearchOutcome o = file_search(dir.path(), "needle", FileSearchOptions{},
                                                [&](FileSearchResult) { ++calls; });
        return o.status == FileSearchOutcome::Status::NotSearched && calls == 0 ? 0 : 1;
    });
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(locked, 0);
}

// The folder form finds what the table form finds, whatever the names (the
// folder form also searches names a table cannot store), and both count a
// file too deep to be opened by its path instead of dropping it.
TEST(FileSearch, FolderAndTableFormsAgreeOnHostileTrees) {
    ScratchDir dir;
    const std::vector<std::string> names = {"\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x95\xE3\x82\xA1.txt",
                                            "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA.txt", "emoji\xF0\x9F\x98\x80.md",
                                            "line\nbreak.txt", "a/b/c/d.txt", "plain.txt"};
    for (const std::string& name : names) {
        std::filesystem::create_directories(dir.path(name).parent_path());
        dir.write(name, "first\r\nthe needle \xD7\xA9\r\nneedle again\r\n");
    }
    dir.write("bad\xFF.txt", "needle\n");
    std::filesystem::create_directories(dir.path("deep"));
    make_deep_chain(dir.path("deep"), 2100);

    const FileTable table = scan(dir.path());
    const Collected by_table = run(table, "needle", FileSearchOptions{});
    const Collected by_folder = run_folder(dir.path(), RootRules(), "needle", FileSearchOptions{});
    const auto lines = [](const Collected& c, const std::string& prefix) {
        std::map<std::string, std::vector<uint32_t>> out;
        for (const FileSearchResult& r : c.results) {
            for (const FileSearchMatch& m : r.matches) out[r.path.substr(prefix.size())].push_back(m.line);
        }
        return out;
    };
    const std::string prefix = dir.path().string() + "/";
    auto folder_lines = lines(by_folder, prefix);
    EXPECT_EQ(folder_lines.erase("bad\xFF.txt"), 1u);
    EXPECT_EQ(folder_lines, lines(by_table, prefix));
    EXPECT_EQ(folder_lines.size(), names.size());
    EXPECT_EQ(folder_lines["plain.txt"], (std::vector<uint32_t>{1, 2}));
    for (const Collected* c : {&by_table, &by_folder}) {
        EXPECT_TRUE(c->outcome.complete());
        EXPECT_EQ(c->outcome.unreadable_files, 1u);  // the leaf 4,200 bytes deep
        EXPECT_EQ(c->outcome.unlistable_folders, 0u);
    }
    remove_deep_chain(dir.path("deep"));
}

// UTF-16 that cannot be decoded (an odd length, a lone surrogate) is
// counted as unreadable in every form, never silently skipped.
TEST(FileSearch, UndecodableTextIsCountedUnreadable) {
    ScratchDir dir;
    const auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) (out += c) += '\0';
        return out;
    };
    const auto fine = dir.write("fine.txt", utf16("a needle\n"));
    const auto odd = dir.write("odd.txt", utf16("a needle\n") + "x");
    const auto lone = dir.write("lone.txt", utf16("a needle") + std::string("\x00\xD8", 2) + utf16("\n"));
    const std::vector<std::filesystem::path> paths{fine, odd, lone};
    const FileTable table = scan(dir.path());
    for (const uint64_t cap : {kDefaultMaxFileBytes, uint64_t{8}}) {  // read whole, and streamed
        FileSearchOptions o;
        o.max_file_bytes = cap;
        o.part_bytes = 8;
        const Collected forms[] = {run(paths, "needle", o), run(table, "needle", o),
                                   run_folder(dir.path(), RootRules(), "needle", o)};
        for (const Collected& c : forms) {
            ASSERT_EQ(c.results.size(), 1u) << cap;
            EXPECT_EQ(c.results[0].path, fine.string());
            EXPECT_EQ(c.outcome.unreadable_files, 2u) << cap;
        }
    }
}

// An extractor whose documents take a while, recording how many run at once
// and in which order they start.
struct SlowExtractor {
    std::mutex mutex;
    int active = 0, most = 0, calls = 0, finished = 0;
    std::vector<std::pair<std::string, int>> started;  // name, documents finished by then
    TextExtractor make() {
        TextExtractor ex;
        ex.is_rich = [](const std::filesystem::path& p) { return p.extension() == ".epub"; };
        ex.extract = [this](const std::filesystem::path& p, std::string_view bytes, const std::function<bool()>&) {
            {
                std::lock_guard lock(mutex);
                ++calls;
                most = std::max(most, ++active);
                started.emplace_back(p.filename().string(), finished);
            }
            std::this_thread::sleep_for(60ms);
            std::lock_guard lock(mutex);
            --active;
            ++finished;
            return std::optional<std::string>("text of " + std::string(bytes));
        };
        return ex;
    }
};

TEST(FileSearch, RichDocumentsTwoAtATimeInQueueOrder) {
    ScratchDir dir;
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 6; ++i) paths.push_back(dir.write("d" + std::to_string(i) + ".epub", "needle"));
    SlowExtractor slow;
    const TextExtractor ex = slow.make();
    FileSearchOptions o;
    o.threads = 8;
    const Collected c = run(paths, "needle", o, &ex);
    ASSERT_EQ(c.results.size(), 6u);
    EXPECT_EQ(c.results[0].matches[0].column, 8u);
    EXPECT_EQ(slow.most, 2);
    // Turns go in queue order, two at a time: document i starts only once
    // at least i - 1 of the documents before it have ended.
    ASSERT_EQ(slow.started.size(), 6u);
    for (const auto& [name, finished_before] : slow.started) {
        const int i = name[1] - '0';
        EXPECT_GE(finished_before, i - 1) << name;
    }
}

// Every counter of the statistics is filled, and each equals what the
// files on disk make of it.
TEST(FileSearch, StatisticsCountWhatWasOpenedAndRead) {
    ScratchDir dir;
    const auto a = dir.write("a.txt", "a needle\n");
    const auto b = dir.write("b.txt", std::string(200, 'b'));
    const auto bin = dir.write("bin.dat", std::string("bin\0ary", 7) + std::string(43, 'x'));
    const auto big = dir.write("big.txt", std::string(4990, 'g') + " needle\n\xD7\xA9");
    const auto doc = dir.write("doc.epub", "zipped bytes");
    const auto fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::filesystem::path> paths{a, b, bin, big, doc, dir.path("missing.txt"), fifo};
    TextExtractor ex;
    ex.is_rich = [](const std::filesystem::path& p) { return p.extension() == ".epub"; };
    ex.extract = [](const std::filesystem::path&, std::string_view, const std::function<bool()>&) {
        return std::optional<std::string>("the needle inside");
    };
    FileSearchStats stats;
    FileSearchOptions o;
    o.threads = 2;
    o.max_file_bytes = 1024;
    o.part_bytes = 0;
    o.stats = &stats;
    const Collected c = run(paths, "needle", o, &ex);
    ASSERT_EQ(c.results.size(), 3u);
    EXPECT_EQ(c.outcome.unreadable_files, 2u);
    uint64_t opened_bytes = 0;
    for (const auto& p : {a, b, bin, big, doc}) opened_bytes += std::filesystem::file_size(p);
    EXPECT_EQ(stats.opened.load(), 5u);
    EXPECT_EQ(stats.open_failed.load(), 2u);
    uint64_t buckets = 0;
    for (const auto& bucket : stats.open_latency) buckets += bucket.load();
    EXPECT_EQ(buckets, 7u);
    EXPECT_GT(stats.open_ns.load(), 0u);
    EXPECT_EQ(stats.binary_skipped.load(), 1u);
    EXPECT_EQ(stats.large_files.load(), 1u);
    EXPECT_EQ(stats.large_bytes.load(), std::filesystem::file_size(big));
    EXPECT_EQ(stats.bytes_loaded.load(), opened_bytes);
    EXPECT_GT(stats.read_ns.load(), 0u);
    EXPECT_EQ(stats.stamped.load(), 3u);
    EXPECT_EQ(stats.extracted.load(), 1u);
    EXPECT_GT(stats.extract_ns.load(), 0u);
    EXPECT_EQ(stats.stored_used.load(), 0u);
    EXPECT_GE(stats.peak_workers, 1u);
    EXPECT_LE(stats.peak_workers, 2u);
    for (const FileSearchResult& r : c.results) {
        const std::filesystem::path p(r.path);
        EXPECT_EQ(r.size, std::filesystem::file_size(p)) << r.path;
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(r.mtime_ms, (static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec) / 1'000'000);
    }
}

TEST(FileSearch, StoredTextsWhileCurrent) {
    ScratchDir dir;
    const auto doc = dir.write("book.epub", "needle bytes");
    dir.write("empty.epub", "raw");
    const FileTable table = scan(dir.path());
    struct stat st{};
    ASSERT_EQ(::stat(doc.c_str(), &st), 0);
    const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    SlowExtractor slow;
    const TextExtractor ex = slow.make();
    int64_t offset = 0;
    FileSearchOptions o;
    o.stored_text = [&](uint64_t row) -> std::optional<StoredText> {
        if (table.file_name(row) == "empty.epub") {
            struct stat e{};
            ::stat(table.file_path(row).c_str(), &e);
            return StoredText{"", static_cast<uint64_t>(e.st_size),
                              static_cast<int64_t>(e.st_mtim.tv_sec) * 1'000'000'000 + e.st_mtim.tv_nsec};
        }
        return StoredText{"stored needle", static_cast<uint64_t>(st.st_size), mtime + offset};
    };
    Collected c = run(table, "needle", o, &ex);
    ASSERT_EQ(c.results.size(), 1u);
    EXPECT_EQ(c.results[0].matches[0].column, 7u);
    EXPECT_EQ(c.results[0].mtime_ms, mtime / 1'000'000);
    EXPECT_EQ(slow.calls, 0);
    offset = 1;  // one tick off: extracted instead
    c = run(table, "needle", o, &ex);
    ASSERT_EQ(c.results.size(), 1u);
    EXPECT_EQ(c.results[0].matches[0].column, 8u);
    EXPECT_EQ(slow.calls, 1);
    // A current stored text for a file now over the rich cap gives nothing.
    offset = 0;
    o.max_rich_bytes = 4;
    c = run(table, "needle", o, &ex);
    EXPECT_TRUE(c.results.empty());
}

// Rich documents over their cap are not searched, and every form says how
// many: by the listed size (table rows, overlay files) or the size found on
// opening (paths, folders, a table row that grew, a stored text that is
// current but now too large).
TEST(FileSearch, RichDocumentsOverTheCapAreCounted) {
    ScratchDir dir;
    dir.write("a.txt", "a needle\n");
    dir.write("small.epub", "needle");
    const auto grown = dir.write("grown.epub", "tiny");
    const FileTable table = scan(dir.path());  // lists grown.epub at 4 bytes
    dir.write("grown.epub", "a needle in a long text");
    dir.write("big.epub", "a needle in another long text");
    const FileTable fresh = scan(dir.path());
    TextExtractor ex;
    ex.is_rich = [](const std::filesystem::path& p) { return p.extension() == ".epub"; };
    ex.extract = [](const std::filesystem::path&, std::string_view bytes, const std::function<bool()>&) {
        return std::optional<std::string>(bytes);
    };
    FileSearchOptions o;
    o.max_rich_bytes = 10;
    const auto names = [](const Collected& c) {
        std::vector<std::string> n;
        for (const std::string& p : c.paths()) n.push_back(std::filesystem::path(p).filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    const std::vector<std::string> found{"a.txt", "small.epub"};
    const std::vector<std::filesystem::path> paths{dir.path("a.txt"), dir.path("small.epub"), grown,
                                                   dir.path("big.epub")};
    Collected folder;
    folder.outcome = file_search(dir.path(), RootRules(), "needle", o,
                                 [&](FileSearchResult r) { folder.results.push_back(std::move(r)); }, {}, &ex);
    struct Form {
        const char* name;
        Collected c;
        uint64_t too_large;
    };
    const Form forms[] = {{"paths", run(paths, "needle", o, &ex), 2},
                          {"folder", folder, 2},
                          {"stale table", run(table, "needle", o, &ex), 1},  // big.epub is not listed
                          {"table", run(fresh, "needle", o, &ex), 2}};
    for (const Form& f : forms) {
        EXPECT_EQ(names(f.c), found) << f.name;
        EXPECT_EQ(f.c.outcome.rich_too_large, f.too_large) << f.name;
        EXPECT_EQ(f.c.outcome.unreadable_files, 0u) << f.name;
    }
    // A stored text as current as the file, which is now over the cap.
    struct stat st{};
    ASSERT_EQ(::stat(grown.c_str(), &st), 0);
    o.stored_text = [&](uint64_t row) -> std::optional<StoredText> {
        if (table.file_name(row) != "grown.epub") return std::nullopt;
        return StoredText{"a needle", static_cast<uint64_t>(st.st_size),
                          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    };
    const Collected stored = run(table, "needle", o, &ex);
    EXPECT_EQ(names(stored), found);
    EXPECT_EQ(stored.outcome.rich_too_large, 1u);
}

}  // namespace
}  // namespace editor
