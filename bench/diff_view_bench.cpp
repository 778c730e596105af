// The diff tab over two generated 100,000-line files (Cyrillic, CJK, emoji
// and Hebrew words among code) that differ by 5,000 edits (changed,
// inserted and deleted lines), the tab 1920 x 1080 on the offscreen platform:
// - `diff -u` of the two files in the same run (median of three);
// - records made from its output as a provider makes them (not timed), then
//   from_abi, set_model and the first frame (target: together at most the
//   time of `diff -u`);
// - frames paging from top to bottom and a jump to the end (target: 95th
//   percentile at most 16 ms, none over 33 ms);
// - rebuild_layout as setActionsBlocked runs it (target 20 ms);
// - the model's heap against the two files' bytes (target 4 x);
// - frames around a changed line of 10 MiB with a changed part every 1,000
//   bytes, and its from_abi.
// The inputs are generated in $ZUN_BENCH_DIR and reused.
// Links: zun_app_format_views
#include <QScrollBar>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/format_views/diff/diff_body.h"
#include "app/format_views/diff/diff_view.h"
#include "bench_support.h"
#include "frame_times.h"
#include "qt_bench_app.h"
#include "tests/support/unified_diff_records.h"

namespace {

constexpr int kLines = 100000;
constexpr int kEdits = 5000;

std::string line_of(std::mt19937_64& rng, int n) {
    static const char* const words[] = {"value",  "слово",      "東京都",   "🙂👍🏽",  "שלום", "naïve",
                                        "buffer", "Ёлка",       "北京市",   "offset", "count", "índice"};
    std::string line = std::string(static_cast<size_t>(rng() % 4) * 4, ' ');
    const int parts = 2 + static_cast<int>(rng() % 6);
    for (int p = 0; p < parts; ++p) {
        line += words[rng() % 12];
        line += p % 2 == 0 ? "_" + std::to_string(n) : std::string(" = ");
    }
    return line + ";";
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Inputs {
    std::filesystem::path old_path, new_path;
    uint64_t bytes = 0;
};

Inputs generated_files() {
    Inputs inputs{bench::data_dir() / "diff_old_100k.txt", bench::data_dir() / "diff_new_100k.txt"};
    std::error_code ec;
    if (!std::filesystem::exists(inputs.old_path, ec) || !std::filesystem::exists(inputs.new_path, ec)) {
        std::mt19937_64 rng(150);
        std::vector<std::string> lines;
        for (int i = 0; i < kLines; ++i) lines.push_back(line_of(rng, i));
        std::vector<int> edited(kLines, -1);  // the edit kind at each line
        for (int placed = 0; placed < kEdits;) {
            const auto at = static_cast<size_t>(rng() % kLines);
            if (edited[at] < 0) {
                edited[at] = static_cast<int>(rng() % 5);
                ++placed;
            }
        }
        std::string old_text, new_text;
        for (size_t i = 0; i < lines.size(); ++i) {
            old_text += lines[i] + "\n";
            switch (edited[i]) {
            case -1: new_text += lines[i] + "\n"; break;
            case 3: new_text += lines[i] + "\n" + line_of(rng, -1) + "\n"; break;  // a line inserted after it
            case 4: break;                                                           // deleted
            default: {                                                               // changed in its middle
                std::string changed = lines[i];
                changed.insert(changed.size() / 2, " /* правка 🙂 */ ");
                new_text += changed + "\n";
            }
            }
        }
        write_file(inputs.old_path, old_text);
        write_file(inputs.new_path, new_text);
    }
    inputs.bytes = std::filesystem::file_size(inputs.old_path) + std::filesystem::file_size(inputs.new_path);
    return inputs;
}

// `diff -u` of the two files into `out`: its time on the clock; -1 when it
// did not run (it exits with 1 for files that differ).
double diff_u_ms(const Inputs& inputs, const std::filesystem::path& out) {
    const std::string command =
        "diff -u '" + inputs.old_path.string() + "' '" + inputs.new_path.string() + "' > '" + out.string() + "'";
    bench::Stopwatch clock;
    const int status = std::system(command.c_str());
    const double ms = clock.ms();
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 ? ms : -1;
}

// One changed line of `bytes` bytes (removed, then added) among context, each
// changed side with a span every 1,000 bytes.
struct LongLineRecords {
    std::string old_text, new_text;
    std::vector<int32_t> old_spans, new_spans;
    std::vector<EditorSideBySideRow> rows;
    EditorVcsHunk hunk{};
    EditorSideBySideDiff diff{};
    EditorVcsHunkList hunks{};

    explicit LongLineRecords(size_t bytes) {
        const std::string unit = "word слово 漢字 🙂 ";
        while (old_text.size() < bytes) old_text += unit;
        new_text = old_text;
        for (size_t at = 0; at + 1000 < new_text.size(); at += 1000) {
            new_text[at] = 'X';
            old_spans.insert(old_spans.end(), {static_cast<int32_t>(at), 1});
            new_spans.insert(new_spans.end(), {static_cast<int32_t>(at), 1});
        }
        static const char* const context = "    context line — контекст";
        for (int i = 1; i <= 200; ++i) rows.push_back({EDITOR_DIFF_ROW_CONTEXT, i, i, context, nullptr, 0});
        rows.push_back({EDITOR_DIFF_ROW_REMOVED, 201, 0, old_text.c_str(), old_spans.data(), old_spans.size() / 2});
        rows.push_back({EDITOR_DIFF_ROW_ADDED, 0, 201, new_text.c_str(), new_spans.data(), new_spans.size() / 2});
        for (int i = 202; i <= 400; ++i) rows.push_back({EDITOR_DIFF_ROW_CONTEXT, i, i, context, nullptr, 0});
        hunk = {198, 7, 198, 7, "@@ -198,7 +198,7 @@"};
        diff.rows = rows.data();
        diff.row_count = rows.size();
        diff.added = 1;
        diff.removed = 1;
        hunks = {&hunk, 1};
    }
};

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const Inputs inputs = generated_files();
    bench::figure("diff_input_bytes", static_cast<double>(inputs.bytes), "B");

    const std::filesystem::path out = bench::data_dir() / "diff_100k.diff";
    std::vector<double> diff_runs;
    for (int i = 0; i < 3; ++i) diff_runs.push_back(diff_u_ms(inputs, out));
    const double diff_ms = bench::median(diff_runs);
    if (diff_ms < 0) {
        std::fprintf(stderr, "diff -u did not run\n");
        return 1;
    }
    bench::figure("diff_u_ms", diff_ms, "ms");

    const zun_test::UnifiedDiffRecords records(read_file(inputs.old_path), read_file(out), "1a2b3c4");
    bench::figure("diff_rows", static_cast<double>(records.diff()->row_count), "rows");
    bench::figure("diff_hunks", static_cast<double>(records.hunks()->count), "hunks");

    zun_app::DiffView view;
    view.resize(1920, 1080);
    view.show();
    bench::pump_until([] { return false; }, 50);
    const QString path = QString::fromStdString(inputs.new_path.string());

    const uint64_t heap_before = bench::heap_in_use();
    bench::Stopwatch clock;
    const zun_app::DiffModel model = zun_app::DiffView::from_abi(records.diff(), records.hunks(), path, 0);
    const double from_abi_ms = clock.ms();
    const uint64_t model_bytes = bench::heap_in_use() - heap_before;
    clock.restart();
    view.set_model(model);
    const double set_model_ms = clock.ms();
    clock.restart();
    view.repaint();
    const double first_frame_ms = clock.ms();
    const double open_ms = from_abi_ms + set_model_ms + first_frame_ms;
    bench::figure("diff_from_abi_ms", from_abi_ms, "ms");
    bench::figure("diff_set_model_ms", set_model_ms, "ms");
    bench::figure("diff_first_frame_ms", first_frame_ms, "ms");
    bench::figure("diff_open_ms", open_ms, "ms");
    bench::figure("diff_open_over_diff_u", open_ms / diff_ms, "ratio");  // target: <= 1
    bench::figure("diff_model_bytes", static_cast<double>(model_bytes), "B");
    bench::figure("diff_model_over_input", static_cast<double>(model_bytes) / static_cast<double>(inputs.bytes),
                  "ratio");  // target: <= 4

    zun_app::DiffBody* body = view.body();
    QScrollBar* bar = body->verticalScrollBar();
    const auto frame = [&](int value, bench::Frames& into) {
        const double cpu = bench::thread_cpu_ms();
        bench::Stopwatch wall;
        bar->setValue(value);
        body->viewport()->repaint();
        into.add(wall.ms(), bench::thread_cpu_ms() - cpu);
    };
    bench::Frames paging;
    for (int value = 0; value < bar->maximum(); value += bar->pageStep()) frame(value, paging);
    frame(bar->maximum(), paging);
    paging.print("diff_page_down_frame");  // target: p95 <= 16 ms, worst <= 33 ms
    bench::Frames jump;
    for (int i = 0; i < 5; ++i) {
        frame(0, jump);
        jump.wall.pop_back();
        jump.cpu.pop_back();
        frame(bar->maximum(), jump);
    }
    jump.print("diff_jump_to_end_frame");  // target: <= 16 ms

    std::vector<double> blocked_runs;
    for (int i = 0; i < 10; ++i) {
        clock.restart();
        view.setActionsBlocked(i % 2 == 0, i % 2 == 0 ? QStringLiteral("Save the file to stage hunks") : QString());
        blocked_runs.push_back(clock.ms());
    }
    bench::figure("diff_set_actions_blocked_median_ms", bench::median(blocked_runs), "ms");  // target: <= 20
    bench::figure("diff_set_actions_blocked_worst_ms", *std::max_element(blocked_runs.begin(), blocked_runs.end()),
                  "ms");

    // A changed line of 10 MiB.
    const LongLineRecords long_line(10u << 20);
    clock.restart();
    const zun_app::DiffModel long_model =
        zun_app::DiffView::from_abi(&long_line.diff, &long_line.hunks, QStringLiteral("/tmp/long.txt"), 0);
    bench::figure("diff_long_line_from_abi_ms", clock.ms(), "ms");
    view.set_model(long_model);
    bench::Frames long_frames;
    const int row_h = std::max(1, body->verticalScrollBar()->singleStep());
    for (int value = 150 * row_h; value <= std::min(bar->maximum(), 230 * row_h); value += row_h) frame(value, long_frames);
    long_frames.print("diff_long_line_frame");  // target: <= 16 ms
    return 0;
}
