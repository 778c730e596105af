// The view's background work on large files: the line index of a mapped
// file, after which a file of moderate size moves into memory, and the work
// queued while a wrapped document is scrolled faster than it is done.
#include "app/text_view/view/text_view.h"

#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/text_view/background/background_scheduler.h"
#include "editor/document/document.h"
#include "editor/document/document_limits.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kLineBytes = 64;

// One MiB of numbered 64-byte lines; every line ends with LF.
std::string line_block() {
    std::string block;
    block.reserve(kMiB);
    for (int i = 0; block.size() < kMiB; ++i) {
        std::string line = "row " + std::to_string(i) + " ";
        line.resize(kLineBytes - 1, 'k');
        block += line;
        block += '\n';
    }
    block.resize(kMiB);
    block.back() = '\n';
    return block;
}

// Writes a plain ASCII file of `mib` MiB in one-MiB write() calls.
std::filesystem::path write_large_file(const ScratchDir& dir, const std::string& name, uint64_t mib) {
    const std::filesystem::path path = dir.path(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    const std::string block = line_block();
    for (uint64_t k = 0; k < mib && fd >= 0; ++k) {
        EXPECT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    }
    if (fd >= 0) ::close(fd);
    return path;
}

// Holds the only thread of `pool` until `gate` is released, so that nothing
// queued on it starts; true once it is held.
bool hold_only_thread(BackgroundScheduler& pool, QSemaphore& gate) {
    BackgroundScheduler::TaskSpec hold;
    hold.task_class = TaskClass::LongLine;
    hold.body = [&gate](const CancelFlag&) { gate.acquire(); };
    pool.submit(std::move(hold));
    return zun_test::wait_until([&] { return pool.running_count() == 1; });
}

class LargeFileTest : public ::testing::Test {
protected:
    LargeFileTest() { view.resize(640, 480); }
    ~LargeFileTest() override {
        scheduler.drain_all();
        view.set_scheduler(nullptr);
    }

    // Loads a generated file of `mib` MiB and waits for its background index.
    void index_mapped_file(uint64_t mib) {
        const std::filesystem::path path = write_large_file(dir, "large.txt", mib);
        ASSERT_TRUE(doc.load(path));
        ASSERT_TRUE(doc.keep_bytes);
        ASSERT_TRUE(doc.table.is_mapped());
        ASSERT_TRUE(doc.table.is_progressive()) << "a mapped file is indexed in the background";
        view.set_scheduler(&scheduler);
        QSignalSpy finalized(&view, &TextView::index_finalized);
        view.setDocument(&doc);
        // Binding applies every setting of the view, then builds the row
        // index once; with wrap off and nothing folded it stores no rows.
        ASSERT_TRUE(probe.layout());
        EXPECT_EQ(probe.layout()->row_index_builds(), 1u);
        EXPECT_TRUE(probe.layout()->row_index().is_uniform());
        ASSERT_TRUE(zun_test::wait_until([&] { return finalized.count() == 1; }, 30000));
        EXPECT_TRUE(probe.layout()->row_index().is_uniform());
        EXPECT_EQ(probe.layout()->row_index().memory_bytes(), 0u);
        EXPECT_FALSE(doc.table.is_progressive());
        EXPECT_FALSE(probe.feed().index_building());
        EXPECT_EQ(doc.table.size(), mib * kMiB);
        EXPECT_EQ(doc.table.line_count(), mib * kMiB / kLineBytes + 1) << "every line counted, and the empty last one";
        EXPECT_EQ(probe.layout()->total_rows(), doc.table.line_count());
        const uint64_t last_block = (mib - 1) * kMiB;
        EXPECT_EQ(doc.table.substr(last_block, 8), "row 0 kk");
        QCoreApplication::processEvents();
        EXPECT_EQ(finalized.count(), 1);
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir dir;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
    BackgroundScheduler scheduler{2};
};

TEST_F(LargeFileTest, AModerateMappedFileMovesIntoMemoryOnceIndexed) {
    static_assert(30 * kMiB >= editor::kLargeTextThreshold, "the file must take the mapped road");
    index_mapped_file(30);
    EXPECT_FALSE(doc.table.is_mapped());
    EXPECT_TRUE(doc.keep_bytes) << "still saved byte for byte";
}

TEST_F(LargeFileTest, ALargeMappedFileStaysMappedOnceIndexed) {
    index_mapped_file(100);
    EXPECT_TRUE(doc.table.is_mapped());
}

TEST_F(LargeFileTest, QueuedWorkStaysBoundedWhileScrollingFast) {
    // The pool's only thread is held, so nothing queued starts: every tick
    // below finds the work of the previous ones still waiting, as when
    // scrolling outruns the workers.
    BackgroundScheduler held(1);
    QSemaphore gate;
    ASSERT_TRUE(hold_only_thread(held, gate));

    view.set_scheduler(&held);
    view.set_word_wrap(true);
    doc.replace_all(zun_test::numbered_lines(200000, 50));
    view.setDocument(&doc);
    view.show();
    const int max = view.verticalScrollBar()->maximum();
    ASSERT_GT(max, 100000);

    // What one tick adds: layouts of the visible lines and around them, the
    // viewport's row-count batch, and a prefetch of row counts and layouts;
    // besides, the sweep has one batch of its own on the way.
    constexpr size_t kOneTick = 4;
    constexpr size_t kSweepBatches = 1;
    size_t most = 0;
    for (int k = 1; k <= 60; ++k) {
        view.verticalScrollBar()->setValue(static_cast<int>(int64_t{max} * (k % 20) / 20));
        probe.on_viewport_tick();
        most = std::max(most, held.pending_count());
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, kOneTick + kSweepBatches);

    gate.release();
    // The sweep goes on from where it stood once the pool runs again.
    EXPECT_TRUE(zun_test::wait_until([&] { return probe.feed().sweep_counted() >= 2000; }, 20000));
    held.drain_all();
    view.set_scheduler(nullptr);
}

// A file whose lines grow short past its start, so that a line count
// estimated from the first blocks falls far short of the real one: 8 MiB of
// 64-byte lines, then 24 MiB of 16-byte lines of Cyrillic and CJK.
std::filesystem::path write_uneven_file(const ScratchDir& dir, uint64_t& lines) {
    const std::filesystem::path path = dir.path("uneven.log");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    const std::string wide = line_block();
    std::string narrow;
    while (narrow.size() < kMiB) narrow += "жук 漢字 end.\r\n";  // 20 bytes with CR LF
    narrow.resize(kMiB);
    lines = 8 * uint64_t(std::count(wide.begin(), wide.end(), '\n')) +
            24 * uint64_t(std::count(narrow.begin(), narrow.end(), '\n')) + 1;
    for (int k = 0; k < 8 && fd >= 0; ++k) EXPECT_EQ(::write(fd, wide.data(), wide.size()), ssize_t(wide.size()));
    for (int k = 0; k < 24 && fd >= 0; ++k)
        EXPECT_EQ(::write(fd, narrow.data(), narrow.size()), ssize_t(narrow.size()));
    if (fd >= 0) ::close(fd);
    return path;
}

// Ctrl+End, or the scroll bar dragged to its end, while the line index is
// still built lands at the real end once it is complete, and the caret's
// line number is told again then.
TEST_F(LargeFileTest, TheEndAskedForWhileIndexingIsTheEndOnceIndexed) {
    for (const bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "Ctrl+End" : "scroll bar at its end");
        Document uneven;
        uint64_t expected_lines = 0;
        ASSERT_TRUE(uneven.load(write_uneven_file(dir, expected_lines)));
        ASSERT_TRUE(uneven.table.is_progressive());
        // The index waits until the end has been asked for.
        BackgroundScheduler held(1);
        QSemaphore gate;
        ASSERT_TRUE(hold_only_thread(held, gate));

        TextView end_view;
        end_view.resize(640, 480);
        end_view.set_scheduler(&held);
        end_view.setDocument(&uneven);
        end_view.show();
        QSignalSpy finalized(&end_view, &TextView::index_finalized);
        QSignalSpy moved(&end_view, &TextView::caretMoved);
        if (by_key) {
            QTest::keyClick(&end_view, Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(end_view.carets().primary().head, uneven.table.size()) << "the end by the byte size";
        } else {
            QScrollBar* bar = end_view.verticalScrollBar();
            bar->setValue(bar->maximum());
        }
        const int moves_before = moved.count();
        gate.release();
        ASSERT_TRUE(zun_test::wait_until([&] { return finalized.count() == 1; }, 60000));
        EXPECT_FALSE(uneven.table.is_progressive());
        const uint32_t lines = uneven.table.line_count();
        EXPECT_EQ(lines, expected_lines);
        const uint32_t first = end_view.first_visible_line();
        const int shown = end_view.visible_line_count();
        EXPECT_GE(uint64_t{first} + uint64_t(shown), uint64_t{lines} - 1)
            << "the last line is in view: first " << first << " of " << lines;
        EXPECT_EQ(end_view.verticalScrollBar()->value(), end_view.verticalScrollBar()->maximum());
        if (by_key) {
            EXPECT_GT(moved.count(), moves_before) << "the status reads the final line number";
            EXPECT_EQ(uneven.table.line_at(end_view.carets().primary().head), lines - 1);
        }
        held.drain_all();
        end_view.set_scheduler(nullptr);
    }
}

// 8 MiB of 64-byte lines, then 24 MiB of numbered lines of 12 to 90 bytes
// in Cyrillic, Hebrew, CJK and emoji with CR LF, which cross the index's
// block boundaries mid-line and mid-character. Estimated from the first
// blocks, the tail holds about a third of its real lines, so lines placed
// by the estimate alone would start mid-line and run over several lines.
std::string uneven_numbered_text() {
    std::string text;
    text.reserve(32 * kMiB + 100);
    const std::string wide = line_block();
    for (int k = 0; k < 8; ++k) text += wide;
    const char* words[] = {"жук", "שלום", "漢字", "😀", "end"};
    for (uint64_t n = 0; text.size() < 32 * kMiB; ++n) {
        std::string line = "#" + std::to_string(n);
        for (uint64_t w = 0; w < n % 13; ++w) line += std::string(" ") + words[(n + w) % 5];
        text += line + "\r\n";
    }
    return text;
}

// Whole lines of `text` are what each row in view shows: a line starts after
// an LF, holds exactly one (its end), the painter laid out exactly its
// characters, and each of its offsets is said to lie on it.
void expect_rows_show_whole_lines(TextView& view, const TextViewProbe& probe, const std::string& text) {
    view.viewport()->grab();  // draws a frame
    const editor::PieceTable& table = view.document()->table;
    const uint32_t first = view.first_visible_line();
    const uint32_t last = std::min<uint32_t>(first + uint32_t(view.visible_line_count()), table.line_count() - 1);
    for (uint32_t line = first; line <= last; ++line) {
        SCOPED_TRACE("line " + std::to_string(line) + " of " + std::to_string(table.line_count()));
        const uint64_t start = table.offset_of_line(line);
        const uint64_t next = table.next_line_start(line);
        ASSERT_TRUE(start == 0 || text[start - 1] == '\n') << "starts mid-line at " << start;
        ASSERT_LE(next, text.size());
        const std::string bytes = text.substr(start, next - start);
        const auto lfs = std::count(bytes.begin(), bytes.end(), '\n');
        ASSERT_TRUE(lfs == 1 ? bytes.back() == '\n' : lfs == 0 && next == text.size()) << bytes;
        std::string shown = bytes;
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
        QTextLayout* drawn = probe.paint_layout(line);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->text().toStdString(), shown);
        for (const uint64_t at : {start, start + bytes.size() / 2, std::max(start, next - 1)}) {
            EXPECT_EQ(table.line_at(at), line) << "offset " << at;
        }
    }
}

// While the index is built, the rows near the end are whole lines of the
// file, before and after blocks arrive and once it is complete; a view left
// on a line keeps showing it as the numbers before it change, and the
// caret sent to the end stays on the last line.
TEST_F(LargeFileTest, LinesNearTheEndWhileIndexingAreWholeLinesOfTheFile) {
    const std::string text = uneven_numbered_text();
    const std::filesystem::path path = dir.path("numbered.log");
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        for (uint64_t at = 0; at < text.size(); at += kMiB) {
            const size_t n = std::min<uint64_t>(kMiB, text.size() - at);
            ASSERT_EQ(::write(fd, text.data() + at, n), ssize_t(n));
        }
        ::close(fd);
    }
    const auto real_lines = uint64_t(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "Ctrl+End" : "scrolled into the tail");
        Document numbered;
        ASSERT_TRUE(numbered.load(path));
        ASSERT_TRUE(numbered.table.is_progressive());
        BackgroundScheduler held(1);
        QSemaphore gate;
        ASSERT_TRUE(hold_only_thread(held, gate));
        TextView tail_view;
        TextViewProbe tail_probe{tail_view};
        tail_view.resize(640, 480);
        tail_view.set_scheduler(&held);
        tail_view.setDocument(&numbered);
        tail_view.show();
        int index_changes = 0;
        const Document::Subscription counting = numbered.add_listener([&](const Document::Change& change) {
            if (change.kind == Document::Change::kLineIndex) ++index_changes;
        });
        QSignalSpy finalized(&tail_view, &TextView::index_finalized);

        if (by_key) {
            QTest::keyClick(&tail_view, Qt::Key_End, Qt::ControlModifier);
        } else {
            QScrollBar* bar = tail_view.verticalScrollBar();
            bar->setValue(bar->maximum() - bar->maximum() / 50);
        }
        ASSERT_TRUE(numbered.table.is_progressive());
        ASSERT_FALSE(numbered.table.line_index().exact_offset_of_line(tail_view.first_visible_line()))
            << "the rows in view have estimated numbers";
        expect_rows_show_whole_lines(tail_view, tail_probe, text);
        const uint64_t top_offset = numbered.table.offset_of_line(tail_view.first_visible_line());

        gate.release();
        // The worker's first blocks renumber the tail; the rows stay whole.
        ASSERT_TRUE(zun_test::wait_until([&] { return index_changes >= 3 || finalized.count() == 1; }, 60000));
        expect_rows_show_whole_lines(tail_view, tail_probe, text);
        ASSERT_TRUE(zun_test::wait_until([&] { return finalized.count() == 1; }, 60000));
        ASSERT_EQ(numbered.table.line_count(), real_lines);
        expect_rows_show_whole_lines(tail_view, tail_probe, text);
        if (by_key) {
            EXPECT_EQ(tail_view.carets().primary().head, text.size());
            EXPECT_EQ(numbered.table.line_at(tail_view.carets().primary().head), real_lines - 1);
            EXPECT_GE(uint64_t{tail_view.first_visible_line()} + uint64_t(tail_view.visible_line_count()),
                      real_lines - 1);
        } else {
            EXPECT_EQ(numbered.table.offset_of_line(tail_view.first_visible_line()), top_offset)
                << "the same line stays on top";
        }
        held.drain_all();
        tail_view.set_scheduler(nullptr);
    }
}

}  // namespace
}  // namespace zun_app
