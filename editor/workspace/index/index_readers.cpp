// The reader threads of a content-index build: each takes candidates in
// turn, reads the file (a plain file whole or streamed, a rich document
// through the extractor), stores its verdict in the table or overlay, checks that the
// file did not change while it was read, and adds its trigrams to the batch.
#include <ctime>

#include "editor/encoding/binary_gate.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/io/file_reader.h"
#include "editor/io/file_time.h"
#include "editor/workspace/index/index_builder.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/search/text_extractor.h"
#include "editor/workspace/search/text_parts.h"
#include "editor/workspace/table/file_table.h"

namespace editor::cidx::detail {

namespace {

using encoding::TextEncoding;

bool is_utf16(TextEncoding e) { return e == TextEncoding::Utf16Le || e == TextEncoding::Utf16Be; }

}  // namespace

int64_t Builder::now_ns() const {
    if (options_.clock) return options_.clock();
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ns_since_epoch(ts);
}

bool Builder::just_modified(const FileStamp& stamp, int64_t started) {
    if (stamp.ctime_ns <= started - kRacyWindowNs) return false;
    just_modified_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void Builder::reader_body() {
    lower_current_thread_priority();
    std::unique_ptr<Worker> worker;
    try {
        worker = std::make_unique<Worker>();
    } catch (...) {
    }
    if (worker) {
        for (;;) {
            if (stopped()) break;
            const uint64_t i = next_candidate_.fetch_add(1, std::memory_order_relaxed);
            if (i >= candidates_.size()) break;
            const Candidate& candidate = candidates_[i];
            try {
                read_candidate(*worker, candidate);
            } catch (...) {
                worker->collector.end();
                count_unreadable(candidate);
            }
            files_done_.fetch_add(1, std::memory_order_relaxed);
            bytes_done_.fetch_add(candidate.size, std::memory_order_relaxed);
        }
    }
    std::lock_guard lock(acc_.mutex);
    --acc_.readers;
    acc_.wake.notify_all();
}

void Builder::count_unreadable(const Candidate& candidate) {
    unreadable_.fetch_add(1, std::memory_order_relaxed);
    if (candidate.size > threshold_ && !candidate.rich) large_unreadable_.fetch_add(1, std::memory_order_relaxed);
    not_added_.fetch_add(1, std::memory_order_relaxed);
}

void Builder::read_candidate(Worker& worker, const Candidate& candidate) {
    rel(candidate, worker.rel);
    const std::filesystem::path path = path_of(candidate);

    const int64_t started = now_ns();
    const std::optional<FileStamp> stamp = stamp_of(path);
    if (!stamp) return count_unreadable(candidate);
    FileReader stream;
    if (!stream.open(path)) return count_unreadable(candidate);
    std::string& buffer = worker.buffer;
    buffer.clear();

    if (candidate.rich) {
        // Changed too recently to trust its stamp: searched without the
        // index until a later build.
        if (just_modified(*stamp, started) || stopped()) return;
        editor::detail::read_more(stream, buffer, options_.max_rich_bytes + 1);
        if (stream.failed()) return count_unreadable(candidate);
        stream.close();
        if (buffer.size() > options_.max_rich_bytes) return;  // grew since classification
        const uint64_t bytes_read = buffer.size();
        const std::function<bool()> cancel = [this] { return stopped(); };
        std::optional<std::string> text = options_.extractor->extract(path, buffer, cancel);
        if (buffer.capacity() > 2 * threshold_) std::string().swap(buffer);
        if (cancel()) return;
        std::string stored = text ? std::move(*text) : std::string();
        const std::vector<uint32_t>& trigrams = worker.collector.collect(stored);
        if (!unchanged(path, *stamp, bytes_read)) return;
        add(worker.rel, *stamp, trigrams, false, std::move(stored));
        return;
    }

    editor::detail::read_more(stream, buffer, kBinarySniffBytes);
    if (stream.failed()) return count_unreadable(candidate);
    const bool bom = has_text_bom(buffer);
    const bool binary = !bom && looks_binary(buffer);
    const FileVerdict verdict = binary ? FileVerdict::Binary : FileVerdict::Text;
    // The verdict holds whatever the file's age: only its text waits.
    learn_verdict(candidate, verdict);
    if (binary) {
        binary_learned_.fetch_add(1, std::memory_order_relaxed);
        if (candidate.size > threshold_) {
            large_binary_read_.fetch_add(1, std::memory_order_relaxed);
            large_binary_bytes_read_.fetch_add(candidate.size, std::memory_order_relaxed);
        }
        not_added_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (just_modified(*stamp, started)) return;

    editor::detail::read_more(stream, buffer, threshold_ + 1);
    if (stream.failed()) return count_unreadable(candidate);
    if (buffer.size() <= threshold_) {
        stream.close();
        const std::optional<encoding::DecodedText> decoded = encoding::decode_text(buffer);
        // A text that cannot be decoded (UTF-16 of an odd length, a lone
        // surrogate) is never vouched for: searches open it and count it.
        if (!decoded || wide_text_undecoded(buffer, decoded->encoding)) return count_unreadable(candidate);
        const std::vector<uint32_t>& trigrams = worker.collector.collect(decoded->text);
        const bool utf16 = is_utf16(decoded->encoding);
        if (!unchanged(path, *stamp, buffer.size())) return;
        add(worker.rel, *stamp, trigrams, utf16, std::string());
        return;
    }

    bool begun = false;
    bool utf16 = false;
    bool undecodable = false;
    uint64_t bytes_read = 0;
    const std::string head = buffer.substr(0, 4);
    const ReadStatus status = read_text_parts(stream, buffer, threshold_, [&](const TextPart& part) {
        if (wide_text_undecoded(head, part.encoding)) {
            undecodable = true;
            return false;
        }
        if (part.first) {
            if (begun) worker.collector.end();
            worker.collector.begin();
            begun = true;
            utf16 = is_utf16(part.encoding);
        }
        bytes_read = part.bytes_read;
        worker.collector.feed(part.text);
        return !stopped();
    });
    if (status != ReadStatus::Done) {
        if (begun) worker.collector.end();
        if (status == ReadStatus::Unreadable || undecodable) count_unreadable(candidate);
        return;
    }
    stream.close();
    const std::vector<uint32_t>& trigrams = worker.collector.end();
    if (!unchanged(path, *stamp, bytes_read)) return;
    add(worker.rel, *stamp, trigrams, utf16, std::string());
}

bool Builder::unchanged(const std::filesystem::path& path, const FileStamp& stamp, uint64_t bytes_read) const {
    if (options_.after_read) options_.after_read(path);
    if (bytes_read != stamp.size) return false;
    const std::optional<FileStamp> again = stamp_of(path);
    return again && again->size == stamp.size && again->mtime_ns == stamp.mtime_ns &&
           again->ctime_ns == stamp.ctime_ns;
}

void Builder::add(const std::string& rel, const FileStamp& stamp, const std::vector<uint32_t>& trigrams, bool utf16,
                  std::string stored) {
    std::unique_lock lock(acc_.mutex);
    if (acc_.stopping) return;
    const auto full = [&] {
        if (!acc_.pairs.empty() && acc_.pairs.size() + trigrams.size() > acc_.pair_limit) return true;
        return acc_.stored_bytes > 0 && acc_.stored_bytes + stored.size() > options_.max_stored_bytes;
    };
    for (;;) {
        if (acc_.stopping) return;
        if (acc_.flushing) {
            acc_.wake.wait(lock);
            continue;
        }
        if (!full()) break;
        acc_.ready = true;
        acc_.wake.notify_all();
        acc_.wake.wait(lock);
    }
    if (acc_.pairs.capacity() < acc_.pairs.size() + trigrams.size())
        acc_.pairs.reserve(std::max(acc_.pairs.size() + trigrams.size(), acc_.pairs.capacity() * 2));
    raise_peak((acc_.pairs.capacity() + scratch_.capacity()) * 8);
    const auto file = static_cast<uint32_t>(acc_.files.size());
    acc_.stored_bytes += stored.size();
    acc_.files.push_back(SegmentFile{rel, stamp.size, stamp.mtime_ns, std::move(stored)});
    for (const uint32_t t : trigrams) acc_.pairs.push_back((static_cast<uint64_t>(t) << 32) | file);
    if (utf16) ++acc_.utf16_files;
}

}  // namespace editor::cidx::detail
