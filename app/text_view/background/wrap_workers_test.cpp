// The row-count and layout workers and what they share: the road each text
// takes, the ligature switch, cancellation inside long paragraphs, the
// request's stamps coming back, and the byte budget of copied line texts.
#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QTest>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/background/layout_worker.h"
#include "app/text_view/background/line_text_batch.h"
#include "app/text_view/background/row_count_worker.h"
#include "app/text_view/background/wrap_job.h"
#include "editor/buffer/piece_table.h"

namespace zun_app {
namespace {

QFont font_or_skip(const char* family) {
    QFont font(QString::fromLatin1(family), 12);
    if (QFontInfo(font).family() != QString::fromLatin1(family)) return QFont();
    return font;
}

constexpr int kWaitMs = 20000;

// A result carries the stamps of its request unchanged.
void expect_stamps_of(const WrapResultStamps& result, const WrapRequestFields& request) {
    EXPECT_EQ(result.revision, request.revision);
    EXPECT_EQ(result.measurer_generation, request.measurer_generation);
    EXPECT_EQ(result.width, request.width);
    EXPECT_EQ(result.indent_generation, request.indent_generation);
    EXPECT_EQ(result.first_line, request.first_line);
}

WrapParams mono_params(float width) {
    WrapParams params;
    params.font = QFont(QStringLiteral("DejaVu Sans Mono"), 12).toString();
    params.width = width;
    return params;
}

TEST(WrapJob, ShaperUpTo8192BytesEngineBeyond) {
    const std::atomic<bool> no_cancel{false};
    // No blanks: Qt lets a trailing blank hang past the width where the
    // engine breaks before it, so only blank-free text wraps alike on both.
    const std::string words(9000, 'x');
    const std::vector<std::string> texts{words.substr(0, 8192), words.substr(0, 8193), "", "short"};
    WrapRoads roads;
    const auto counts = count_rows(texts, mono_params(400), no_cancel, &roads);
    ASSERT_TRUE(counts);
    EXPECT_EQ(roads.shaped, 3u);
    EXPECT_EQ(roads.engine, 1u);
    ASSERT_EQ(counts->size(), 4u);
    // Both roads wrap the text into about the same number of rows.
    EXPECT_GT((*counts)[0], 10);
    EXPECT_NEAR((*counts)[1], (*counts)[0], 1);
    EXPECT_EQ((*counts)[2], 1);
    EXPECT_EQ((*counts)[3], 1);

    WrapRoads layout_roads;
    const auto layouts = layout_paragraphs({texts[1], texts[0]}, mono_params(400), no_cancel, &layout_roads);
    ASSERT_TRUE(layouts);
    EXPECT_EQ(layout_roads.engine, 1u);
    EXPECT_EQ(layout_roads.shaped, 1u);
    ASSERT_EQ(layouts->size(), 2u);
    EXPECT_EQ(static_cast<int>((*layouts)[0].lines.size()), (*counts)[1]);
    EXPECT_EQ((*layouts)[0].lines.back().end, 8193u);
    EXPECT_EQ((*layouts)[1].lines.back().end, 8192u);
}

TEST(WrapJob, LigatureSwitchReachesTheMeasuringFont) {
    const QString sans = QFont(QStringLiteral("DejaVu Sans"), 12).toString();
    EXPECT_TRUE(background_font(sans, false).styleStrategy() & QFont::PreferNoShaping);
    EXPECT_FALSE(background_font(sans, true).styleStrategy() & QFont::PreferNoShaping);
    if (font_or_skip("DejaVu Sans") == QFont()) GTEST_SKIP() << "DejaVu Sans is not installed";

    // Ligatures and kerning change the shaped width of this text.
    const std::atomic<bool> no_cancel{false};
    WrapParams params;
    params.font = sans;
    params.width = 10000;
    params.ligatures = true;
    const auto with = layout_paragraphs({"ffi fl -> office AV"}, params, no_cancel);
    params.ligatures = false;
    const auto without = layout_paragraphs({"ffi fl -> office AV"}, params, no_cancel);
    ASSERT_TRUE(with && without);
    EXPECT_NE(with->front().lines.front().width, without->front().lines.front().width);
}

// Counts the pieces it is asked to segment and raises the flag at the first.
class CancelAtFirstPiece final : public editor::layout::IGraphemeSegmenter {
public:
    explicit CancelAtFirstPiece(std::atomic<bool>& cancel) : cancel_(cancel) {}
    void segment(std::string_view text, std::vector<editor::layout::GraphemeInfo>& out) const override {
        ++pieces;
        cancel_ = true;
        for (uint64_t i = 0; i < text.size(); ++i) out.push_back({i, 1, text[i] == ' '});
    }
    mutable int pieces = 0;

private:
    std::atomic<bool>& cancel_;
};

class FixedAdvance final : public editor::layout::IWidthMeasurer {
public:
    float space_advance() const override { return 8; }
    float advance(std::string_view) const override { return 8; }
    uint64_t generation() const override { return 1; }
};

TEST(WrapJob, CancellationStopsALongParagraphBetweenPieces) {
    std::atomic<bool> cancel{false};
    const CancelAtFirstPiece inner(cancel);
    const CancellableSegmenter segmenter(inner, cancel);
    const std::string text(4 * editor::layout::kWrapChunkBytes, 'a');
    editor::layout::wrap_row_count(text, 100, FixedAdvance(), segmenter, 4, editor::layout::WrapIndentMode::None, true);
    EXPECT_EQ(inner.pieces, 1) << "after the flag no further piece is segmented";

    // Before any text, and between texts.
    const std::atomic<bool> already{true};
    EXPECT_FALSE(count_rows({"a", "b"}, mono_params(100), already));
    EXPECT_FALSE(layout_paragraphs({"a"}, mono_params(100), already));
    EXPECT_TRUE(count_rows({}, mono_params(100), already)) << "an empty request has nothing to cancel";
}

TEST(RowCountWorker, ReportsCountsWithTheRequestStamps) {
    BackgroundScheduler scheduler(2);
    RowCountWorker worker;
    worker.set_scheduler(&scheduler);
    QObject context;
    std::vector<RowCountWorker::Result> got;
    QObject::connect(
        &worker, &RowCountWorker::ready, &context, [&](const RowCountWorker::Result& r) { got.push_back(r); },
        Qt::QueuedConnection);

    RowCountWorker::Request request;
    EXPECT_EQ(request.tab_width, 4);
    EXPECT_TRUE(request.ligatures && request.cell_grid);
    request.sweep_epoch = 11;
    request.revision = 12;
    request.measurer_generation = 13;
    request.width = 160;
    request.font = QFont(QStringLiteral("DejaVu Sans Mono"), 12).toString();
    request.indent_generation = 14;
    request.first_line = 15;
    request.viewport = true;
    request.texts = {"", std::string(200, 'w'), "a b"};
    worker.enqueue(request);
    RowCountWorker::Request empty_request = request;
    empty_request.texts.clear();
    empty_request.first_line = 99;
    worker.enqueue(empty_request);

    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, kWaitMs));
    const RowCountWorker::Result& counted = got[0].first_line == 15 ? got[0] : got[1];
    const RowCountWorker::Result& empty = got[0].first_line == 15 ? got[1] : got[0];
    expect_stamps_of(counted, request);
    EXPECT_EQ(counted.sweep_epoch, 11u);
    EXPECT_TRUE(counted.viewport);
    ASSERT_EQ(counted.counts.size(), 3u);
    EXPECT_EQ(counted.counts[0], 1);
    EXPECT_GT(counted.counts[1], 5);
    EXPECT_EQ(counted.counts[2], 1);
    expect_stamps_of(empty, empty_request);
    EXPECT_TRUE(empty.counts.empty());
}

TEST(LayoutWorker, ReportsLayoutsWithTheRequestStamps) {
    BackgroundScheduler scheduler(1);
    LayoutWorker worker;
    worker.set_scheduler(&scheduler);
    std::vector<LayoutWorker::Result> got;
    // An automatic connection: queued, because the signal comes from a pool thread.
    QObject::connect(&worker, &LayoutWorker::ready, &worker, [&](const LayoutWorker::Result& r) { got.push_back(r); });

    LayoutWorker::Request request;
    request.revision = 3;
    request.measurer_generation = 4;
    request.width = 120;
    request.font = QFont(QStringLiteral("DejaVu Sans Mono"), 12).toString();
    request.indent_generation = 5;
    request.first_line = 6;
    request.wrap_indent_mode = editor::layout::WrapIndentMode::Same;
    request.texts = {"    indented text that wraps over several rows", "x"};
    worker.enqueue(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, kWaitMs));
    const LayoutWorker::Result& r = got[0];
    expect_stamps_of(r, request);
    ASSERT_EQ(r.layouts.size(), 2u);
    EXPECT_GT(r.layouts[0].lines.size(), 2u);
    EXPECT_GT(r.layouts[0].indent, 0.0f);
    EXPECT_EQ(r.layouts[1].lines.size(), 1u);
}

TEST(WrapWorkers, DrainCancelsAHugeParagraphWithoutAResult) {
    BackgroundScheduler scheduler(1);
    RowCountWorker worker;
    worker.set_scheduler(&scheduler);
    std::atomic<int> emitted{0};
    QObject::connect(&worker, &RowCountWorker::ready, [&](const RowCountWorker::Result&) { ++emitted; });
    RowCountWorker::Request request;
    request.font = QFont(QStringLiteral("DejaVu Sans Mono"), 12).toString();
    request.width = 300;
    std::string words;
    while (words.size() < (16u << 20)) words += "lorem ipsum dolor ";
    request.texts = {std::move(words)};
    worker.enqueue(std::move(request));
    ASSERT_EQ(scheduler.running_count(TaskClass::RowCount), 1);
    scheduler.drain_to_quiescent(TaskClass::RowCount);
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted.load(), 0);
}

TEST(WrapWorkers, DoNothingWithoutAScheduler) {
    RowCountWorker rows;
    LayoutWorker layouts;
    int emitted = 0;
    QObject::connect(&rows, &RowCountWorker::ready, [&](const RowCountWorker::Result&) { ++emitted; });
    QObject::connect(&layouts, &LayoutWorker::ready, [&](const LayoutWorker::Result&) { ++emitted; });
    rows.enqueue({});
    layouts.enqueue({});
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted, 0);
}

TEST(LineTextBatch, TextsWithoutBreaksWithinTheBudget) {
    const editor::PieceTable table(std::string("alpha\r\nbeta\n\ngamma\r\r\ndelta"));
    LineTextBatch all = collect_line_texts(table, 0, 100);
    EXPECT_EQ(all.texts, (std::vector<std::string>{"alpha", "beta", "", "gamma\r", "delta"}));
    EXPECT_EQ(all.bytes, 5u + 4 + 0 + 6 + 5);
    EXPECT_FALSE(all.stopped_at_long_line);

    // A budget of 10 bytes: "beta" and "" and "gamma\r" do not all fit.
    LineTextBatch some = collect_line_texts(table, 1, 5, 10);
    EXPECT_EQ(some.texts, (std::vector<std::string>{"beta", ""}));
    // The first line is always taken, even above the budget.
    EXPECT_EQ(collect_line_texts(table, 3, 5, 1).texts, std::vector<std::string>{"gamma\r"});
    EXPECT_TRUE(collect_line_texts(table, 4, 4).texts.empty());

    // A line above the long-line limit is never copied.
    const editor::PieceTable wide(std::string("ab\n") + std::string(100, 'x') + "\ncd");
    LineTextBatch stopped = collect_line_texts(wide, 0, 3, 1000, 50);
    EXPECT_EQ(stopped.texts, std::vector<std::string>{"ab"});
    EXPECT_TRUE(stopped.stopped_at_long_line);
    LineTextBatch at_it = collect_line_texts(wide, 1, 3, 1000, 50);
    EXPECT_TRUE(at_it.texts.empty());
    EXPECT_TRUE(at_it.stopped_at_long_line);
}

}  // namespace
}  // namespace zun_app
