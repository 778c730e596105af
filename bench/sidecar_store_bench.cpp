// The line-index cache of a 2 GiB file of 80-byte lines: its complete index
// is stored (serialised, written through a save-file, budget checked) and
// read back as the editor does on reopening the file. The cache folder lives
// in a temporary application-data folder under the benchmark folder.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/text_view/background/sidecar_store.h"
#include "bench_support.h"
#include "editor/buffer/buffer_line_index.h"
#include "editor/io/line_index_record.h"
#include "editor/io/mapped_file.h"

namespace {

using zun_app::SidecarStore;

constexpr uint64_t kFileBytes = uint64_t{2} << 30;
constexpr uint64_t kLineBytes = 80;
constexpr int kLoadRuns = 5;

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path file = bench::generated_lines("sidecar_store_2g.txt", kFileBytes, kLineBytes);
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "sidecar-store-data-XXXXXX").string()));
    if (!data_home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary data folder\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Pellor"));
    QCoreApplication::setApplicationName(QStringLiteral("Zun"));
    QCoreApplication app(argc, argv);

    std::optional<editor::MappedFile> mapped = editor::MappedFile::open(file);
    if (!mapped) {
        std::fprintf(stderr, "cannot map %s\n", file.c_str());
        return 1;
    }
    const QString path = QString::fromStdString(file.string());
    SidecarStore::clear_all();

    editor::BufferLineIndex index;
    index.begin_progressive(mapped->size(), editor::kIndexBlockSize);
    index.scan_original(mapped->view());  // what the background index ends with
    const editor::SidecarKey key = SidecarStore::identity_for(path, mapped->data(), mapped->size());

    bench::Stopwatch watch;
    SidecarStore::store_async(path, key, index);
    bench::figure("sidecar_store_async_return_ms", watch.ms(), "ms");  // GUI-thread part: serialising
    QThreadPool::globalInstance()->waitForDone();
    bench::figure("sidecar_store_async_total_ms", watch.ms(), "ms");

    watch.restart();
    SidecarStore::store(path, key, index);
    bench::figure("sidecar_store_ms", watch.ms(), "ms");

    const QString record = SidecarStore::sidecar_file_for(path);
    const double record_mib = static_cast<double>(QFileInfo(record).size()) / (1 << 20);
    bench::figure("sidecar_record_size", record_mib, "MiB");
    bench::figure("sidecar_record_lines", static_cast<double>(index.exact_original_newline_count()), "lines");

    std::vector<double> loads;
    bool all_loaded = true;
    for (int i = 0; i < kLoadRuns; ++i) {
        watch.restart();
        std::optional<editor::BufferLineIndex> loaded = SidecarStore::try_load(path, key);
        loads.push_back(watch.ms());
        all_loaded = all_loaded && loaded && loaded->is_complete() &&
                     loaded->exact_original_newline_count() == index.exact_original_newline_count();
    }
    bench::figure("sidecar_try_load_ms", median(loads), "ms");  // target: under 500 ms
    bench::figure("sidecar_try_load_best_ms", *std::min_element(loads.begin(), loads.end()), "ms");
    bench::figure("sidecar_try_load_complete", all_loaded ? 1 : 0, "bool");

    SidecarStore::clear_all();
    return all_loaded ? 0 : 1;
}
