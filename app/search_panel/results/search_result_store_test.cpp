// The result store against a plain model of the same results: after every
// step of each scenario the rows, their files and lines, the matches before
// each row and the per-file numbers agree with the model.
#include "app/search_panel/results/search_result_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qt_printers.h"

namespace {

using zun_app::MatchSpan;
using zun_app::SearchResultStore;
using zun_app::StoredFile;

// What the store should hold: per file its lines, each with its spans.
struct Model {
    struct File {
        bool collapsed = false;
        std::vector<uint32_t> line0;
        std::vector<std::vector<MatchSpan>> spans;
    };
    std::vector<File> files;
    bool collapse_new = false;
};

// The store and the model it should equal, changed together.
struct Both {
    SearchResultStore store;
    Model model;

    int32_t file(const QString& name, bool texts = false) {
        const int32_t index = store.add_file(StoredFile{"/r/" + name, "r", 10, 20, texts});
        model.files.push_back({model.collapse_new, {}, {}});
        return index;
    }
    void line(int32_t file, uint32_t line0, std::vector<MatchSpan> spans, const QString& text = {}) {
        store.add_line(file, line0, spans, text);
        if (file != int32_t(model.files.size()) - 1) return;  // only the last file takes lines
        model.files.back().line0.push_back(line0);
        model.files.back().spans.push_back(std::move(spans));
    }
    void collapse(int32_t file, bool value) {
        store.set_collapsed(file, value);
        model.files[size_t(file)].collapsed = value;
    }
    void collapse_all(bool value) {
        store.set_all_collapsed(value);
        for (Model::File& f : model.files) f.collapsed = value;
    }
    void collapse_new(bool value) {
        store.set_collapse_new(value);
        model.collapse_new = value;
    }
};

// Every invariant of the store, checked against the model.
void expect_matches_model(const Both& both, const std::string& step) {
    SCOPED_TRACE(step);
    const SearchResultStore& s = both.store;
    const Model& m = both.model;
    ASSERT_EQ(s.file_count(), int32_t(m.files.size()));
    int32_t row = 0;
    uint64_t matches = 0;
    uint32_t first_line = 0;
    for (int32_t f = 0; f < s.file_count(); ++f) {
        const Model::File& mf = m.files[size_t(f)];
        EXPECT_EQ(s.row_start(f), row) << f;
        EXPECT_EQ(s.first_line(f), first_line) << f;
        EXPECT_EQ(s.line_count(f), int32_t(mf.line0.size())) << f;
        EXPECT_EQ(s.collapsed(f), mf.collapsed) << f;
        EXPECT_EQ(s.rows_of(f), mf.collapsed ? 1 : 1 + int32_t(mf.line0.size())) << f;
        // The header row.
        const SearchResultStore::Row header = s.row(row);
        EXPECT_FALSE(header.is_line);
        EXPECT_EQ(header.file, f);
        EXPECT_EQ(header.line, -1);
        EXPECT_EQ(s.matches_before_row(row), matches) << "header of " << f;
        ++row;
        for (size_t l = 0; l < mf.line0.size(); ++l) {
            EXPECT_EQ(s.line0(f, int32_t(l)), mf.line0[l]);
            const std::span<const MatchSpan> spans = s.matches(f, int32_t(l));
            EXPECT_EQ(std::vector<MatchSpan>(spans.begin(), spans.end()), mf.spans[l]) << f << ":" << l;
            if (!mf.collapsed) {
                const SearchResultStore::Row r = s.row(row);
                EXPECT_TRUE(r.is_line);
                EXPECT_EQ(r.file, f);
                EXPECT_EQ(r.line, int32_t(l));
                EXPECT_EQ(s.matches_before_row(row), matches) << f << ":" << l;
                ++row;
            }
            matches += mf.spans[l].size();
        }
        first_line += uint32_t(mf.line0.size());
    }
    EXPECT_EQ(s.row_count(), row);
    EXPECT_EQ(s.match_count(), matches);
    EXPECT_EQ(s.collapse_new(), m.collapse_new);
}

TEST(SearchResultStore, HoldsItsInvariantsThroughEveryChange) {
    struct Scenario {
        const char* name;
        std::function<void(Both&, const std::function<void(const std::string&)>&)> steps;
    };
    const Scenario scenarios[] = {
        {"empty", [](Both&, auto&) {}},
        {"files with and without lines",
         [](Both& b, auto& check) {
             const int32_t a = b.file("a.txt");
             b.line(a, 3, {{0, 2}, {5, 2}});
             b.line(a, 7, {{1, 1}});
             check("one file");
             b.file("empty.txt");
             const int32_t c = b.file("c.txt");
             b.line(c, 0, {});  // a line without a span
             b.line(c, 9, {{4, 4}, {9, 1}, {12, 3}});
             check("three files");
         }},
        {"lines for a file that is not the last are ignored",
         [](Both& b, auto& check) {
             const int32_t a = b.file("a.txt");
             b.line(a, 1, {{0, 1}});
             const int32_t z = b.file("z.txt");
             b.line(a, 2, {{0, 1}});
             b.line(-1, 2, {{0, 1}});
             b.line(z + 1, 2, {{0, 1}});
             check("after stray lines");
             EXPECT_EQ(b.store.row_count(), 3);
         }},
        {"a file added while new files start collapsed takes one row",
         [](Both& b, auto& check) {
             const int32_t a = b.file("a.txt");
             b.line(a, 1, {{0, 1}});
             b.collapse_new(true);
             const int32_t c = b.file("c.txt");
             for (uint32_t l = 0; l < 50; ++l) b.line(c, l, {{l, 1}});
             check("collapsed newcomer");
             EXPECT_EQ(b.store.rows_of(c), 1);
             b.collapse_new(false);
             const int32_t d = b.file("d.txt");
             b.line(d, 4, {{0, 9}});
             check("expanded newcomer");
         }},
        {"collapsing and expanding move every later file",
         [](Both& b, auto& check) {
             for (int f = 0; f < 5; ++f) {
                 const int32_t i = b.file(QString("f%1.txt").arg(f));
                 for (uint32_t l = 0; l < uint32_t(f + 2); ++l) b.line(i, l * 10, {{l, 2}, {l + 3, 2}});
             }
             check("built");
             const int32_t later = b.store.row_start(3);
             b.collapse(1, true);
             check("file 1 collapsed");
             EXPECT_EQ(b.store.row_start(3), later - 3);
             b.collapse(1, true);  // the same state again changes nothing
             check("file 1 collapsed twice");
             b.collapse(4, true);
             b.collapse(0, true);
             check("three collapsed");
             b.collapse(1, false);
             check("file 1 expanded");
             b.collapse_all(true);
             check("all collapsed");
             EXPECT_EQ(b.store.row_count(), 5);
             EXPECT_FALSE(b.store.collapse_new());  // the model sets it alongside
             b.collapse_all(false);
             check("all expanded");
         }},
        {"cleared",
         [](Both& b, auto& check) {
             b.collapse_new(true);
             const int32_t a = b.file("a.txt", true);
             b.line(a, 1, {{0, 1}}, "x");
             b.store.clear();
             b.model = Model{};
             check("cleared");
             const int32_t again = b.file("again.txt");
             EXPECT_EQ(again, 0);
             b.line(again, 2, {{1, 1}});
             check("filled again");
         }},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        Both both;
        scenario.steps(both, [&](const std::string& step) { expect_matches_model(both, step); });
        expect_matches_model(both, "end");
    }
}

// Texts are kept only for files whose texts came with them, and an empty
// text is still a text.
TEST(SearchResultStore, KeepsTextsOfFilesWithTextsOnly) {
    SearchResultStore store;
    const int32_t plain = store.add_file(StoredFile{"/r/a.txt", "", 1, 1, false});
    store.add_line(plain, 0, {}, "ignored");
    const int32_t rich = store.add_file(StoredFile{"/r/книга.epub", "", 1, 1, true});
    const std::vector<MatchSpan> spans{{0, 4}};
    store.add_line(rich, 0, spans, "глава первая");
    store.add_line(rich, 1, spans, "");
    store.add_line(rich, 2, spans, "🙂 本");
    EXPECT_TRUE(store.stored_text(plain, 0).isNull());
    EXPECT_EQ(store.stored_text(rich, 0), "глава первая");
    EXPECT_FALSE(store.stored_text(rich, 1).isNull());
    EXPECT_TRUE(store.stored_text(rich, 1).isEmpty());
    EXPECT_EQ(store.stored_text(rich, 2), "🙂 本");
}

// The estimate counts what the arrays reserve, the paths and the texts: at
// least 8 bytes a line and 8 a match, and no more than the capacities hold.
TEST(SearchResultStore, EstimatesTheMemoryItHolds) {
    SearchResultStore store;
    EXPECT_EQ(store.memory_estimate(), 0u);
    const QString path = "/home/user/проект/" + QString(200, QChar(u'я')) + ".txt";
    uint64_t lines = 0;
    for (int f = 0; f < 100; ++f) {
        const int32_t file = store.add_file(StoredFile{path, "проект", 1, 1, false});
        for (uint32_t l = 0; l < 1000; ++l) {
            const MatchSpan spans[] = {{l, 3}, {l + 10, 3}};
            store.add_line(file, l, spans, {});
            ++lines;
        }
    }
    const uint64_t paths = 100 * 2 * uint64_t(path.size() + QString("проект").size());
    const uint64_t least = lines * 8 + store.match_count() * 8 + paths;
    EXPECT_GE(store.memory_estimate(), least);
    EXPECT_LE(store.memory_estimate(), 2 * least + 64 * 1024);
    const uint64_t before = store.memory_estimate();
    const int32_t rich = store.add_file(StoredFile{"/r/b.epub", "", 1, 1, true});
    store.add_line(rich, 0, {}, QString(1000, QChar(u'x')));
    EXPECT_GE(store.memory_estimate(), before + 2000 + 48);
}

}  // namespace
