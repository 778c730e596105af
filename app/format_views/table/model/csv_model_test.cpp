#include "app/format_views/table/model/csv_model.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "app/format_views/table/model/csv_cells.h"
#include "app/format_views/table/model/csv_geometry.h"
#include "app/format_views/table/model/csv_number.h"
#include "app/format_views/table/model/csv_row_scan.h"
#include "app/format_views/table/model/csv_row_starts.h"
#include "editor/buffer/piece_table.h"
#include "fragmented_piece_table.h"
#include "scratch_dir.h"

namespace {

using zun_app::CsvModel;
using Cells = std::vector<std::string>;
using Rows = std::vector<Cells>;

constexpr uint64_t kMiB = uint64_t{1} << 20;

Rows all_rows(const CsvModel& model) {
    Rows rows;
    for (int r = 0; r < model.row_count(); ++r) rows.push_back(model.row_cells(r));
    return rows;
}

std::vector<std::string> all_row_texts(const CsvModel& model) {
    std::vector<std::string> texts;
    for (int r = 0; r < model.row_count(); ++r) texts.push_back(model.row_text(r));
    return texts;
}

TEST(CsvModel, AnEmptyDocumentHasNoRowsNoColumnsAndAComma) {
    for (const std::string& text : {std::string(), std::string("\xEF\xBB\xBF")}) {
        editor::PieceTable table(text);
        const CsvModel model(table, "csv");
        EXPECT_EQ(model.row_count(), 0);
        EXPECT_EQ(model.column_count(), 0);
        EXPECT_EQ(model.delimiter(), ',');
        EXPECT_TRUE(model.header().empty());
        EXPECT_TRUE(model.row_cells(0).empty());
        EXPECT_TRUE(model.row_text(0).empty());
        EXPECT_FALSE(model.column_is_numeric(0));
        EXPECT_TRUE(model.index_complete());
    }
}

TEST(CsvModel, RowsEndAtLineFeedsOutsideQuotes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"CR LF rows lose their CR, and the last CR LF opens no row", "a,b\r\n1,2\r\n", {"a,b", "1,2"}},
        {"no final line feed", "a;b;c", {"a;b;c"}},
        {"a quoted LF stays in its row", "h1,h2\n\"x\ny\",z\n", {"h1,h2", "\"x\ny\",z"}},
        {"a quoted CR LF too", "h\n\"x\r\ny\"\r\nlast", {"h", "\"x\r\ny\"", "last"}},
        {"a doubled quote leaves the state alone", "\"a\"\"\nb\"\nc", {"\"a\"\"\nb\"", "c"}},
        {"an unclosed quote in row 3 runs to the end", "a\nb\nc\n\"d\ne\nf\n", {"a", "b", "c", "\"d\ne\nf"}},
        {"a lone CR is an ordinary byte", "a\rb\nc", {"a\rb", "c"}},
        {"every trailing CR and LF goes", "a\r\r\n\n", {"a", ""}},
        {"the byte-order mark is no part of row 0", "\xEF\xBB\xBFname,x\n1,2\n", {"name,x", "1,2"}},
        {"an empty first row", "\nx\n", {"", "x"}},
    };
    for (const Case& c : cases) {
        editor::PieceTable table(c.text);
        const CsvModel model(table, "csv");
        EXPECT_EQ(all_row_texts(model), c.rows) << c.name;
        // The same text in pieces of a few bytes: the quote state crosses them.
        editor::PieceTable pieces = test_support::fragmented_piece_table(c.text, 7, 3);
        const CsvModel fragmented(pieces, "csv");
        EXPECT_EQ(all_row_texts(fragmented), c.rows) << c.name << " (in pieces)";
    }
}

TEST(CsvModel, TheFirstRowChoosesTheDelimiter) {
    struct Case {
        std::string first_row;
        char delimiter;
    };
    const std::vector<Case> cases = {
        {"a,b;c;d", ';'},         // 2 against 1
        {"a,b;c", ','},           // a tie goes to ',' first
        {"a,b\tc", ','},          // a tie between ',' and tab
        {"a,b\tc\td", '\t'},      // two tabs against one comma
        {"a|b", '|'},
        {"\"x,y,z\";z", ';'},     // commas inside quotes do not count
        {"plain words", ','},     // no candidate at all
        {"a|b|c|d;e;f,g", '|'},   // 3 against 2
        {"a;b|c", ';'},           // a tie between ';' and '|' goes to ';'
    };
    for (const Case& c : cases) {
        editor::PieceTable table(c.first_row + "\n1\n");
        const CsvModel model(table, "csv");
        EXPECT_EQ(model.delimiter(), c.delimiter) << c.first_row;
    }
}

TEST(CsvModel, TsvAndTabExtensionsUseTheTabWhateverTheFirstRowHolds) {
    for (const char* extension : {"tsv", "tab"}) {
        editor::PieceTable table(std::string("a,b,c\tz\n1\t2\n"));
        const CsvModel model(table, extension);
        EXPECT_EQ(model.delimiter(), '\t') << extension;
        EXPECT_EQ(model.header(), (Cells{"a,b,c", "z"})) << extension;
    }
    editor::PieceTable table(std::string("a,b\tc\n"));
    EXPECT_EQ(CsvModel(table, "TSV").delimiter(), ',') << "the caller lower-cases the extension";
}

TEST(CsvModel, OneRowWithoutALineFeedHasItsColumns) {
    editor::PieceTable table(std::string("a;b;c"));
    const CsvModel model(table, "csv");
    EXPECT_EQ(model.row_count(), 1);
    EXPECT_EQ(model.delimiter(), ';');
    EXPECT_EQ(model.column_count(), 3);
    EXPECT_EQ(model.header(), (Cells{"a", "b", "c"}));
}

TEST(CsvCells, CellsFollowTheQuotingRules) {
    struct Case {
        std::string row;
        Cells cells;
    };
    const std::vector<Case> cases = {
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {"ab\"c,d\"e", {"abc,de"}},  // a quote opens a run wherever it stands
        {"a,b,", {"a", "b", ""}},
        {"", {""}},
        {",", {"", ""}},
        {"\"\",x,\"\"", {"", "x", ""}},
        {"\"unclosed,still", {"unclosed,still"}},
        {"\"ends with a quote\"", {"ends with a quote"}},
        {"\"a\" ,b", {"a ", "b"}},
        {" spaces stay ", {" spaces stay "}},
        {"\"line\r\nbreak\",x", {"line\r\nbreak", "x"}},
        {"привет,\"мир, 世界\",🙂", {"привет", "мир, 世界", "🙂"}},
    };
    for (const Case& c : cases) EXPECT_EQ(zun_app::split_cells(c.row, ','), c.cells) << c.row;

    bool cut = false;
    EXPECT_EQ(zun_app::split_cells("a,b,c", ',', 2, &cut), (Cells{"a", "b"}));
    EXPECT_TRUE(cut);
    EXPECT_EQ(zun_app::split_cells("a,b", ',', 2, &cut), (Cells{"a", "b"}));
    EXPECT_FALSE(cut);
}

TEST(CsvNumber, NumbersAsTheTableRightAlignsThem) {
    for (const char* yes : {"12", "-3.5", "1.", ".5", "1e5", "2E-3", "inf", "-Infinity", "NaN", "0", "1.5e+10"}) {
        EXPECT_TRUE(zun_app::is_numeric_cell(yes)) << yes;
    }
    for (const char* no : {"+1", "-", "1e", "1e+", "1,5", "0x1F", "12%", "infin", " 12", "12 ", "", ".", "-.", "١٢"}) {
        EXPECT_FALSE(zun_app::is_numeric_cell(no)) << no;
    }
}

TEST(CsvModel, ANumericColumnIsJudgedByItsFirstHundredDataRows) {
    std::string text = "n,words,blank,late\n";
    for (int i = 1; i <= 120; ++i) {
        // Row 50 breaks "late"; row 101 would break "n" but is not sampled.
        text += (i == 101 ? std::string("text") : std::to_string(i) + ".5") + ",слово," + "," +
                (i == 50 ? "x" : std::to_string(i)) + "\n";
    }
    editor::PieceTable table(text);
    const CsvModel model(table, "csv");
    EXPECT_TRUE(model.column_is_numeric(0)) << "the 101st cell is not sampled";
    EXPECT_FALSE(model.column_is_numeric(1));
    EXPECT_FALSE(model.column_is_numeric(2)) << "only empty cells";
    EXPECT_FALSE(model.column_is_numeric(3)) << "one failing cell decides";
    EXPECT_FALSE(model.column_is_numeric(4));
    EXPECT_FALSE(model.column_is_numeric(-1));

    editor::PieceTable header_only(std::string("1,2\n"));
    EXPECT_FALSE(CsvModel(header_only, "csv").column_is_numeric(0)) << "fewer than two rows";
}

TEST(CsvGeometry, TheWorkedExamples) {
    EXPECT_EQ(zun_app::csv_column_widths({1, 10, 100}, 8, 10, 3, 60), (std::vector<int>{44, 100, 500}));
    const std::vector<int> offsets = zun_app::csv_column_x_offsets({44, 100, 500});
    EXPECT_EQ(offsets, (std::vector<int>{0, 44, 144, 644}));
    const std::pair<int, int> at_x[] = {{0, 0}, {43, 0}, {44, 1}, {643, 2}, {644, -1}, {-1, -1}};
    for (const auto& [x, column] : at_x) EXPECT_EQ(zun_app::csv_column_at_x(offsets, x), column) << x;
    EXPECT_EQ(zun_app::csv_column_at_x({0}, 0), -1);

    EXPECT_EQ(zun_app::csv_row_at_y(30, 22, 22, 5), 5);
    EXPECT_EQ(zun_app::csv_row_at_y(44, 22, 22, 5), 6);
    EXPECT_EQ(zun_app::csv_row_at_y(21, 22, 22, 5), -1);
    EXPECT_EQ(zun_app::csv_row_at_y(30, 22, 0, 5), -1);

    // Offsets saturate instead of wrapping.
    const std::vector<int> wide(100000, 500000);
    EXPECT_EQ(zun_app::csv_column_x_offsets(wide).back(), std::numeric_limits<int>::max());
    EXPECT_EQ(zun_app::csv_row_at_y(std::numeric_limits<int>::max(), 0, 1, std::numeric_limits<int>::max()),
              std::numeric_limits<int>::max());
}

// The SIMD scan against a byte-by-byte reading of the rule, over random
// text rich in quotes and line feeds, fed at every alignment.
TEST(CsvRowScan, TheFastScanFindsWhatAByteLoopFinds) {
    std::mt19937 rng(42);
    const char alphabet[] = {'"', '\n', '\r', 'a', ',', '\xD0', '\x96'};
    for (int round = 0; round < 40; ++round) {
        std::string text(1000 + rng() % 3000, ' ');
        for (char& c : text) c = alphabet[rng() % sizeof alphabet];
        std::vector<uint64_t> expected;
        bool quoted = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"') quoted = !quoted;
            if (text[i] == '\n' && !quoted) expected.push_back(i + 1);
        }
        zun_app::CsvRowScanner scanner;
        std::vector<uint64_t> out(text.size());
        std::vector<uint64_t> found;
        for (size_t at = 0; at < text.size();) {
            const size_t n = std::min<size_t>(text.size() - at, 1 + rng() % 200);
            const size_t count = scanner.scan(text.data() + at, n, at, out.data());
            found.insert(found.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count));
            at += n;
        }
        ASSERT_EQ(found, expected) << "round " << round;
        EXPECT_EQ(scanner.in_quotes(), quoted);
    }
}

TEST(CsvRowStarts, OffsetsPackAndComeBackAcrossBlocksAndFourGibiByteGaps) {
    zun_app::CsvRowStarts starts;
    std::vector<uint64_t> pushed;
    uint64_t offset = 0;
    for (size_t i = 0; i < 3 * 65536 + 5; ++i) {
        // A jump of 5 GiB inside the second block turns it to whole offsets.
        offset += i == 65536 + 100 ? (uint64_t{5} << 30) : 1 + i % 97;
        starts.push(offset);
        pushed.push_back(offset);
    }
    ASSERT_EQ(starts.size(), pushed.size());
    for (size_t i = 0; i < pushed.size(); i += 1 + i % 13) ASSERT_EQ(starts.at(i), pushed[i]) << i;
    EXPECT_EQ(starts.at(pushed.size() - 1), pushed.back());
    EXPECT_EQ(starts.back(), pushed.back());
    starts.shrink_to_fit();
    // Two blocks at 4 bytes a row, one at 8.
    EXPECT_LT(starts.memory_bytes(), 2 * 65536 * 4 + 65536 * 8 + 4096 + 64);
}

TEST(CsvModel, RowsAreReadThroughABoundedWindow) {
    const std::string long_cell(2 * kMiB, 'x');
    const std::string text = "h1,h2\n" + long_cell + ",tail\r\n" + std::string(kMiB, 'y') + "\r\r\nend";
    editor::PieceTable table(text);
    const CsvModel model(table, "csv");
    ASSERT_EQ(model.row_count(), 4);

    const CsvModel::RowWindow window = model.row_window(1);
    EXPECT_TRUE(window.cut);
    EXPECT_EQ(window.bytes.size(), CsvModel::kRowWindow);
    bool cut = false;
    EXPECT_EQ(model.row_cells(1, 5, &cut).size(), 1u) << "the tail cell lies past the window";
    EXPECT_TRUE(cut);

    // Exactly a window of text and then line breaks: nothing is cut.
    const CsvModel::RowWindow exact = model.row_window(2);
    EXPECT_FALSE(exact.cut);
    EXPECT_EQ(exact.bytes, std::string(kMiB, 'y'));

    // A cell is read from the whole row, up to its own limit.
    const CsvModel::CellRead tail = model.read_cell(1, 1, 100);
    EXPECT_TRUE(tail.found);
    EXPECT_FALSE(tail.cut);
    EXPECT_EQ(tail.bytes, "tail");
    const CsvModel::CellRead head = model.read_cell(1, 0, kMiB + 1);
    EXPECT_TRUE(head.found);
    EXPECT_TRUE(head.cut);
    EXPECT_EQ(head.bytes.size(), kMiB + 1);
    EXPECT_FALSE(model.read_cell(1, 2, 100).found);
    EXPECT_FALSE(model.read_cell(9, 0, 100).found);
    EXPECT_EQ(model.read_cell(3, 0, 100).bytes, "end");
    EXPECT_EQ(model.row_text(3), "end");
}

TEST(CsvModel, TheHeaderLaysOutAtMostAHundredThousandColumns) {
    std::string header;
    for (int i = 0; i < 100005; ++i) header += "c,";
    editor::PieceTable table(header + "\n1\n");
    const CsvModel model(table, "csv");
    EXPECT_EQ(model.column_count(), CsvModel::kMaxColumns);
    EXPECT_TRUE(model.columns_cut());

    editor::PieceTable exact(std::string(99999, ',') + "\n");
    const CsvModel full(exact, "csv");
    EXPECT_EQ(full.column_count(), 100000);
    EXPECT_FALSE(full.columns_cut());
}

TEST(CsvModel, TheRowCountStopsAtItsLimitAndSaysSo) {
    const std::string text = "h\nr1\nr2\n\"r3\nstill r3\"\nr4\nr5";
    editor::PieceTable table(text);
    for (const int limit : {3, 4}) {
        const CsvModel model(table, "csv", limit);
        EXPECT_EQ(model.row_count(), limit);
        EXPECT_TRUE(model.rows_cut()) << limit;
        EXPECT_EQ(model.row_text(limit - 1), limit == 3 ? "r2" : "\"r3\nstill r3\"");
        EXPECT_TRUE(model.row_text(limit).empty());
    }
    // The last row ends at the end of the text: exactly the limit, no cut.
    const CsvModel exact(table, "csv", 6);
    EXPECT_EQ(exact.row_count(), 6);
    EXPECT_FALSE(exact.rows_cut());
    EXPECT_EQ(exact.row_text(5), "r5");

    CsvModel deferred(table, "csv", CsvModel::Deferred{}, 3);
    const CsvModel whole(table, "csv");
    std::vector<uint64_t> starts;
    for (int r = 1; r < whole.row_count(); ++r) starts.push_back(whole.row_begin(r));
    deferred.add_row_starts(starts.data(), starts.size());
    deferred.finish_index();
    EXPECT_EQ(deferred.row_count(), 3);
    EXPECT_TRUE(deferred.rows_cut());
    EXPECT_EQ(deferred.row_text(2), "r2");
}

TEST(CsvModel, AnIndexHandedInBatchesEqualsTheOneBuiltAtOnce) {
    std::string text = "\xEF\xBB\xBFid,name,\"note\"\r\n";
    for (int i = 1; i <= 300; ++i) {
        text += std::to_string(i) + ",\"Имя " + std::to_string(i) + "\",\"line\r\nbreak \"\"q\"\"\"\r\n";
    }
    editor::PieceTable table(text);
    const CsvModel whole(table, "csv");

    CsvModel deferred(table, "csv", CsvModel::Deferred{});
    EXPECT_EQ(deferred.row_count(), 0);
    EXPECT_EQ(deferred.column_count(), 0) << "no row 0 yet";
    std::vector<uint64_t> starts;
    for (int r = 1; r < whole.row_count(); ++r) starts.push_back(whole.row_begin(r));
    deferred.add_row_starts(starts.data(), 1);
    EXPECT_EQ(deferred.row_count(), 1);
    EXPECT_EQ(deferred.column_count(), 3) << "row 0 is complete";
    deferred.add_row_starts(starts.data() + 1, 2);
    EXPECT_TRUE(deferred.column_is_numeric(0)) << "so far";
    deferred.add_row_starts(starts.data() + 3, starts.size() - 3);
    EXPECT_FALSE(deferred.index_complete());
    EXPECT_EQ(deferred.row_count(), whole.row_count() - 1) << "the last row's end is not known yet";
    deferred.finish_index();
    EXPECT_TRUE(deferred.index_complete());
    EXPECT_EQ(all_rows(deferred), all_rows(whole));
    EXPECT_EQ(deferred.column_is_numeric(0), whole.column_is_numeric(0));
    EXPECT_TRUE(whole.column_is_numeric(0));
    EXPECT_EQ(whole.row_cells(5), (Cells{"5", "Имя 5", "line\r\nbreak \"q\""}));
}

TEST(CsvModel, AProvisionalNumericAnswerIsNotKeptWhileRowsStillCome) {
    editor::PieceTable table(std::string("n\n1\n2\nx\n"));
    CsvModel model(table, "csv", CsvModel::Deferred{});
    const uint64_t starts[] = {2, 4, 6};
    model.add_row_starts(starts, 3);
    EXPECT_TRUE(model.column_is_numeric(0)) << "rows 1 and 2 are numbers";
    model.finish_index();
    EXPECT_FALSE(model.column_is_numeric(0)) << "row 3 is text";
}

// A mapped file cut short under the model: reads of the lost pages fail
// quietly, a cell read says so, and a scan of the cut file stops early.
TEST(CsvModel, AMappedFileCutShortFaultsWithoutAFall) {
    ScratchDir dir;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::string text = "a,b\n";
    while (text.size() < 6 * kMiB) text += "1,\"квартира\"\n";
    const std::filesystem::path path = dir.write("cut.csv", text);
    editor::PieceTable mapped;
    ASSERT_TRUE(mapped.load_from_file(path, 4 * kMiB));
    ASSERT_TRUE(mapped.is_mapped());
    const CsvModel model(mapped, "csv");
    ASSERT_TRUE(model.index_complete());
    const int last = model.row_count() - 1;
    ASSERT_EQ(model.read_cell(last, 1, 100).bytes, "квартира");

    ASSERT_EQ(::truncate(path.c_str(), page), 0);
    EXPECT_TRUE(model.read_cell(last, 1, 100).faulted);
    EXPECT_TRUE(model.row_text(last).empty());
    EXPECT_EQ(model.row_text(0), "a,b") << "the first page is still there";

    const CsvModel rescanned(mapped, "csv");
    EXPECT_TRUE(rescanned.index_faulted());
    EXPECT_LT(rescanned.row_count(), model.row_count());
}

}  // namespace
