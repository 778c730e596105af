// Search more, never less: on a generated tree changed at random between
// builds (edits, additions, removals, an index left behind its table), the
// search narrowed by the index (its row mask and stored texts) finds exactly
// what the search of every file finds, for random literals in either case.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "editor/io/mapping_guard.h"
#include "editor/workspace/index/build_content_index.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/search_index.h"
#include "editor/workspace/index/select_files.h"
#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/search/file_search.h"
#include "editor/workspace/search/text_extractor.h"
#include "tests/support/index_tree.h"

namespace editor::cidx {
namespace {

const std::vector<std::string> kWords = {
    "alpha", "Beta", "GAMMA", "delta", "epsilon", "zeta", "kernel", "Driver", "buffer", "queue",
    "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", "\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0",  // Жизнь мир Ёлка
    "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",  // Σοφία λόγος
    "\xE4\xB8\xAD\xE6\x96\x87", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",  // 中文 日本語
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",  // שלום مرحبا
    "\xF0\x9F\x98\x80", "\xF0\x9F\x9A\x80", "\xC3\x89t\xC3\xA9", "\xC3\x85ngstr\xC3\xB6m", "na\xC3\xAFve"};

struct Key {
    std::string path;
    uint32_t line;
    uint64_t column, length;
    auto operator<=>(const Key&) const = default;
};

class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}
    uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

    std::string text(size_t words) {
        std::string out;
        const char* eol = pick(4) == 0 ? "\r\n" : "\n";
        for (size_t i = 0; i < words; ++i) {
            out += kWords[pick(static_cast<uint32_t>(kWords.size()))];
            const uint32_t sep = pick(10);
            out += sep == 0 ? eol : sep == 1 ? "_" : sep == 2 ? ", " : " ";
        }
        return out;
    }
    std::string file() {
        const uint32_t kind = pick(20);
        if (kind == 0) return std::string("bin\0ary ", 8) + text(20);
        if (kind == 1) {  // UTF-16LE with its mark, ASCII words only
            std::string out = "\xFF\xFE";
            for (const char c : text(30))
                if (static_cast<unsigned char>(c) < 0x80) out += std::string{c, '\0'};
            return out;
        }
        return text(5 + pick(200));
    }
    std::mt19937& rng() { return rng_; }

private:
    std::mt19937 rng_;
};

// A literal cut from a word list, on character boundaries, maybe recased.
std::string literal_from(Generator& g) {
    std::string s;
    for (uint32_t n = 1 + g.pick(3), i = 0; i < n; ++i) s += (i ? " " : "") + kWords[g.pick(static_cast<uint32_t>(kWords.size()))];
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(s.size());
    const size_t a = g.pick(static_cast<uint32_t>(starts.size() - 1));
    const size_t b = a + 1 + g.pick(static_cast<uint32_t>(starts.size() - 1 - a));
    std::string lit = s.substr(starts[a], starts[b] - starts[a]);
    if (g.pick(3) == 0)
        for (char& c : lit)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (g.pick(8) == 0) lit += "qqq";  // absent
    return lit;
}

template <typename Source>
std::set<Key> run(const Source& table, const std::string& literal, bool case_sensitive,
                  const TextExtractor& extractor, std::shared_ptr<const std::vector<bool>> mask,
                  StoredTextProvider stored) {
    FileSearchOptions options;
    options.search.case_sensitive = case_sensitive;
    options.threads = 2;
    options.row_mask = std::move(mask);
    options.stored_text = std::move(stored);
    std::set<Key> keys;
    const FileSearchOutcome outcome = file_search(
        table, literal, options,
        [&](FileSearchResult r) {
            for (const FileSearchMatch& m : r.matches) keys.insert({r.path, m.line, m.column, m.length});
        },
        {}, &extractor);
    EXPECT_TRUE(outcome.complete()) << outcome.reason;
    return keys;
}

// Files named *.rich are documents whose text is their bytes behind a word.
TextExtractor rich_extractor() {
    TextExtractor extractor;
    extractor.is_rich = [](const std::filesystem::path& p) { return p.extension() == ".rich"; };
    extractor.extract = [](const std::filesystem::path&, std::string_view bytes, const std::function<bool()>&) {
        return std::optional<std::string>("document " + std::string(bytes));
    };
    return extractor;
}

TEST(IndexedSearchProperty, TheIndexNeverHidesAMatch) {
    IndexTree tree;
    Generator g(20261227);
    const TextExtractor extractor = rich_extractor();

    std::vector<std::string> paths;
    const auto add_file = [&] {
        std::string rel = "d" + std::to_string(g.pick(6)) + (g.pick(2) ? "/s" + std::to_string(g.pick(3)) : "") +
                          "/f" + std::to_string(paths.size()) + (g.pick(10) == 0 ? ".rich" : ".txt");
        tree.write(rel, g.file(), 3600 + g.pick(100000));
        paths.push_back(rel);
    };
    for (int i = 0; i < 120; ++i) add_file();
    // One file streamed in parts by the builder.
    std::string big;
    while (big.size() < (4u << 20) + 1000) big += g.text(1000);
    tree.write("big/large.txt", big);

    BuildOptions options = tree.options();
    options.extractor = &extractor;
    uint32_t literals = 0, found = 0;
    uint64_t rows = 0, searched = 0;
    for (int round = 0; round < 6; ++round) {
        const auto built_table = tree.scan();
        if (round == 0 || g.pick(3) != 0) {
            const BuildResult r = tree.build(built_table, options);
            ASSERT_EQ(r.outcome, BuildOutcome::Finished) << r.error;
        }
        // Changes after the build: the index now lags behind the table.
        for (int i = 0; i < 10; ++i) {
            const uint32_t what = g.pick(3);
            if (what == 0 || paths.empty()) {
                add_file();
            } else if (what == 1) {
                tree.write(paths[g.pick(static_cast<uint32_t>(paths.size()))], g.file(), 100 + g.pick(1000));
            } else {
                const uint32_t k = g.pick(static_cast<uint32_t>(paths.size()));
                tree.remove(paths[k]);
                paths.erase(paths.begin() + k);
            }
        }
        const std::shared_ptr<const FileTable> table = tree.scan();
        auto index = std::make_shared<const SearchIndex>(OpenIndex::open(tree.index_dir(), options.binding));
        ASSERT_GT(index->index().views().size(), 0u);
        const auto match = index->match_for(table, nullptr);
        ASSERT_TRUE(match);
        for (int q = 0; q < 12; ++q) {
            const std::string literal = literal_from(g);
            const bool case_sensitive = g.pick(2) == 0;
            const std::optional<Selection> selection =
                select_files(index->index(), *match, *table, literal, {}, nullptr);
            if (!selection) continue;
            ++literals;
            rows += table->file_count();
            searched += static_cast<uint64_t>(std::count(selection->search.begin(), selection->search.end(), true));
            auto search = std::make_shared<const std::vector<bool>>(selection->search);
            auto vouched = std::make_shared<const std::vector<bool>>(selection->vouched);
            const std::set<Key> narrowed =
                run(*table, literal, case_sensitive, extractor, search, stored_texts(index, match, vouched));
            const std::set<Key> full = run(*table, literal, case_sensitive, extractor, nullptr, {});
            found += full.empty() ? 0 : 1;
            EXPECT_EQ(narrowed, full) << "round " << round << " literal \"" << literal << "\" case "
                                      << case_sensitive;
        }
    }
    EXPECT_GT(literals, 40u);
    // The index did narrow, and most literals were there to be found.
    EXPECT_LT(searched * 10, rows * 9);
    EXPECT_GT(found * 2, literals);
}

// The same over a table that stays as it was scanned while the changes pile
// up in its overlay, as between merges: builds index the overlay's files,
// and the narrowed search of the snapshot equals both its full search and a
// fresh scan of the changed tree.
TEST(IndexedSearchProperty, AnOverlayNeverHidesAMatch) {
    IndexTree tree;
    Generator g(20261228);
    const TextExtractor extractor = rich_extractor();
    std::vector<std::string> paths;
    const auto add_file = [&](const std::string& folder) {
        std::string rel = folder + "/f" + std::to_string(paths.size()) + (g.pick(10) == 0 ? ".rich" : ".txt");
        tree.write(rel, g.file(), 3600 + g.pick(100000));
        paths.push_back(rel);
        return rel;
    };
    const auto some_folder = [&] {
        return "d" + std::to_string(g.pick(5)) + (g.pick(2) ? "/s" + std::to_string(g.pick(3)) : "");
    };
    for (int i = 0; i < 100; ++i) add_file(some_folder());

    BuildOptions options = tree.options();
    options.extractor = &extractor;
    const RootRules rules;
    const std::atomic<bool> cancel{false};
    FileTableSnapshot snapshot{tree.scan(), nullptr};
    ASSERT_EQ(build_content_index(snapshot, options).outcome, BuildOutcome::Finished);

    uint32_t literals = 0, found = 0;
    for (int round = 0; round < 6; ++round) {
        std::vector<std::string> changed, created;
        for (int i = 0; i < 12; ++i) {
            const uint32_t what = g.pick(5);
            if (what == 0) {
                const std::string rel = add_file(some_folder());
                changed.push_back(rel);
                created.push_back(rel);
            } else if (what == 1) {
                // A folder the table never saw.
                const std::string folder = "n" + std::to_string(round) + "/x" + std::to_string(g.pick(2));
                const std::string rel = add_file(folder);
                changed.push_back(rel);
                created.push_back("n" + std::to_string(round));
            } else if (what == 2 && !paths.empty()) {
                const std::string& rel = paths[g.pick(static_cast<uint32_t>(paths.size()))];
                tree.write(rel, g.file(), 100 + g.pick(1000));
                changed.push_back(rel);
            } else if (what == 3 && !paths.empty()) {
                const uint32_t k = g.pick(static_cast<uint32_t>(paths.size()));
                tree.remove(paths[k]);
                changed.push_back(paths[k]);
                paths.erase(paths.begin() + k);
            } else if (what == 4 && round == 3) {
                // A whole subtree goes.
                const std::string folder = "d" + std::to_string(g.pick(5));
                std::filesystem::remove_all(tree.root() / folder);
                std::erase_if(paths, [&](const std::string& p) { return p.starts_with(folder + "/"); });
                changed.push_back(folder);
            }
        }
        const ApplyResult applied = apply_changes(snapshot, rules, changed, created, cancel);
        ASSERT_EQ(applied.status, ApplyStatus::Applied);
        snapshot.overlay = applied.overlay;
        ASSERT_TRUE(snapshot.overlay);
        if (g.pick(3) != 0) {
            // The index takes in the overlay's files; their verdicts land in it.
            const BuildResult r = build_content_index(snapshot, options);
            ASSERT_EQ(r.outcome, BuildOutcome::Finished) << r.error;
            const OpenIndex opened = OpenIndex::open(tree.index_dir(), options.binding);
            std::set<std::string> indexed;
            for (const SegmentView& view : opened.views())
                for (uint32_t i = 0; i < view.file_count(); ++i)
                    if (auto f = view.file(i)) indexed.insert(f->path);
            const FileTableOverlay& overlay = *snapshot.overlay;
            uint64_t overlay_indexed = 0;
            for (size_t k = 0; k < overlay.dirs.size(); ++k) {
                const OverlayDir& dir = overlay.dirs[k];
                for (size_t j = 0; j < dir.files.size(); ++j) {
                    const std::string rel = dir.path.empty() ? dir.files[j].name : dir.path + "/" + dir.files[j].name;
                    const FileVerdict verdict = overlay.verdict(overlay.file_start[k] + j);
                    if (dir.files[j].name.ends_with(".rich")) continue;
                    if (verdict == FileVerdict::Text) {
                        EXPECT_TRUE(indexed.contains(rel)) << rel;
                        ++overlay_indexed;
                    }
                }
            }
            EXPECT_GT(overlay_indexed, 0u);
        }

        const FileTable& table = *snapshot.table;
        const auto fresh = tree.scan();
        auto index = std::make_shared<const SearchIndex>(OpenIndex::open(tree.index_dir(), options.binding));
        const auto match = index->match_for(snapshot.table, nullptr);
        ASSERT_TRUE(match);
        for (int q = 0; q < 10; ++q) {
            const std::string literal = literal_from(g);
            const bool case_sensitive = g.pick(2) == 0;
            const std::optional<Selection> selection =
                select_files(index->index(), *match, table, literal, {}, nullptr);
            if (!selection) continue;
            ++literals;
            auto search = std::make_shared<const std::vector<bool>>(selection->search);
            auto vouched = std::make_shared<const std::vector<bool>>(selection->vouched);
            const std::set<Key> narrowed =
                run(snapshot, literal, case_sensitive, extractor, search, stored_texts(index, match, vouched));
            const std::set<Key> full = run(snapshot, literal, case_sensitive, extractor, nullptr, {});
            found += full.empty() ? 0 : 1;
            EXPECT_EQ(narrowed, full) << "round " << round << " literal \"" << literal << "\"";
            EXPECT_EQ(full, run(*fresh, literal, case_sensitive, extractor, nullptr, {}))
                << "round " << round << " literal \"" << literal << "\"";
        }
    }
    EXPECT_GT(literals, 30u);
    EXPECT_GT(found * 2, literals);
}

}  // namespace
}  // namespace editor::cidx

namespace editor::cidx {
namespace {

TEST(IndexedSearch, AStoredTextCutShortUnderASearchIsExtractedInstead) {
    IndexTree tree;
    tree.write("book.rich", "chapter one");
    TextExtractor extractor;
    extractor.is_rich = [](const std::filesystem::path& p) { return p.extension() == ".rich"; };
    extractor.extract = [](const std::filesystem::path&, std::string_view bytes, const std::function<bool()>&) {
        return std::optional<std::string>("document " + std::string(bytes) + std::string(200000, '.'));
    };
    BuildOptions options = tree.options();
    options.extractor = &extractor;
    const auto table = tree.scan();
    ASSERT_EQ(tree.build(table, options).outcome, BuildOutcome::Finished);
    auto index = std::make_shared<const SearchIndex>(OpenIndex::open(tree.index_dir(), options.binding));
    const auto match = index->match_for(table, nullptr);
    auto all = std::make_shared<const std::vector<bool>>(table->file_count(), true);
    // The stored text runs past the first pages; cut the file there.
    ASSERT_EQ(::truncate(segment_path(tree.index_dir(), 1).c_str(), 300000), 0);
    const unsigned long faults = mapping_faults_caught();
    const std::set<Key> keys = run(*table, "chapter", true, extractor, all, stored_texts(index, match, all));
    EXPECT_GT(mapping_faults_caught(), faults);
    EXPECT_EQ(keys, (std::set<Key>{{(tree.root() / "book.rich").string(), 0, 9, 7}}));
}

}  // namespace
}  // namespace editor::cidx
