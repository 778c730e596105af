#include "editor/workspace/index/index_builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "editor/workspace/index/index_folder.h"
#include "editor/workspace/index/index_folder_clean.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/radix_sort_pairs.h"
#include "editor/workspace/index/segment_writer.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/rules/storable_name.h"
#include "editor/workspace/search/search_one_file.h"
#include "editor/workspace/search/text_parts.h"
#include "editor/workspace/search/text_extractor.h"
#include "editor/workspace/table/file_table.h"

namespace editor::cidx {

const char* outcome_text(BuildOutcome outcome) {
    switch (outcome) {
        case BuildOutcome::Finished: return "finished";
        case BuildOutcome::Interrupted: return "interrupted";
        case BuildOutcome::DiskSpace: return "stopped: disk space";
        case BuildOutcome::WriteFailed: return "stopped: write failed";
        case BuildOutcome::FilesLeft: return "finished: files left";
    }
    return "stopped: write failed";
}

BuildResult build_content_index(const FileTableSnapshot& snapshot, const BuildOptions& options) {
    detail::Builder builder(snapshot, options);
    return builder.run();
}

namespace detail {

namespace {

constexpr uint64_t kScratchStep = 1u << 20;
constexpr uint64_t kClassifyPoll = 4096;
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr uint64_t kBuilderVersion = 4;

// The reader threads; joining them is the last thing a build does with them.
class Pool {
public:
    Pool(Accumulator& acc, std::atomic<bool>& stop) : acc_(acc), stop_(stop) {}
    ~Pool() { join(); }
    void start(Builder& builder) {
        threads_.emplace_back([&builder] { builder.reader_body(); });
    }
    void join() {
        {
            std::lock_guard lock(acc_.mutex);
            acc_.stopping = true;
        }
        stop_.store(true);
        acc_.wake.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    Accumulator& acc_;
    std::atomic<bool>& stop_;
    std::vector<std::thread> threads_;
};

}  // namespace

Builder::Builder(const FileTableSnapshot& snapshot, const BuildOptions& options)
    : snapshot_(snapshot), options_(options), table_(snapshot.table.get()), overlay_(snapshot.overlay.get()),
      threshold_(options.binding.large_file_threshold) {
    if (table_ == nullptr || overlay_ == nullptr) return;
    prefixes_.reserve(overlay_->dirs.size());
    for (const OverlayDir& dir : overlay_->dirs) {
        bool storable = true;
        for (size_t from = 0; storable && !dir.path.empty() && from <= dir.path.size();) {
            const size_t slash = std::min(dir.path.find('/', from), dir.path.size());
            storable = is_storable_name(std::string_view(dir.path).substr(from, slash - from));
            from = slash + 1;
        }
        if (storable)
            prefixes_.emplace_back(editor::detail::root_relative(table_->root, dir.path, ""));
        else
            prefixes_.emplace_back();
    }
}

void Builder::rel(const Candidate& candidate, std::string& out) const {
    if (!candidate.in_overlay) return base_rel(*table_, candidate.index, out);
    out = *prefixes_[candidate.dir];
    out += overlay_->dirs[candidate.dir].files[candidate.index - overlay_->file_start[candidate.dir]].name;
}

std::filesystem::path Builder::path_of(const Candidate& candidate) const {
    if (!candidate.in_overlay) return table_->file_path(candidate.index);
    return overlay_->file_path(table_->root, candidate.dir, candidate.index);
}

void Builder::learn_verdict(const Candidate& candidate, FileVerdict verdict) const {
    if (candidate.in_overlay) {
        if (overlay_->verdict(candidate.index) != verdict) overlay_->set_verdict(candidate.index, verdict);
    } else if (table_->verdict(candidate.index) != verdict) {
        table_->set_verdict(candidate.index, verdict);
    }
}

uint64_t Builder::free_bytes() const {
    return options_.free_space ? options_.free_space() : available_bytes(options_.dir);
}

void Builder::raise_peak(uint64_t bytes) {
    uint64_t seen = peak_.load(std::memory_order_relaxed);
    while (bytes > seen && !peak_.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

BuildResult Builder::run() {
    if (table_ == nullptr) {
        load_without_table();
        return finish(BuildOutcome::Interrupted);
    }
    write_stats_ = true;
    if (!prepare()) return finish(BuildOutcome::WriteFailed);
    if (!classify()) return finish(BuildOutcome::Interrupted);
    if (candidates_.empty()) return finish(BuildOutcome::Finished);
    if (free_bytes() < options_.min_free_bytes) return finish(BuildOutcome::DiskSpace);
    return finish(read_all());
}

void Builder::load_without_table() {
    const OpenIndex index = OpenIndex::open(options_.dir, options_.binding);
    write_stats_ = index.bound();
    if (!index.bound()) return;
    loaded_ = load_stats(options_.dir).value_or(RootStats{});
    bool any_v3 = false, any_v2 = false;
    std::unordered_set<std::string> v3_paths;
    for (const SegmentView& view : index.views()) {
        already_indexed_ += view.file_count();
        (view.has_texts() ? any_v3 : any_v2) = true;
    }
    if (any_v3 && any_v2) {
        for (const SegmentView& view : index.views()) {
            if (!view.has_texts()) continue;
            for (uint32_t i = 0; i < view.file_count(); ++i)
                if (auto f = view.file(i)) v3_paths.insert(std::move(f->path));
        }
        for (const SegmentView& view : index.views()) {
            if (view.has_texts()) continue;
            for (uint32_t i = 0; i < view.file_count(); ++i) {
                auto f = view.file(i);
                if (f && v3_paths.contains(f->path) && already_indexed_ > 0) --already_indexed_;
            }
        }
    }
    large_text_ = loaded_.large_text;
    large_text_bytes_ = loaded_.large_text_bytes;
    large_text_max_ = loaded_.large_text_max;
}

bool Builder::prepare() {
    const std::filesystem::path& dir = options_.dir;
    // A folder holding anything the index did not make, links under its own
    // names included, is neither written to nor swept; it gets no statistics
    // file either (that could overwrite one of the user's files).
    struct stat st;
    if (::lstat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        error_ = "something other than a folder stands at the index folder's path";
        write_stats_ = false;
        return false;
    }
    if (!clean_index_folder(dir, [](std::string_view) { return false; }, error_)) {
        write_stats_ = false;
        return false;
    }
    OpenIndex index = OpenIndex::open(dir, options_.binding);
    if (index.bound()) {
        loaded_ = load_stats(dir).value_or(RootStats{});
        manifest_ = index.manifest();
        if (index.failed_count() != 0) {
            // Only segments that are gone or were refused are dropped; one that
            // could not be mapped now may open later, so the build stops and
            // keeps every file.
            for (const OpenIndex::FailedSegment& failure : index.failures()) {
                if (failure.why == OpenIndex::SegmentFailure::Unmappable) {
                    error_ = "a segment of the index could not be mapped";
                    return false;
                }
            }
            manifest_.segment_ids = index.segment_ids();
            if (!save_manifest(dir, manifest_)) {
                error_ = "the manifest could not be saved";
                return false;
            }
        }
        for (const SegmentView& view : index.views()) {
            already_indexed_ += view.file_count();
            for (uint32_t i = 0; i < view.file_count(); ++i) {
                std::optional<SegmentFile> file = view.file(i);
                if (!file) continue;
                const auto [it, fresh] =
                    known_.try_emplace(std::move(file->path), Known{file->size, file->mtime_ns, view.has_texts()});
                if (fresh) {
                    if (file->size > threshold_) {
                        ++large_text_;
                        large_text_bytes_ += file->size;
                        large_text_max_ = std::max(large_text_max_, file->size);
                    }
                } else {
                    if (already_indexed_ > 0) --already_indexed_;
                    // The later segment's entry is the one a search uses.
                    it->second.size = file->size;
                    it->second.mtime_ns = file->mtime_ns;
                    it->second.texts = it->second.texts || view.has_texts();
                }
            }
        }
    } else {
        if (!clean_index_folder(dir, [](std::string_view) { return true; }, error_)) {
            write_stats_ = false;
            return false;
        }
        if (!create_index_folder(dir, &error_)) return false;
        manifest_ = Manifest{options_.binding.key, options_.binding.rules_fingerprint,
                             options_.binding.large_file_threshold, {}};
        if (!save_manifest(dir, manifest_)) {
            error_ = "the manifest could not be saved";
            return false;
        }
    }
    next_id_ = manifest_.segment_ids.empty() ? 1 : manifest_.segment_ids.back() + 1;
    const std::unordered_set<uint32_t> live(manifest_.segment_ids.begin(), manifest_.segment_ids.end());
    const bool swept = clean_index_folder(
        dir,
        [&live](std::string_view name) {
            if (name == kManifestName || name == kStatsName) return false;
            uint32_t id = 0;
            return !(segment_id_of(name, id) && live.contains(id));
        },
        error_);
    if (!swept) write_stats_ = false;
    return swept;
}

bool Builder::consider(Candidate& candidate, std::string_view name, int64_t mtime_ns, FileVerdict verdict,
                       editor::detail::RichFiles& rich_files, std::string& rel_path) {
    ++table_files_;
    const uint64_t size = candidate.size;
    rel(candidate, rel_path);
    const auto known = known_.find(rel_path);
    const bool current = known != known_.end() && known->second.size == size && known->second.mtime_ns == mtime_ns;
    if (rich_files.is_rich(name)) {
        ++rich_;
        if (size > options_.max_rich_bytes) return false;
        if (known != known_.end()) {
            if (known->second.texts && current) return false;
            superseded_.insert(rel_path);
        }
        candidate.rich = true;
    } else if (verdict == FileVerdict::Binary) {
        if (size > threshold_) {
            ++large_binary_known_;
            large_binary_bytes_known_ += size;
        } else {
            ++binary_known_;
        }
        return false;
    } else if (known != known_.end()) {
        // A file changed since it was indexed is read again; the later
        // segment's entry wins when searches match the table.
        if (current) return false;
        superseded_.insert(rel_path);
    }
    total_bytes_ += size;
    return true;
}

bool Builder::classify() {
    const TextExtractor* extractor =
        options_.extractor != nullptr && options_.extractor->usable() ? options_.extractor : nullptr;
    editor::detail::RichFiles rich_files(extractor);
    std::string rel_path;
    uint64_t seen = 0;
    const std::vector<uint32_t> no_hidden;
    const std::vector<uint32_t>& hidden = overlay_ != nullptr ? overlay_->hidden_dirs : no_hidden;
    auto next_hidden = hidden.begin();
    const uint64_t rows = table_->file_count();
    for (uint64_t row = 0; row < rows; ++row) {
        // Rows run folder by folder in ascending order, as the hidden list does.
        const uint32_t dir = table_->data.file_dir[row];
        while (next_hidden != hidden.end() && *next_hidden < dir) ++next_hidden;
        if (next_hidden != hidden.end() && *next_hidden == dir) continue;
        if (seen++ % kClassifyPoll == 0 && cancelled()) return false;
        Candidate candidate{row, 0, table_->data.file_size[row], false, false};
        if (consider(candidate, table_->file_name(row), table_->data.file_mtime[row], table_->verdict(row), rich_files,
                     rel_path))
            candidates_.push_back(candidate);
    }
    if (overlay_ != nullptr) {
        for (size_t k = 0; k < overlay_->dirs.size(); ++k) {
            const OverlayDir& dir = overlay_->dirs[k];
            if (!prefixes_[k]) {
                // Its paths could not be stored in a segment: searched unindexed.
                table_files_ += dir.files.size();
                unreadable_.fetch_add(dir.files.size(), std::memory_order_relaxed);
                continue;
            }
            for (size_t j = 0; j < dir.files.size(); ++j) {
                if (seen++ % kClassifyPoll == 0 && cancelled()) return false;
                const OverlayFile& file = dir.files[j];
                const uint64_t index = overlay_->file_start[k] + j;
                Candidate candidate{index, k, file.size, true, false};
                if (consider(candidate, file.name, file.mtime, overlay_->verdict(index), rich_files, rel_path))
                    candidates_.push_back(candidate);
            }
        }
    }
    classified_ = true;
    known_.clear();
    return true;
}

BuildOutcome Builder::read_all() {
    const uint64_t pair_limit = std::max<uint64_t>(1, std::min(options_.memory_budget / 16, total_bytes_));
    acc_.pair_limit = pair_limit;
    acc_.pairs.reserve(pair_limit);
    raise_peak(acc_.pairs.capacity() * 8);

    uint32_t readers = options_.threads;
    if (readers == 0) {
        const uint32_t hw = std::thread::hardware_concurrency();
        readers = hw >= 4 ? hw / 2 : 1;
    }
    readers = static_cast<uint32_t>(std::min<uint64_t>(readers, candidates_.size()));

    Pool pool(acc_, stop_);
    std::unique_lock lock(acc_.mutex);
    for (uint32_t i = 0; i < readers; ++i) {
        ++acc_.readers;
        try {
            pool.start(*this);
        } catch (...) {
            --acc_.readers;
            break;
        }
    }

    std::optional<BuildOutcome> settled;
    auto last_report = std::chrono::steady_clock::now();
    for (;;) {
        if (!acc_.ready && acc_.readers > 0) acc_.wake.wait_for(lock, kTick);
        if (cancelled()) {
            settled = BuildOutcome::Interrupted;
            break;
        }
        if (acc_.ready) {
            std::vector<uint64_t> pairs = std::move(acc_.pairs);
            std::vector<SegmentFile> files = std::move(acc_.files);
            const uint64_t utf16 = acc_.utf16_files;
            acc_.pairs = {};
            acc_.files = {};
            acc_.stored_bytes = 0;
            acc_.utf16_files = 0;
            acc_.ready = false;
            acc_.flushing = true;
            lock.unlock();
            std::optional<BuildOutcome> stop = flush(pairs, files, utf16, false);
            lock.lock();
            pairs.clear();
            acc_.pairs = std::move(pairs);
            acc_.flushing = false;
            acc_.wake.notify_all();
            if (stop) {
                settled = stop;
                break;
            }
            if (options_.max_segments != 0 && segments_written_ >= options_.max_segments) {
                settled = BuildOutcome::Interrupted;
                break;
            }
        }
        if (acc_.readers == 0 && !acc_.ready) break;
        if (options_.progress && std::chrono::steady_clock::now() - last_report >= kTick) {
            const BuildProgress progress{files_done_.load(), candidates_.size(), bytes_done_.load(), total_bytes_};
            lock.unlock();
            options_.progress(progress);
            lock.lock();
            last_report = std::chrono::steady_clock::now();
        }
    }
    acc_.stopping = true;
    lock.unlock();
    pool.join();

    if (settled) return *settled;
    if (cancelled()) return BuildOutcome::Interrupted;
    if (files_done_.load() < candidates_.size()) {
        error_ = "a reader thread could not start";
        return BuildOutcome::WriteFailed;
    }
    std::vector<uint64_t> pairs = std::move(acc_.pairs);
    std::vector<SegmentFile> files = std::move(acc_.files);
    return flush(pairs, files, acc_.utf16_files, true).value_or(BuildOutcome::Finished);
}

std::optional<BuildOutcome> Builder::flush(std::vector<uint64_t>& pairs, std::vector<SegmentFile>& files,
                                           uint64_t utf16, bool last) {
    if (files.empty()) return std::nullopt;
    if (free_bytes() < options_.min_free_bytes + 2 * static_cast<uint64_t>(pairs.size()))
        return BuildOutcome::DiskSpace;
    const uint64_t want = last ? pairs.size() : std::max<uint64_t>(pairs.capacity(), pairs.size());
    while (scratch_.capacity() < want) {
        if (cancelled()) return BuildOutcome::Interrupted;
        scratch_.reserve(std::min<uint64_t>(want, scratch_.capacity() + kScratchStep));
    }
    raise_peak((pairs.capacity() + scratch_.capacity()) * 8);
    if (!radix_sort_pairs(pairs, scratch_, options_.cancel)) return BuildOutcome::Interrupted;
    raise_peak((pairs.capacity() + scratch_.capacity()) * 8);

    const std::filesystem::path path = segment_path(options_.dir, next_id_);
    if (!write_segment(path, pairs, files, options_.cancel, nullptr)) {
        if (cancelled()) return BuildOutcome::Interrupted;
        error_ = "a segment could not be written";
        return BuildOutcome::WriteFailed;
    }
    manifest_.segment_ids.push_back(next_id_);
    if (!save_manifest(options_.dir, manifest_)) {
        manifest_.segment_ids.pop_back();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        error_ = "the manifest could not be saved";
        return BuildOutcome::WriteFailed;
    }
    ++next_id_;
    files_written_ += files.size();
    utf16_written_ += utf16;
    ++segments_written_;
    for (const SegmentFile& file : files) {
        if (superseded_.contains(file.path)) {
            ++superseded_written_;
        } else if (file.size > threshold_) {
            ++large_text_;
            large_text_bytes_ += file.size;
            large_text_max_ = std::max(large_text_max_, file.size);
        }
    }
    files.clear();
    if (last) return std::nullopt;
    if (pairs.capacity() > acc_.pair_limit || scratch_.capacity() > acc_.pair_limit) {
        pairs = {};
        scratch_ = {};
        pairs.reserve(acc_.pair_limit);
        scratch_.reserve(acc_.pair_limit);
    }
    saved_stats(BuildOutcome::Interrupted);
    return std::nullopt;
}

RootStats Builder::stats(BuildOutcome outcome) const {
    RootStats s;
    s.outcome = outcome_text(outcome);
    s.files_left = files_left();
    s.just_modified = just_modified_.load();
    s.table_files = table_files_;
    s.rich = rich_;
    s.large_binary = large_binary_known_ + large_binary_read_.load();
    s.large_binary_bytes = large_binary_bytes_known_ + large_binary_bytes_read_.load();
    s.large_unreadable = large_unreadable_.load();
    s.binary_known = binary_known_;
    s.binary_learned = binary_learned_.load() + loaded_.binary_learned;
    s.unreadable = unreadable_.load();
    const uint64_t indexed = already_indexed_ + files_written_;
    s.indexed = indexed > superseded_written_ ? indexed - superseded_written_ : 0;
    s.utf16_32 = utf16_written_ + loaded_.utf16_32;
    s.large_text = large_text_;
    s.large_text_bytes = large_text_bytes_;
    s.large_text_max = large_text_max_;
    s.builder = kBuilderVersion;
    if (!classified_) {
        s.table_files = loaded_.table_files;
        s.rich = loaded_.rich;
        s.large_binary = loaded_.large_binary;
        s.large_binary_bytes = loaded_.large_binary_bytes;
        s.large_unreadable = loaded_.large_unreadable;
        s.binary_known = loaded_.binary_known;
        s.unreadable = loaded_.unreadable;
    }
    return s;
}

uint64_t Builder::files_left() const {
    const uint64_t finished = not_added_.load() + files_written_;
    return candidates_.size() > finished ? candidates_.size() - finished : 0;
}

RootStats Builder::saved_stats(BuildOutcome outcome) const {
    RootStats s = stats(outcome);
    const OpenIndex index = OpenIndex::open(options_.dir, options_.binding);
    fill_sizes(index.views(), s);
    save_stats(options_.dir, s);
    return s;
}

BuildResult Builder::finish(BuildOutcome outcome) {
    if (options_.peak_memory != nullptr) *options_.peak_memory = peak_.load();
    // Files left for a later build keep the index from counting as finished,
    // so that the next build takes them up.
    if (outcome == BuildOutcome::Finished && files_left() > 0) outcome = BuildOutcome::FilesLeft;
    BuildResult result;
    result.outcome = outcome;
    // Only a folder that is the index's own is opened to count its segments.
    result.stats = write_stats_ ? saved_stats(outcome) : stats(outcome);
    if (outcome == BuildOutcome::WriteFailed) result.error = error_;
    return result;
}

}  // namespace detail
}  // namespace editor::cidx
