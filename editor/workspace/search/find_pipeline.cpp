#include "editor/workspace/search/find_pipeline.h"

#include <algorithm>
#include <limits>

#include "editor/search/text_query.h"
#include "editor/workspace/search/search_one_file.h"
#include "editor/workspace/search/text_parts.h"

namespace editor::detail {

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(10);
constexpr auto kProgressStep = std::chrono::milliseconds(100);

uint64_t held_bytes_of(const std::optional<FileSearchResult>& result) {
    if (!result) return 0;
    uint64_t bytes = result->path.size();
    for (const FileSearchMatch& m : result->matches) bytes += m.preview.size() + kMatchOverheadBytes;
    return bytes;
}

uint32_t saturating_line(uint64_t line) {
    return line > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(line);
}

}  // namespace

void SearchProgress::add(uint64_t files) {
    count += files;
    if (callable == nullptr || !*callable) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kProgressStep) return;
    last = now;
    (*callable)(count);
}

Pipeline::Pipeline(const SearchListing& listing, const TextQuery& query, const TextExtractor* extractor,
                   const std::function<void(FileSearchResult)>& on_result, const std::function<bool()>& cancel,
                   SearchProgress& progress, PipelineConfig config)
    : listing_(listing), query_(query), extractor_(extractor), on_result_(on_result), cancel_(cancel),
      progress_(progress), config_(config), scratch_limit_(2 * config.max_file_bytes) {
    config_.max_workers = std::max<uint32_t>(config_.max_workers, 1);
    stop_check_ = [this] {
        if (stopped()) return true;
        if (caller_cancelled()) return true;
        return false;
    };
}

Pipeline::~Pipeline() {
    {
        std::lock_guard lock(mutex_);
        stop_locked();
    }
    workers_.clear();  // each jthread asks its thread to stop and joins it
}

void Pipeline::stop_locked() {
    stop_.store(true, std::memory_order_relaxed);
    work_ready_.notify_all();
    doc_turn_.notify_all();
}

bool Pipeline::caller_cancelled() {
    if (!cancel_ || !cancel_()) return false;
    std::lock_guard lock(mutex_);
    stop_locked();
    return true;
}

bool Pipeline::head_done_locked() const {
    if (queue_.empty()) return false;
    const uint64_t count = queue_.front().entry.parts;
    if (count == 0 || count > queue_.size()) return false;
    for (uint64_t i = 0; i < count; ++i)
        if (!queue_[i].done) return false;
    return true;
}

uint64_t split_parts(uint64_t size, uint64_t cap, bool rich, uint64_t part_bytes) {
    if (part_bytes == 0 || rich || size <= cap || part_bytes > size / 2) return 1;
    return std::min<uint64_t>((size + part_bytes - 1) / part_bytes, kMaxParts);
}

uint64_t effective_part_bytes(const TextQuery& query, uint64_t part_bytes) {
    if (query.match_bytes() == 0 || query.max_newlines() != 0 || part_bytes == 0) return 0;
    return std::max(part_bytes, kMinPartBytes);
}

bool Pipeline::add(SearchEntry entry) { return add(std::span<SearchEntry>(&entry, 1)); }

bool Pipeline::add(std::span<SearchEntry> entries) {
    size_t next = 0;
    while (next < entries.size()) {
        if (!deliver()) return false;
        uint64_t added = 0;
        uint64_t wake = 0;
        {
            std::unique_lock lock(mutex_);
            // As many files as the queue and the result budget let in, under one lock.
            while (next < entries.size()) {
                SearchEntry& entry = entries[next];
                const uint64_t parts = split_parts(entry.size, entry.cap, entry.rich, config_.part_bytes);
                if (queued_ + parts - delivered_ > kMaxQueuedSlots ||
                    held_ + growing_.load(std::memory_order_relaxed) >= kMaxHeldBytes)
                    break;
                entry.parts = static_cast<uint32_t>(parts);
                entry.part = 0;
                entry.part_len = parts == 1 ? entry.size : (entry.size + parts - 1) / parts;
                for (uint64_t k = 0; k < parts; ++k) {
                    Slot& slot = queue_.emplace_back();
                    slot.entry = k + 1 == parts ? std::move(entry) : entry;
                    slot.entry.part = static_cast<uint32_t>(k);
                    slot.seq = queued_ + k;
                }
                queued_ += parts;
                added += parts;
                ++next;
            }
            // A waiting worker is woken only for work the busy ones will not
            // come to at once: a wake per small file would cost a thread
            // switch each while the listing is slower than the workers (a
            // waiting worker also looks again every 50 ms).
            const uint64_t busy = workers_.size() - std::min<uint64_t>(workers_.size(), waiting_);
            const uint64_t backlog = queued_ - taken_;
            wake = backlog > busy ? std::min<uint64_t>({added, waiting_, backlog - busy}) : 0;
            if (added == 0 && !head_done_locked()) slot_done_.wait_for(lock, kWaitStep);
        }
        for (uint64_t k = 0; k < added && workers_.size() < config_.max_workers; ++k) {
            workers_.emplace_back([this](std::stop_token token) { work(token); });
            if (listing_.stats != nullptr)
                listing_.stats->peak_workers =
                    std::max<uint32_t>(listing_.stats->peak_workers, static_cast<uint32_t>(workers_.size()));
        }
        for (uint64_t k = 0; k < wake; ++k) work_ready_.notify_one();
    }
    return true;
}

bool Pipeline::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        work_ready_.notify_all();
    }
    for (;;) {
        if (!deliver()) return false;
        std::unique_lock lock(mutex_);
        if (queued_ == delivered_) return true;
        if (!head_done_locked()) slot_done_.wait_for(lock, kWaitStep);
    }
}

bool Pipeline::deliver() {
    for (;;) {
        if (stopped()) return false;
        if (caller_cancelled()) return false;
        size_t count = 0;
        {
            std::lock_guard lock(mutex_);
            if (!head_done_locked()) return true;
            count = queue_.front().entry.parts;
        }
        std::optional<FileSearchResult> result = join(count);
        if (stopped()) return false;
        if (caller_cancelled()) return false;
        if (result) {
            if (result->truncated || result->windowed) ++partial_results_;
            on_result_(std::move(*result));
        }
        {
            std::lock_guard lock(mutex_);
            const bool was_full = held_ + growing_.load(std::memory_order_relaxed) >= kMaxHeldBytes;
            for (size_t i = 0; i < count; ++i) {
                held_ -= queue_.front().held_bytes;
                queue_.pop_front();
            }
            delivered_ += count;
            if (was_full) work_ready_.notify_all();
        }
        progress_.add();
    }
}

std::optional<FileSearchResult> Pipeline::join(size_t count) {
    // The head slots are done: no worker touches them any more, and appending
    // to the queue does not move them.
    Slot& first = queue_.front();
    if (count == 1) return std::move(first.out.result);
    bool any_whole = false;
    size_t parted = 0;
    for (size_t i = 0; i < count; ++i) {
        any_whole = any_whole || queue_[i].out.needs_whole;
        parted += queue_[i].out.parted ? 1 : 0;
    }
    const std::filesystem::path path =
        first.entry.path.empty() ? listing_.open_path(first.entry) : std::filesystem::path(first.entry.path);
    if (any_whole || (parted != 0 && parted != count)) {
        SearchEntry whole = first.entry;
        whole.parts = 1;
        whole.part = 0;
        detail::ScratchString keep_small(scratch_);
        MatchBudget whole_budget = budget();
        auto result = search_plain(whole, path, listing_, query_, scratch_, stop_check_, whole_budget);
        whole_budget.release();
        return result;
    }
    if (!first.out.parted) return std::move(first.out.result);

    FileSearchResult merged;
    uint64_t lines_before = 0;
    uint64_t carry = 0;
    for (size_t i = 0; i < count; ++i) {
        SlotOutput& slot = queue_[i].out;
        if (slot.result) {
            if (merged.path.empty()) merged.path = slot.result->path;
            merged.truncated = merged.truncated || slot.result->truncated;
            for (FileSearchMatch& m : slot.result->matches) {
                if (merged.matches.size() >= config_.match_cap) {
                    merged.truncated = true;
                    break;
                }
                if (m.line == 0 && slot.line_start_unseen) {
                    m.column = m.column + carry - kPreviewLineLimit - slot.lead;
                    m.preview_column = m.preview_column + carry - kPreviewLineLimit - slot.lead;
                }
                m.line = saturating_line(m.line + lines_before);
                merged.matches.push_back(std::move(m));
            }
        }
        lines_before += slot.newlines;
        if (slot.has_newline) carry = 0;
        carry += slot.tail_bytes;
    }
    if (merged.matches.empty()) return std::nullopt;
    stamp(merged, path, listing_.stats);
    return merged;
}

void Pipeline::work(std::stop_token token) {
    WorkerBuffers buffers;
    std::vector<Slot*> slots;
    std::vector<SlotOutput> outs;
    std::vector<MatchBudget> budgets;
    for (;;) {
        slots.clear();
        {
            std::unique_lock lock(mutex_);
            bool full = false;
            for (;;) {
                if (stopped() || token.stop_requested()) return;
                if (taken_ < queued_) {
                    full = held_ + growing_.load(std::memory_order_relaxed) >= kMaxHeldBytes;
                    const uint64_t head_parts = queue_.empty() ? 0 : queue_.front().entry.parts;
                    if (!full || taken_ < delivered_ + head_parts) break;
                } else if (finished_) {
                    return;
                }
                // Timed, since a result's growth is charged outside the mutex.
                ++waiting_;
                work_ready_.wait_for(lock, std::chrono::milliseconds(50));
                --waiting_;
            }
            Slot* first = &queue_[taken_ - delivered_];
            ++taken_;
            slots.push_back(first);
            // Rich documents queue for their extraction turn in slot order.
            if (first->entry.rich) doc_tickets_.push_back(first->seq);
            // While plenty is queued, a few more plain files at once: fewer
            // trips through the mutex that every worker shares.
            const uint64_t share = (queued_ - taken_) / (2 * config_.max_workers);
            const uint64_t more = full || first->entry.rich || first->entry.parts != 1
                                      ? 0
                                      : std::min<uint64_t>(kTakeAtOnce - 1, share);
            while (slots.size() <= more && taken_ < queued_) {
                Slot* next = &queue_[taken_ - delivered_];
                if (next->entry.rich || next->entry.parts != 1) break;
                ++taken_;
                slots.push_back(next);
            }
        }
        outs.clear();
        budgets.clear();
        for (Slot* slot : slots) {
            budgets.push_back(budget());
            outs.push_back(stopped() ? SlotOutput{} : process(*slot, buffers, budgets.back()));
        }
        bool ticket_left = false;
        bool head_slot = false;
        {
            std::lock_guard lock(mutex_);
            for (size_t i = 0; i < slots.size(); ++i) {
                Slot* slot = slots[i];
                // A rich slot that needed no turn (filtered, or a stored text).
                if (const auto t = std::find(doc_tickets_.begin(), doc_tickets_.end(), slot->seq);
                    slot->entry.rich && t != doc_tickets_.end()) {
                    doc_tickets_.erase(t);
                    ticket_left = true;
                }
                slot->held_bytes = held_bytes_of(outs[i].result);
                slot->out = std::move(outs[i]);
                held_ += slot->held_bytes;
                budgets[i].release();
                slot->done = true;
                // The calling thread waits only for the head file to be
                // complete, and is woken for it only when it has something
                // to show (a result, or parts to join): it looks again every
                // 10 ms anyway, and a wake per file would cost a thread
                // switch per file.
                head_slot = head_slot || (!queue_.empty() && slot->seq < delivered_ + queue_.front().entry.parts &&
                                          (slot->out.result.has_value() || slot->entry.parts > 1));
            }
        }
        if (ticket_left) doc_turn_.notify_all();
        if (head_slot) slot_done_.notify_one();
    }
}

}  // namespace editor::detail
