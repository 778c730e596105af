#include "editor/workspace/index/select_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "editor/workspace/index/index_folder.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/radix_sort_pairs.h"
#include "editor/workspace/index/search_index.h"
#include "editor/workspace/index/segment_writer.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/index/trigram_collector.h"
#include "tests/support/index_tree.h"

namespace editor::cidx {
namespace {

// A tree, its table, and segments written by hand from chosen texts, so that
// a test can make any entry stale or any byte damaged.
class SelectFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.write("a.txt", "Hello World");
        tree_.write("b.txt", "\xD0\xB6\xD0\xB6 text");  // жж
        tree_.write("c.txt", "other words");
        tree_.write("sub/d.txt", "hello there");
        tree_.write("sub/deep/e.txt", "hello deep");
        tree_.write("new.txt", "hello, not indexed");
        tree_.write("bin.dat", "hello binary");
        table_ = tree_.scan();
        table_->set_verdict(row("bin.dat"), FileVerdict::Binary);
        ASSERT_TRUE(create_index_folder(dir()));
    }

    std::filesystem::path dir() const { return tree_.index_dir(); }

    uint64_t row(const std::string& rel) const { return IndexTree::row_of(*table_, rel); }

    struct Entry {
        std::string rel;
        std::string body;          // indexed text
        int64_t size_delta = 0;    // recorded size differs from the table's
        std::string stored;
    };

    void write_segment_file(uint32_t id, const std::vector<Entry>& entries) {
        std::vector<SegmentFile> files;
        std::vector<uint64_t> pairs;
        TrigramCollector collector;
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint64_t r = row(entries[i].rel);
            files.push_back({entries[i].rel, table_->data.file_size[r] + entries[i].size_delta,
                             table_->data.file_mtime[r], entries[i].stored});
            for (const uint32_t t : collector.collect(entries[i].body))
                pairs.push_back(make_pair(t, static_cast<uint32_t>(i)));
        }
        std::sort(pairs.begin(), pairs.end());
        ASSERT_TRUE(write_segment(segment_path(dir(), id), pairs, files, nullptr, nullptr));
        ids_.push_back(id);
        ASSERT_TRUE(save_manifest(dir(), Manifest{"k", 1, 2, ids_}));
    }

    void standard_segment() {
        write_segment_file(1, {{"a.txt", "Hello World"},
                               {"b.txt", "\xD0\xB6\xD0\xB6 text"},
                               {"c.txt", "other words"},
                               {"sub/d.txt", "hello there"},
                               {"sub/deep/e.txt", "hello deep"},
                               {"bin.dat", "hello binary"}});
    }

    OpenIndex open() const { return OpenIndex::open(dir(), IndexBinding{"k", 1, 2}); }

    // Rows to search and rows vouched for, by path.
    struct Picked {
        std::set<std::string> search, vouched;
        bool operator==(const Picked&) const = default;
    };
    std::optional<Picked> pick(const OpenIndex& index, std::string_view literal,
                               std::vector<std::string> changed = {}) const {
        const TableMatch match = TableMatch::make(index, *table_, nullptr);
        const std::optional<Selection> s = select_files(index, match, *table_, literal, changed, nullptr);
        if (!s) return std::nullopt;
        Picked p;
        std::string r;
        for (uint64_t i = 0; i < table_->file_count(); ++i) {
            base_rel(*table_, i, r);
            if (s->search[i]) p.search.insert(r);
            if (s->vouched[i]) {
                EXPECT_TRUE(s->search[i]) << r;
                p.vouched.insert(r);
            }
        }
        return p;
    }

    // Overwrites bytes of a written segment file.
    void patch(uint32_t id, uint64_t offset, std::string_view bytes) const {
        const int fd = ::open(segment_path(dir(), id).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    IndexTree tree_;
    std::shared_ptr<const FileTable> table_;
    std::vector<uint32_t> ids_;
};

TEST_F(SelectFilesTest, LiteralsTheIndexCannotExpressSearchTheRootInFull) {
    standard_segment();
    const OpenIndex index = open();
    for (const std::string_view literal : {std::string_view("he"), std::string_view("hel\nlo"),
                                           std::string_view("hel\rlo"), std::string_view("hel\x80lo"),
                                           std::string_view("hello\xC3"), std::string_view("ab\xE2\x82"),
                                           std::string_view("ab\xF8\x80\x80\x80"), std::string_view("\xC0\xA0hel"),
                                           std::string_view("\xED\xA0\x80hel"), std::string_view("\xF4\x90\x80\x80hel"),
                                           std::string_view("")})
        EXPECT_FALSE(pick(index, literal)) << literal;  // not UTF-8: overlong, a surrogate, past U+10FFFF
    EXPECT_TRUE(pick(index, "\xC3\xA9hel"));
}

TEST_F(SelectFilesTest, RowsHoldingEveryTrigramAreSearchedAndVouchedFor) {
    standard_segment();
    const OpenIndex index = open();
    struct Case {
        std::string literal;
        std::set<std::string> vouched;
    };
    const std::vector<Case> cases = {
        {"hel", {"a.txt", "sub/d.txt", "sub/deep/e.txt"}},
        {"HELLO", {"a.txt", "sub/d.txt", "sub/deep/e.txt"}},
        {"lo wor", {"a.txt"}},
        {"\xD0\x96\xD0\x96", {"b.txt"}},  // ЖЖ finds жж
        {"\xD0\xB6\xD0\xB6 t", {"b.txt"}},
        {"there", {"sub/d.txt"}},
        {"absent", {}},
        {"hello zzz", {}},  // every trigram present somewhere, never together
    };
    for (const Case& c : cases) {
        const auto p = pick(index, c.literal);
        ASSERT_TRUE(p) << c.literal;
        EXPECT_EQ(p->vouched, c.vouched) << c.literal;
        std::set<std::string> search = c.vouched;
        search.insert("new.txt");  // not in the index: always searched, never vouched
        EXPECT_EQ(p->search, search) << c.literal;
    }
}

TEST_F(SelectFilesTest, DamageMakesASegmentSearchEverything) {
    // Two segments: damage in the first must not stop the second narrowing.
    write_segment_file(1, {{"a.txt", "Hello World"}, {"c.txt", "other words"}, {"sub/d.txt", "hello there"}});
    write_segment_file(2, {{"b.txt", "\xD0\xB6\xD0\xB6 text"}, {"sub/deep/e.txt", "hello deep"}});
    const std::set<std::string> all_first = {"a.txt", "c.txt", "sub/d.txt"};
    {
        // The list of "hel" decodes to nothing: its first block names file 2^32-1.
        const OpenIndex index = open();
        const SegmentView& v = index.views()[0];
        const uint32_t t = (uint32_t{'h'} << 16) | (uint32_t{'e'} << 8) | 'l';
        const auto entry = v.entry(*v.find(t));
        ASSERT_TRUE(entry);
        patch(1, v.section_offset(4) + 4 * uint64_t{entry->first_block}, std::string(4, '\xFF'));
    }
    const OpenIndex index = open();
    ASSERT_EQ(index.views().size(), 2u);
    struct Case {
        std::string literal;
        std::set<std::string> vouched;
    };
    const std::vector<Case> cases = {
        {"hello", {"a.txt", "c.txt", "sub/d.txt", "sub/deep/e.txt"}},  // damaged list: all of segment 1
        {"helzzz", {}},  // "zzz" absent: no candidate although the list of "hel" is damaged
        {"deep", {"sub/deep/e.txt"}},
    };
    for (const Case& c : cases) {
        const auto p = pick(index, c.literal);
        ASSERT_TRUE(p) << c.literal;
        EXPECT_EQ(p->vouched, c.vouched) << c.literal;
    }
}

TEST_F(SelectFilesTest, ADamagedLookupEarlierInTheLiteralMakesEveryFileACandidate) {
    write_segment_file(1, {{"a.txt", "hea heb hec"}, {"c.txt", "other words"}});
    {
        const OpenIndex index = open();
        const SegmentView& v = index.views()[0];
        // Cell "he" holds "hea", "heb", "hec": make its third bytes descend.
        const uint32_t first = *v.find((uint32_t{'h'} << 16) | (uint32_t{'e'} << 8) | 'a');
        patch(1, v.section_offset(1) + first, "c");
    }
    const OpenIndex index = open();
    // "heb" reports damage before "zzz" could be found absent.
    const auto p = pick(index, "hebzzz");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->vouched, (std::set<std::string>{"a.txt", "c.txt"}));
    // With "zzz" first, the absent trigram decides.
    const auto q = pick(index, "zzzheb");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->vouched.empty());
}

TEST_F(SelectFilesTest, TheLaterOfTwoSegmentsDecidesAndStaleEntriesAreNotVouched) {
    // a.txt current in segment 1, stale (other size) in segment 2: unvouched.
    // c.txt stale in segment 1, current in segment 2: vouched by segment 2.
    write_segment_file(1, {{"a.txt", "Hello World"}, {"c.txt", "other words", 5}});
    write_segment_file(2, {{"a.txt", "Hello World", 1}, {"c.txt", "other words"}});
    const OpenIndex index = open();
    const TableMatch match = TableMatch::make(index, *table_, nullptr);
    EXPECT_EQ(match.at(row("a.txt")), TableMatch::kNone);
    EXPECT_EQ(match.at(row("c.txt")), (uint64_t{1} << 32) | 1);
    EXPECT_EQ(match.at(table_->file_count()), TableMatch::kNone);

    const auto p = pick(index, "Hello");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->search.contains("a.txt"));
    EXPECT_FALSE(p->vouched.contains("a.txt"));
    const auto q = pick(index, "words");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->vouched, (std::set<std::string>{"c.txt"}));
}

TEST_F(SelectFilesTest, ChangedPathsAreSearchedWithoutBeingVouchedFor) {
    standard_segment();
    const OpenIndex index = open();
    const std::set<std::string> hello = {"a.txt", "sub/d.txt", "sub/deep/e.txt"};
    struct Case {
        std::vector<std::string> changed;
        std::set<std::string> vouched;
        std::set<std::string> search;
    };
    const std::set<std::string> everything = {"a.txt", "b.txt", "c.txt", "sub/d.txt", "sub/deep/e.txt", "new.txt"};
    const std::vector<Case> cases = {
        {{"sub"}, {"a.txt"}, {"a.txt", "sub/d.txt", "sub/deep/e.txt", "new.txt"}},
        {{"sub/deep"}, {"a.txt", "sub/d.txt"}, {"a.txt", "sub/d.txt", "sub/deep/e.txt", "new.txt"}},
        {{"a.txt"}, {"sub/d.txt", "sub/deep/e.txt"}, {"a.txt", "sub/d.txt", "sub/deep/e.txt", "new.txt"}},
        {{"c.txt"}, hello, {"a.txt", "c.txt", "sub/d.txt", "sub/deep/e.txt", "new.txt"}},
        {{"su"}, hello, {"a.txt", "sub/d.txt", "sub/deep/e.txt", "new.txt"}},  // not a folder prefix
        {{""}, {}, everything},  // the whole root; the binary file stays out
    };
    for (const Case& c : cases) {
        const auto p = pick(index, "hello", c.changed);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->vouched, c.vouched) << c.changed[0];
        EXPECT_EQ(p->search, c.search) << c.changed[0];
    }
}

TEST_F(SelectFilesTest, MatchesBelongToOneTableObject) {
    standard_segment();
    auto search = std::make_shared<const SearchIndex>(open());
    const auto first = search->match_for(table_, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(search->match_for(table_, nullptr), first);
    EXPECT_EQ(search->match_for(nullptr, nullptr), nullptr);

    // A second table object with the same content gets its own match.
    const auto twin = tree_.scan();
    const auto second = search->match_for(twin, nullptr);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    // A cancelled match gives nothing and keeps the cache.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(search->match_for(table_, &cancel), nullptr);
    EXPECT_EQ(search->match_for(twin, nullptr), second);

    // A table of another row count gives no selection.
    tree_.write("more.txt", "hello more");
    const auto bigger = tree_.scan();
    EXPECT_FALSE(select_files(search->index(), *second, *bigger, "hello", {}, nullptr));
    std::atomic<bool> stop{true};
    EXPECT_FALSE(select_files(search->index(), *second, *twin, "hello", {}, &stop));
}

TEST_F(SelectFilesTest, StoredTextsComeOnlyForVouchedRows) {
    write_segment_file(1, {{"a.txt", "Hello World", 0, "stored Hello"}, {"c.txt", "other words"}});
    auto search = std::make_shared<const SearchIndex>(open());
    const auto match = search->match_for(table_, nullptr);
    auto mask = std::make_shared<std::vector<bool>>(table_->file_count(), false);
    (*mask)[row("a.txt")] = true;
    (*mask)[row("new.txt")] = true;
    const StoredTextProvider provider = stored_texts(search, match, mask);
    const auto a = provider(row("a.txt"));
    ASSERT_TRUE(a);
    EXPECT_EQ(std::string(a->text), "stored Hello");
    EXPECT_EQ(a->size, table_->data.file_size[row("a.txt")]);
    EXPECT_EQ(a->mtime_ns, table_->data.file_mtime[row("a.txt")]);
    EXPECT_FALSE(provider(row("c.txt")));    // not in the mask
    EXPECT_FALSE(provider(row("new.txt")));  // not in the index
    EXPECT_FALSE(provider(1'000'000));
    EXPECT_FALSE(stored_texts(search, nullptr, mask)(row("a.txt")));
}

TEST_F(SelectFilesTest, ASegmentTruncatedWhileMappedIsSearchedInFull) {
    standard_segment();
    const OpenIndex index = open();
    const TableMatch match = TableMatch::make(index, *table_, nullptr);
    ASSERT_EQ(::truncate(segment_path(dir(), 1).c_str(), 4096), 0);
    const std::optional<Selection> s = select_files(index, match, *table_, "hello", {}, nullptr);
    ASSERT_TRUE(s);
    for (const std::string rel : {"a.txt", "b.txt", "c.txt", "sub/d.txt", "new.txt"})
        EXPECT_TRUE(s->search[row(rel)]) << rel;
    EXPECT_FALSE(s->search[row("bin.dat")]);
}

}  // namespace
}  // namespace editor::cidx
