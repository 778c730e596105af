#include "app/format_views/table/model/csv_index_builder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/format_views/table/model/csv_model.h"
#include "editor/buffer/piece_table.h"
#include "scratch_dir.h"
#include "text_view_test_support.h"

namespace {

using zun_app::CsvIndexBuilder;
using zun_app::CsvModel;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kWaitMs = 60000;  // generous: the machine may be loaded

// Rows of varied length with quoted line breaks, CR LF and non-ASCII text.
std::string table_text(uint64_t size) {
    std::string text = "\xEF\xBB\xBFid,name,note\r\n";
    for (int i = 1; text.size() < size; ++i) {
        text += std::to_string(i) + ",\"Ёлка " + std::to_string(i % 977) + "\",\"a\r\nb \"\"" +
                std::string(static_cast<size_t>(i % 61), 'z') + "\"\"\"\r\n";
    }
    return text;
}

struct Collected {
    std::vector<uint64_t> starts;
    int batches = 0;
    size_t first_batch = 0;
    bool done = false;
    bool faulted = false;
};

// Takes every batch the builder announces until it is done.
void collect(CsvIndexBuilder& builder, Collected& out) {
    QObject::connect(&builder, &CsvIndexBuilder::advanced, &builder, [&builder, &out] {
        CsvIndexBuilder::Batch batch = builder.take();
        if (out.batches++ == 0) out.first_batch = batch.starts.size();
        out.starts.insert(out.starts.end(), batch.starts.begin(), batch.starts.end());
        out.done = batch.done;
        out.faulted = batch.faulted;
    });
}

TEST(CsvIndexBuilder, TheBackgroundScanFindsTheRowsOfTheWholeScanInGrowingBatches) {
    ScratchDir dir;
    const std::filesystem::path path = dir.write("rows.csv", table_text(24 * kMiB));
    editor::PieceTable table;
    ASSERT_TRUE(table.load_from_file(path, 4 * kMiB));
    ASSERT_TRUE(table.is_mapped());
    const CsvModel whole(table, "csv");

    CsvModel model(table, "csv", CsvModel::Deferred{});
    EXPECT_EQ(model.text_start(), 3u) << "after the byte-order mark";
    CsvIndexBuilder builder(table, model.text_start(), static_cast<uint64_t>(CsvModel::kMaxRows));
    Collected got;
    collect(builder, got);
    ASSERT_TRUE(zun_test::wait_until([&] { return got.done; }, kWaitMs));
    EXPECT_FALSE(got.faulted);
    EXPECT_GT(got.batches, 2);
    // The scan waits while the GUI thread holds two batches of 65536 rows
    // untaken, so a take holds at most those and the one being handed
    // over, however late the GUI thread takes it.
    EXPECT_LT(got.first_batch, size_t{3} << 16) << "the backlog stays bounded";
    EXPECT_LT(got.first_batch, got.starts.size());

    model.add_row_starts(got.starts.data(), got.starts.size());
    model.finish_index();
    ASSERT_EQ(model.row_count(), whole.row_count());
    for (int r = 0; r < whole.row_count(); r += 1 + r % 101) {
        ASSERT_EQ(model.row_begin(r), whole.row_begin(r)) << r;
        ASSERT_EQ(model.row_end(r), whole.row_end(r)) << r;
    }
    EXPECT_EQ(model.row_cells(7), whole.row_cells(7));
    EXPECT_EQ(model.header(), (std::vector<std::string>{"id", "name", "note"}));
}

TEST(CsvIndexBuilder, ItStopsAtTheRowLimitAndWhenItGoes) {
    editor::PieceTable table(std::string(10000, '\n'));
    CsvIndexBuilder capped(table, 0, 250);
    Collected got;
    collect(capped, got);
    ASSERT_TRUE(zun_test::wait_until([&] { return got.done; }, kWaitMs));
    EXPECT_EQ(got.starts.size(), 250u);

    // Destroyed while it runs (and while nobody takes its batches): the
    // thread ends and no announcement reaches a gone builder.
    ScratchDir dir;
    const std::filesystem::path path = dir.write("big.csv", table_text(64 * kMiB));
    editor::PieceTable big;
    ASSERT_TRUE(big.load_from_file(path, 4 * kMiB));
    auto running = std::make_unique<CsvIndexBuilder>(big, 0, static_cast<uint64_t>(CsvModel::kMaxRows));
    bool announced = false;
    QObject::connect(running.get(), &CsvIndexBuilder::advanced, [&announced] { announced = true; });
    ASSERT_TRUE(zun_test::wait_until([&] { return announced; }, kWaitMs));
    running.reset();
    QCoreApplication::processEvents();  // what the scan had posted goes with it
}

TEST(CsvIndexBuilder, AFileCutShortEndsTheScanWithAFault) {
    ScratchDir dir;
    const std::filesystem::path path = dir.write("cut.csv", table_text(8 * kMiB));
    editor::PieceTable table;
    ASSERT_TRUE(table.load_from_file(path, 4 * kMiB));
    ASSERT_TRUE(table.is_mapped());
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMiB)), 0);

    CsvIndexBuilder builder(table, 3, static_cast<uint64_t>(CsvModel::kMaxRows));
    Collected got;
    collect(builder, got);
    ASSERT_TRUE(zun_test::wait_until([&] { return got.done; }, kWaitMs));
    EXPECT_TRUE(got.faulted);
    ASSERT_FALSE(got.starts.empty());
    EXPECT_LE(got.starts.back(), kMiB) << "only rows of the pages still there";
}

}  // namespace
