#include "app/search_panel/worker/find_in_files_worker.h"

#include <malloc.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>

#include "app/search_panel/extract/extraction_journal.h"
#include "app/search_panel/extract/rich_text_extractor.h"
#include "app/search_panel/worker/counted_keep_outs.h"
#include "app/search_panel/worker/expected_total.h"
#include "app/search_panel/worker/index_narrowing.h"
#include "app/search_panel/worker/refinement.h"
#include "app/search_panel/worker/run_shortfall.h"
#include "app/search_panel/worker/search_display.h"
#include "editor/buffer/location.h"
#include "editor/search/text_query.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/search/file_search.h"
#include "editor/workspace/search/rich_files.h"

namespace zun_app {

namespace {

constexpr uint64_t kPlainBytes = 4'194'304;
constexpr uint64_t kRichBytes = 67'108'864;
constexpr uint64_t kPartBytes = 4'194'304;
constexpr uint64_t kTrimAfterMatches = 100'000;

// The number of distinct lines of a result's matches, which arrive in line
// order.
uint64_t line_count(const std::vector<editor::FileSearchMatch>& matches) {
    uint64_t lines = 0;
    for (size_t i = 0; i < matches.size(); ++i) lines += (i == 0 || matches[i].line != matches[i - 1].line) ? 1 : 0;
    return lines;
}

}  // namespace

// Everything that lives for one run only.
struct FindInFilesWorker::Run {
    quint64 epoch = 0;
    std::string query;  // UTF-8
    editor::FileSearchOptions options;
    editor::TextExtractor extractor;
    std::optional<editor::detail::RichFiles> rich;  // the rich answer per extension
    QList<QString> display_roots;
    int64_t total = 0;
    int64_t base = 0;     // files done under the roots before the current one
    int64_t current = 0;  // files done in the current engine call
    uint64_t files = 0;
    uint64_t matches = 0;
    int64_t rows = 0;  // header and line rows of everything reported
    std::vector<std::filesystem::path> matched;
    std::atomic<uint64_t> kept_out{0};
    RunShortfall shortfall;
    std::optional<bool> query_usable;

    bool usable_query() {
        if (!query_usable) query_usable = editor::TextQuery(query, options.search).is_valid();
        return *query_usable;
    }
};

FindInFilesWorker::FindInFilesWorker(editor::PluginManager& plugins, QObject* parent)
    : QObject(parent), plugins_(plugins) {
    register_search_records();
}

FindInFilesWorker::FindInFilesWorker(editor::PluginManager& plugins, ExtractionJournal& journal, QObject* parent)
    : QObject(parent), plugins_(plugins), journal_(&journal) {
    register_search_records();
}

FindInFilesWorker::~FindInFilesWorker() = default;

void FindInFilesWorker::want(quint64 epoch) {
    quint64 seen = wanted_.load();
    while (seen < epoch && !wanted_.compare_exchange_weak(seen, epoch)) {
    }
}

bool FindInFilesWorker::cancelled() const {
    return cancel.load(std::memory_order_relaxed) || wanted_.load(std::memory_order_relaxed) > epoch_;
}

void FindInFilesWorker::start(const QList<Root>& roots, const QString& query, bool match_case, bool whole_word,
                              bool regex, quint64 epoch) {
    if (epoch < wanted_.load()) return;
    cancel.store(false);
    epoch_ = epoch;

    Run run;
    run.epoch = epoch;
    run.query = query.toUtf8().toStdString();
    run.options.search = {match_case, whole_word, regex};
    run.options.max_file_bytes = kPlainBytes;
    run.options.max_rich_bytes = kRichBytes;
    run.options.part_bytes = kPartBytes;
    run.options.threads = 0;
    run.shortfall.regex = regex;

    QStringList keys;
    std::vector<std::shared_ptr<const editor::QueryFilter>> filters;
    for (const Root& root : roots) {
        keys << root_key(root);
        filters.push_back(root.filter);
    }
    const bool refine = last_ && refines(*last_, roots, keys, query, match_case, whole_word, regex);
    std::vector<std::filesystem::path> refined;
    if (refine) refined = std::move(last_->files);
    last_.reset();

    const auto started = std::chrono::steady_clock::now();

    std::vector<IndexNarrowing> narrowed(size_t(roots.size()));
    if (!regex && !refine) {
        for (qsizetype i = 0; i < roots.size() && !cancelled(); ++i)
            narrowed[size_t(i)] = narrow_with_index(roots[i], run.query, &cancel);
    }

    if (refine) {
        run.total = saturate_i64(refined.size());
    } else {
        for (qsizetype i = 0; i < roots.size(); ++i) {
            const int64_t files = expected_files(roots[i].snapshot, narrowed[size_t(i)].mask.get());
            if (files < 0) {
                run.total = -1;
                break;
            }
            run.total += files;
        }
    }

    for (const Root& root : roots) run.display_roots << QDir::cleanPath(QDir::fromNativeSeparators(root.path));

    ExtractionJournal& journal = journal_ != nullptr ? *journal_ : ExtractionJournal::instance();
    run.extractor = counting_keep_outs(make_rich_text_extractor(plugins_, journal), journal, run.kept_out);
    if (run.extractor.is_rich) run.rich.emplace(&run.extractor);
    run.options.progress = [this, &run](size_t done) {
        run.current = saturate_i64(done);
        flush_files(run.epoch);
        emit scanProgress(run.epoch, run.base + run.current, run.total, saturate_i64(run.matches));
    };
    emit scanProgress(epoch, 0, run.total, 0);

    if (refine) {
        const editor::FileSearchOutcome outcome = editor::file_search(
            refined, run.query, run.options, [this, &run](editor::FileSearchResult r) { on_result(run, std::move(r)); },
            [this, &run] { return run.shortfall.cut || cancelled(); }, &run.extractor);
        run.shortfall.add(outcome, QString(), run.usable_query());
    } else {
        search_roots(run, roots, narrowed);
    }

    const qint64 elapsed_ms =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count() /
        1'000'000;
    run.shortfall.kept_out = run.kept_out.load();
    const bool stopped = cancel.load() || wanted_.load() > epoch;
    if (!stopped && run.shortfall.refinable()) {
        LastSearch last;
        last.keys = keys;
        last.filters = std::move(filters);
        for (const Root& root : roots) last.snapshots.push_back(snapshot_mark(root));
        last.query = query;
        last.match_case = match_case;
        last.whole_word = whole_word;
        last.regex = regex;
        last.files = std::move(run.matched);
        last_ = std::move(last);
    }
    flush_files(epoch);
    emit scanFinished(epoch, elapsed_ms, saturate_int(run.files), saturate_i64(run.matches), stopped,
                      run.shortfall.note());
    // A run with many matches moved far more memory through the engine's
    // threads than its results keep; hand the freed pages back.
    if (run.matches >= kTrimAfterMatches) ::malloc_trim(0);
}

void FindInFilesWorker::search_roots(Run& run, const QList<Root>& roots, std::vector<IndexNarrowing>& narrowed) {
    const editor::FileSearchReceiver receive = [this, &run](editor::FileSearchResult r) {
        on_result(run, std::move(r));
    };
    const editor::FileSearchCancel stop = [this, &run] { return run.shortfall.cut || cancelled(); };
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (cancelled() || run.shortfall.cut) break;
        const Root& root = roots[i];
        run.base += run.current;
        run.current = 0;
        run.options.filter = root.filter;
        run.options.row_mask = std::move(narrowed[size_t(i)].mask);
        run.options.stored_text = std::move(narrowed[size_t(i)].stored_text);
        editor::FileSearchOutcome outcome;
        if (root.snapshot.table) {
            outcome = editor::file_search(root.snapshot, run.query, run.options, receive, stop, &run.extractor);
        } else {
            const std::filesystem::path folder(QFile::encodeName(QDir::fromNativeSeparators(root.path)).toStdString());
            outcome = editor::file_search(folder, root.rules ? *root.rules : editor::default_root_rules(), run.query,
                                          run.options, receive, stop, &run.extractor);
        }
        run.shortfall.add(outcome, run.display_roots[i], run.usable_query());
    }
}

void FindInFilesWorker::on_result(Run& run, editor::FileSearchResult result) {
    if (run.shortfall.cut || result.matches.empty()) return;
    bool cut = false;
    const uint64_t room = result_cap_ > run.matches ? result_cap_ - run.matches : 0;
    if (result.matches.size() > room) {
        result.matches.resize(room);
        cut = true;
    }
    const int64_t rows = 1 + saturate_i64(line_count(result.matches));
    if (rows > kMaxResultRows - run.rows) {
        result.matches.clear();
        cut = true;
    }
    if (!result.matches.empty()) {
        run.rows += rows;
        ++run.files;
        run.matches += result.matches.size();
        const bool rich = run.rich && run.rich->is_rich(std::filesystem::path(result.path));
        report_file(result, run.display_roots, rich, run.epoch);
        run.matched.emplace_back(std::move(result.path));
        // The first hit of a run is shown at once; later ones in batches.
        if (run.files == 1) flush_files(run.epoch);
    }
    if (cut) {
        run.shortfall.cut = true;
        run.shortfall.cut_at = run.matches;
    }
}

void FindInFilesWorker::report_file(const editor::FileSearchResult& result, const QList<QString>& roots, bool rich,
                                    quint64 epoch) {
    MatchedFile& matched = pending_.emplace_back();
    matched.file.path = QString::fromUtf8(result.path.data(), qsizetype(result.path.size()));
    matched.file.display_dir = search_display_dir(matched.file.path, roots);
    matched.file.size = saturate_i64(result.size);
    matched.file.modified_ms = result.mtime_ms;
    matched.file.has_texts = rich;
    matched.spans.reserve(qsizetype(result.matches.size()));
    for (const editor::FileSearchMatch& match : result.matches) {
        const int line = saturate_int(match.line);
        if (matched.lines.isEmpty() || matched.lines.back() != line) {
            matched.lines.append(line);
            matched.counts.append(0);
            if (rich) matched.texts.append(QString::fromUtf8(match.preview.data(), qsizetype(match.preview.size())));
        }
        if (matched.counts.back() < INT_MAX) ++matched.counts.back();
        const uint64_t end = match.preview_column + match.preview.size();
        const uint64_t start = std::min(match.column, end);
        const uint64_t length = std::min(end - start, match.length);
        matched.spans.append(MatchSpan{editor::saturate_u32(start), editor::saturate_u32(length)});
    }
    if (pending_.size() >= kBatchFiles) flush_files(epoch);
}

void FindInFilesWorker::flush_files(quint64 epoch) {
    if (pending_.isEmpty()) return;
    QList<MatchedFile> files;
    files.swap(pending_);
    emit filesMatched(epoch, files);
}

}  // namespace zun_app
