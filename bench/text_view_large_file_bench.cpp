// The text view on huge files, shown at 1000x800 on the offscreen platform
// with a background scheduler attached:
// - a 2 GiB file of lines of varied length, freshly loaded: the load, then
//   the time from binding until every visible line has a current layout
//   (wrap off: the rows of the first frame; wrap on: the background layout
//   of the viewport accepted by the layout manager), and until the
//   background line index is complete (index_finalized), from the page cache;
// - the same file reopened with its line index stored in the line-index
//   cache (a temporary application-data folder): try_load, a complete index,
//   and no index job started by binding the view;
// - a 1 GiB file scrolled from start to end with wrap off and on: heap and
//   RSS growth beyond the finished index.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

using zun_app::BackgroundScheduler;
using zun_app::SidecarStore;
using zun_app::TaskClass;
using zun_app::TextView;

constexpr uint64_t kBigBytes = uint64_t{2} << 30;
constexpr uint64_t kScrollBytes = uint64_t{1} << 30;
constexpr int kViewWidth = 1000;
constexpr int kViewHeight = 800;
constexpr int kScrollSteps = 300;
constexpr double kMiB = 1024.0 * 1024.0;

// A file of `size` bytes of LF-terminated lines of words, their lengths
// drawn from a fixed sequence: mostly 20 to 139 bytes, one in twenty 200 to
// 399 bytes (wrapping at the view's width), one in twenty nearly empty.
// Written under a temporary name and reused once it exists with its size.
std::filesystem::path generated_varied_lines(const std::string& name, uint64_t size) {
    const std::filesystem::path path = bench::data_dir() / name;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == size && !ec) return path;

    std::string words;
    while (words.size() < 1024) {
        words += "lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                 "incididunt ut labore et dolore magna aliqua; ut enim ad minim veniam (quis) nostrud ";
    }
    const std::filesystem::path partial = path.string() + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    uint64_t state = 0x2545F4914F6CDD1DULL;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    };
    std::string chunk;
    chunk.reserve((8u << 20) + 1024);
    uint64_t written = 0;
    while (written < size) {
        chunk.clear();
        while (chunk.size() < (8u << 20)) {
            const uint32_t kind = next() % 20;
            const uint32_t length = kind == 0 ? 200 + next() % 200 : kind == 1 ? next() % 6 : 20 + next() % 120;
            chunk.append(words, next() % 512, length);
            chunk.push_back('\n');
        }
        if (chunk.size() >= size - written) {
            chunk.resize(static_cast<size_t>(size - written));
            chunk.back() = '\n';
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        written += chunk.size();
    }
    out.close();
    if (!out) return {};
    std::filesystem::rename(partial, path, ec);
    return ec ? std::filesystem::path() : path;
}

struct Rss {
    double total_mib = 0;
    double anon_mib = 0;
    double file_mib = 0;
};

Rss rss_now() {
    Rss rss;
    std::ifstream status("/proc/self/status");
    std::string key;
    double kib = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kib) rss.total_mib = kib / 1024;
        if (key == "RssAnon:" && status >> kib) rss.anon_mib = kib / 1024;
        if (key == "RssFile:" && status >> kib) rss.file_mib = kib / 1024;
    }
    return rss;
}

double heap_mib() { return static_cast<double>(bench::heap_in_use()) / kMiB; }

using bench::PaintCounter;
using bench::pump_until;

// The document lines shown by the rows of the viewport, first and last.
std::pair<uint32_t, uint32_t> visible_lines(TextView& view) {
    const editor::layout::LayoutManager& layout = *zun_app::TextViewProbe(view).layout();
    const int total = static_cast<int>(std::min<uint32_t>(layout.total_rows(), INT32_MAX));
    const int top = std::clamp(view.verticalScrollBar()->value(), 0, std::max(total - 1, 0));
    const int rows = (view.viewport()->height() + view.row_height() - 1) / view.row_height();
    const int bottom = std::clamp(top + rows - 1, top, std::max(total - 1, 0));
    return {layout.row_index().paragraph_at_visual_line(top), layout.row_index().paragraph_at_visual_line(bottom)};
}

// Asks the layout manager for every row of the viewport, as painting a
// frame does, and tells whether every visible line then has a layout under
// the manager's current stamps.
bool lay_out_visible_rows(TextView& view) {
    const editor::layout::LayoutManager& layout = *zun_app::TextViewProbe(view).layout();
    const int total = static_cast<int>(std::min<uint32_t>(layout.total_rows(), INT32_MAX));
    const int top = std::clamp(view.verticalScrollBar()->value(), 0, std::max(total - 1, 0));
    const int rows = (view.viewport()->height() - 1) / view.row_height() + 2;
    bool current = true;
    for (int r = top; r < std::min(total, top + rows); ++r) {
        const editor::layout::RowRef row = layout.row_at(r);
        const editor::layout::ParagraphLayout& paragraph = layout.layout_of(row.line);
        const editor::layout::LayoutStamps stamps = layout.stamps();
        current = current && paragraph.layout_generation == stamps.layout_generation &&
                  paragraph.width == stamps.width && paragraph.measurer_generation == stamps.measurer_generation &&
                  paragraph.indent_generation == stamps.indent_generation;
    }
    return current;
}

std::unique_ptr<editor::Document> load_document(const std::filesystem::path& path, double* ms) {
    bench::Stopwatch clock;
    auto doc = std::make_unique<editor::Document>();
    if (!doc->load(path)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), doc->load_error().c_str());
        return nullptr;
    }
    if (ms) *ms = clock.ms();
    return doc;
}

// Fresh load of the 2 GiB file with wrap off: the first frame, then the
// background index. The document stays bound, its index complete.
std::unique_ptr<editor::Document> first_view_and_index(TextView& view, const std::filesystem::path& path) {
    double load_ms = 0;
    std::unique_ptr<editor::Document> doc = load_document(path, &load_ms);
    if (!doc) return nullptr;
    bench::figure("load_2g", load_ms, "ms");
    bench::figure("load_2g_progressive", doc->table.is_progressive() ? 1 : 0, "bool");

    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    bool finalized = false;
    const QMetaObject::Connection done =
        QObject::connect(&view, &TextView::index_finalized, [&finalized] { finalized = true; });
    const double heap_before = heap_mib();

    bench::Stopwatch bind;
    view.setDocument(doc.get());
    bench::figure("first_viewport_2g_set_document_ms", bind.ms(), "ms");
    const bool painted = bench::pump_until([&] { return counter.paints > 0; }, 5000);
    const bool current = lay_out_visible_rows(view);
    bench::figure("first_viewport_2g_ms", bind.ms(), "ms");  // target: under 1000 ms
    bench::figure("first_viewport_2g_painted", painted ? 1 : 0, "bool");
    bench::figure("first_viewport_2g_layouts_current", current ? 1 : 0, "bool");
    view.viewport()->removeEventFilter(&counter);

    const bool complete = bench::pump_until([&] { return finalized; }, 60000);
    bench::figure("index_2g_until_finalized_ms", bind.ms(), "ms");  // target: under 3000 ms
    bench::figure("index_2g_complete", complete && !doc->table.is_progressive() ? 1 : 0, "bool");
    QObject::disconnect(done);
    const uint64_t lines = doc->table.line_count();
    bench::figure("index_2g_lines", static_cast<double>(lines), "lines");
    bench::figure("index_2g_line_index_memory", static_cast<double>(doc->table.line_index().memory_bytes()) / kMiB,
                  "MiB");
    const zun_app::TextViewProbe probe(view);
    bench::figure("index_2g_row_index_memory", static_cast<double>(probe.layout()->row_index().memory_bytes()) / kMiB,
                  "MiB");
    bench::figure("index_2g_heap_growth", heap_mib() - heap_before, "MiB");
    return complete ? std::move(doc) : nullptr;
}

// The first frame of a freshly loaded 2 GiB file with wrap on: until the
// layout manager accepts background layouts covering every visible line.
void first_view_wrapped(TextView& view, const std::filesystem::path& path) {
    std::unique_ptr<editor::Document> doc = load_document(path, nullptr);
    if (!doc) return;
    view.set_word_wrap(true);
    std::vector<std::pair<uint32_t, uint32_t>> accepted;  // [first, end) under the stamps of delivery
    const QMetaObject::Connection results = QObject::connect(
        &zun_app::TextViewProbe(view).layout_worker(), &zun_app::LayoutWorker::ready, &view,
        [&](const zun_app::LayoutWorker::Result& r) {
            if (!zun_app::TextViewProbe(view).layout()) return;
            const editor::layout::LayoutStamps now = zun_app::TextViewProbe(view).layout()->stamps();
            const editor::layout::LayoutStamps of_result{r.revision, r.layout_generation, r.width,
                                                         r.measurer_generation, r.indent_generation};
            if (now == of_result) accepted.emplace_back(r.first_line, r.first_line + r.layouts.size());
        },
        Qt::QueuedConnection);  // after the view's own queued connection: the view has ingested them

    bench::Stopwatch bind;
    view.setDocument(doc.get());
    bench::figure("first_viewport_2g_wrap_set_document_ms", bind.ms(), "ms");
    const bool laid_out = bench::pump_until(
        [&] {
            if (!zun_app::TextViewProbe(view).layout() || accepted.empty()) return false;
            const auto [first, last] = visible_lines(view);
            return std::any_of(accepted.begin(), accepted.end(),
                               [&](const auto& range) { return range.first <= first && last < range.second; });
        },
        5000);
    bench::figure("first_viewport_2g_wrap_ms", bind.ms(), "ms");  // target: under 1000 ms
    bench::figure("first_viewport_2g_wrap_laid_out", laid_out ? 1 : 0, "bool");
    QObject::disconnect(results);
    view.setDocument(nullptr);  // cancels the index job
    view.set_word_wrap(false);
}

// Stores the finished index, reopens the file from the cache and binds it.
void reopen_from_cache(TextView& view, BackgroundScheduler& scheduler, std::unique_ptr<editor::Document> indexed,
                       const std::filesystem::path& path) {
    const QString name = QString::fromStdString(path.string());
    const editor::PieceTable& table = indexed->table;
    const editor::SidecarKey key = SidecarStore::identity_for(name, table.original_data(), table.size());
    bench::Stopwatch store_clock;
    SidecarStore::store(name, key, table.line_index());
    bench::figure("sidecar_2g_store_ms", store_clock.ms(), "ms");
    bench::figure("sidecar_2g_record_size",
                  static_cast<double>(QFileInfo(SidecarStore::sidecar_file_for(name)).size()) / kMiB, "MiB");
    const uint64_t lines = table.line_count();
    view.setDocument(nullptr);
    indexed.reset();

    bench::Stopwatch reopen;
    std::unique_ptr<editor::Document> doc = load_document(path, nullptr);
    if (!doc) return;
    const editor::SidecarKey reopened_key =
        SidecarStore::identity_for(name, doc->table.original_data(), doc->table.size());
    bench::Stopwatch load_clock;
    std::optional<editor::BufferLineIndex> loaded = SidecarStore::try_load(name, reopened_key);
    bench::figure("reopen_2g_try_load_ms", load_clock.ms(), "ms");  // target: under 500 ms
    const bool loaded_complete = loaded && loaded->is_complete();
    const bool restored = loaded && doc->restore_index_from_sidecar(std::move(*loaded));
    bench::figure("reopen_2g_load_and_restore_ms", reopen.ms(), "ms");
    bench::figure("reopen_2g_index_complete",
                  loaded_complete && restored && !doc->table.is_progressive() && doc->table.line_count() == lines ? 1
                                                                                                                 : 0,
                  "bool");

    const uint64_t generation_before = scheduler.generation(TaskClass::LineIndex);
    view.setDocument(doc.get());
    bench::pump_until([] { return false; }, 100);  // the first tick and whatever it queues
    const bool job = zun_app::TextViewProbe(view).feed().index_building() ||
                     scheduler.generation(TaskClass::LineIndex) != generation_before ||
                     scheduler.running_count(TaskClass::LineIndex) > 0;
    bench::figure("reopen_2g_index_job_started", job ? 1 : 0, "bool");  // target: 0
    view.setDocument(nullptr);
}

// Steps the vertical scroll bar from the top to the end, letting the
// scheduler's tick and its work run at every step and painting each frame;
// gives the highest heap in use seen, in MiB.
double scroll_through(TextView& view, BackgroundScheduler& scheduler, const char* name) {
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(0);
    int ticks = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&scheduler, &BackgroundScheduler::tick, [&ticks] { ++ticks; });
    const auto settle = [&] {
        const int seen = ticks;
        bench::pump_until([&] { return ticks > seen; }, 200);
        bench::pump_until([&] { return scheduler.pending_count() == 0 && scheduler.running_count() == 0; }, 1000);
        QCoreApplication::processEvents();
        lay_out_visible_rows(view);
        view.viewport()->repaint();
    };
    settle();

    const double heap_start = heap_mib();
    const Rss rss_start = rss_now();
    double heap_peak = heap_start;
    Rss rss_peak = rss_start;
    bench::Stopwatch clock;
    const auto step_to = [&](int value) {
        bar->setValue(value);
        settle();
        heap_peak = std::max(heap_peak, heap_mib());
        const Rss rss = rss_now();
        rss_peak.total_mib = std::max(rss_peak.total_mib, rss.total_mib);
        rss_peak.anon_mib = std::max(rss_peak.anon_mib, rss.anon_mib);
    };
    for (int i = 1; i <= kScrollSteps; ++i) {
        step_to(static_cast<int>(static_cast<int64_t>(bar->maximum()) * i / kScrollSteps));
    }
    // With wrap on the range grows as the rows at the end are laid out.
    for (int k = 0; k < 10 && bar->value() != bar->maximum(); ++k) step_to(bar->maximum());
    QObject::disconnect(counting);
    const bool at_end = bar->value() == bar->maximum();
    const std::string prefix = std::string("scroll_1g_") + name + "_";
    bench::figure((prefix + "ms").c_str(), clock.ms(), "ms");
    bench::figure((prefix + "reached_end").c_str(), at_end ? 1 : 0, "bool");
    bench::figure((prefix + "paint_layouts_held").c_str(),
                  static_cast<double>(zun_app::TextViewProbe(view).renderer().cached().size()), "lines");
    bench::figure((prefix + "heap_growth_peak").c_str(), heap_peak - heap_start, "MiB");  // target: under 100 MiB
    bench::figure((prefix + "heap_growth_end").c_str(), heap_mib() - heap_start, "MiB");
    bench::figure((prefix + "rss_growth_peak").c_str(), rss_peak.total_mib - rss_start.total_mib, "MiB");
    bench::figure((prefix + "rss_anon_growth_peak").c_str(), rss_peak.anon_mib - rss_start.anon_mib, "MiB");
    return heap_peak;
}

void scroll_figures(TextView& view, BackgroundScheduler& scheduler, const std::filesystem::path& path) {
    const double heap_before_load = heap_mib();
    std::unique_ptr<editor::Document> doc = load_document(path, nullptr);
    if (!doc) return;
    const double heap_before = heap_mib();
    bool finalized = false;
    const QMetaObject::Connection done =
        QObject::connect(&view, &TextView::index_finalized, [&finalized] { finalized = true; });
    view.setDocument(doc.get());
    if (!bench::pump_until([&] { return finalized; }, 60000)) {
        std::fprintf(stderr, "the 1 GiB index did not complete\n");
        return;
    }
    QObject::disconnect(done);
    const uint64_t lines = doc->table.line_count();
    bench::figure("scroll_1g_lines", static_cast<double>(lines), "lines");
    const double index_mib = static_cast<double>(doc->table.line_index().memory_bytes()) / kMiB;
    const zun_app::TextViewProbe probe(view);
    const double row_index_mib = static_cast<double>(probe.layout()->row_index().memory_bytes()) / kMiB;
    bench::figure("scroll_1g_line_index_memory", index_mib, "MiB");
    bench::figure("scroll_1g_row_index_memory", row_index_mib, "MiB");
    bench::figure("scroll_1g_index_heap_growth", heap_mib() - heap_before, "MiB");
    bench::figure("scroll_1g_rss_file_after_index", rss_now().file_mib, "MiB");

    double heap_peak = scroll_through(view, scheduler, "nowrap");
    view.set_word_wrap(true);
    heap_peak = std::max(heap_peak, scroll_through(view, scheduler, "wrap"));
    // With wrap on the row index holds every line's count once some line wraps.
    const double wrap_row_index_mib = static_cast<double>(probe.layout()->row_index().memory_bytes()) / kMiB;
    bench::figure("scroll_1g_wrap_row_index_memory", wrap_row_index_mib, "MiB");
    // From before the load: what the whole session holds beyond the line
    // index and the row index.
    bench::figure("scroll_1g_heap_beyond_indexes_peak", heap_peak - heap_before_load - index_mib - row_index_mib,
                  "MiB");
    view.set_word_wrap(false);
    view.setDocument(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // The line-index cache goes to a temporary application-data folder.
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "text-view-large-data-XXXXXX").string()));
    if (!data_home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary data folder\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);

    const std::filesystem::path big = generated_varied_lines("text_view_large_file_2g.txt", kBigBytes);
    const std::filesystem::path scroll = generated_varied_lines("text_view_large_file_1g.txt", kScrollBytes);
    if (big.empty() || scroll.empty()) {
        std::fprintf(stderr, "cannot generate the input files\n");
        return 1;
    }
    bench::warm_page_cache(big);

    BackgroundScheduler scheduler;
    TextView view;
    view.set_scheduler(&scheduler);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    view.set_font_override(font);
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QCoreApplication::processEvents();

    std::unique_ptr<editor::Document> indexed = first_view_and_index(view, big);
    if (!indexed) return 1;
    reopen_from_cache(view, scheduler, std::move(indexed), big);
    SidecarStore::clear_all();
    first_view_wrapped(view, big);

    bench::warm_page_cache(scroll);
    scroll_figures(view, scheduler, scroll);
    return 0;
}
