#include "editor/document/document.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/encoding/parallel_decode.h"
#include "editor/io/mapped_file.h"
#include "editor/io/regular_file.h"

namespace editor {

namespace fs = std::filesystem;
using encoding::TextEncoding;

namespace {

constexpr uint64_t kDetectionSample = 64 * 1024;
// Saving and the encodability check stream the text in slices of this size.
constexpr size_t kSliceSize = size_t{1} << 20;

bool is_utf8_family(TextEncoding e) { return e == TextEncoding::Utf8 || e == TextEncoding::Utf8Bom; }

// Reads the first `length` bytes of the open file.
bool read_sample(const RegularFile& file, uint64_t length, std::string& out, std::string& reason) {
    out.assign(static_cast<size_t>(length), '\0');
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(file.fd(), out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) break;  // the file shrank since it was opened
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return true;
}

detail::LoadSampledHook g_load_sampled_hook = nullptr;

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    fs::path left = fs::absolute(a, ec);
    if (ec) left = a;
    fs::path right = fs::absolute(b, ec);
    if (ec) right = b;
    return left.lexically_normal() == right.lexically_normal();
}

}  // namespace

detail::LoadSampledHook detail::set_load_sampled_hook(LoadSampledHook hook) {
    return std::exchange(g_load_sampled_hook, hook);
}

// Listener registry ------------------------------------------------------------

uint64_t Document::ListenerRegistry::add(Callback callback) {
    auto entry = std::make_shared<ListenerEntry>();
    entry->id = next_id_++;
    entry->callback = std::move(callback);
    entries_.push_back(entry);
    return entry->id;
}

void Document::ListenerRegistry::remove(uint64_t id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& entry) { return entry->id == id; });
    if (it == entries_.end()) return;
    (*it)->active = false;
    entries_.erase(it);
}

void Document::ListenerRegistry::deactivate_all() {
    for (const auto& entry : entries_) entry->active = false;
    entries_.clear();
}

void Document::ListenerRegistry::notify(const Change& change) const {
    // The copy keeps every entry (and its callback) alive through the loop,
    // whatever the callbacks add or remove; `active` says who is still in.
    const std::vector<std::shared_ptr<ListenerEntry>> entries = entries_;
    for (const auto& entry : entries) {
        if (entry->active) entry->callback(change);
    }
}

Document::Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_) {
    other.registry_.reset();
    other.id_ = 0;
}

Document::Subscription& Document::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.registry_.reset();
        other.id_ = 0;
    }
    return *this;
}

void Document::Subscription::reset() {
    if (auto registry = registry_.lock()) registry->remove(id_);
    registry_.reset();
    id_ = 0;
}

// Construction and loading ---------------------------------------------------

Document::Document() : listeners_(std::make_shared<ListenerRegistry>()) { clean_ = current_state(); }

Document::Document(const fs::path& source) : listeners_(std::make_shared<ListenerRegistry>()) {
    load(source, std::nullopt);
}

Document::~Document() {
    // A notification still running (a listener that destroyed the document)
    // calls nobody after this.
    listeners_->deactivate_all();
}

bool Document::load(const fs::path& source) { return load(source, std::nullopt) == kLoadOk; }

int Document::load(const fs::path& source, std::optional<TextEncoding> forced) {
    std::string reason;
    RegularFile file;
    if (!file.open(source, &reason)) {
        record_load_failure(source, std::move(reason));
        return kLoadReadFailed;
    }
    const uint64_t size = file.size();
    std::optional<TextEncoding> decode_as = forced;

    if (size >= kLargeTextThreshold) {
        std::string sample;
        if (!read_sample(file, std::min(size, kDetectionSample), sample, reason)) {
            record_load_failure(source, std::move(reason));
            return kLoadReadFailed;
        }
        if (g_load_sampled_hook) g_load_sampled_hook(source);
        const TextEncoding chosen = forced ? *forced : encoding::detect_prefix(sample);
        if (!detail::choose_large_path(size, chosen)) {
            // The sampled descriptor is the one mapped: a file replaced in
            // between cannot lend its bytes to this one's detection.
            PieceTable mapped;
            if (!mapped.load_from_open_file(std::move(file), source, kLargeTextThreshold, &reason)) {
                record_load_failure(source, std::move(reason));
                return kLoadReadFailed;
            }
            table = std::move(mapped);
            eol = detect_eol(sample);
            encoding = chosen;
            keep_bytes = true;
            adopt_loaded(source);
            return kLoadOk;
        }
        decode_as = chosen;
    }

    std::optional<encoding::DecodedText> decoded;
    if (decode_as && encoding::is_single_byte(*decode_as) && size >= kLargeTextThreshold) {
        // Decoded straight from a mapping of the file, on several threads:
        // no copy of the bytes is read into memory first.
        file.close();
        std::optional<MappedFile> mapped = MappedFile::open(source, &reason);
        if (!mapped) {
            record_load_failure(source, std::move(reason));
            return kLoadReadFailed;
        }
        decoded.emplace();
        decoded->encoding = *decode_as;
        encoding::ParallelDecode how;
        how.mapped = true;
        if (!encoding::decode_into_parallel(mapped->view(), *decode_as, decoded->text, how)) {
            record_load_failure(source, "the file was truncated while it was read");
            return kLoadReadFailed;
        }
    } else {
        std::string bytes;
        if (!file.read_all(bytes, &reason)) {
            record_load_failure(source, std::move(reason));
            return kLoadReadFailed;
        }
        file.close();
        decoded = encoding::decode_text_parallel(bytes, decode_as);
        if (!decoded && !forced && decode_as) decoded = encoding::decode_text_parallel(bytes, std::nullopt);
    }
    if (!decoded) {
        std::string why = "cannot be decoded";
        if (decode_as) {
            why += " as ";
            why += encoding::to_id(*decode_as);
        }
        record_load_failure(source, std::move(why));
        return kLoadDecodeFailed;
    }
    EolCounts found;
    const EolKind kind = normalize_to_lf(decoded->text, &found);
    PieceTable fresh(std::move(decoded->text));
    table = std::move(fresh);
    eol = kind;
    encoding = decoded->encoding;
    keep_bytes = false;
    eol_unified_on_load = found.mixed();
    adopt_loaded(source);
    return kLoadOk;
}

void Document::adopt_loaded(const fs::path& source) {
    path = source;
    language = infer_language(source);
    undo_.clear();
    redo_.clear();
    group_ = 0;
    clean_ = current_state();
    apply_mode_for_current_size();
    load_failed_path_.reset();
    load_error_.clear();
    notify(Change{Change::kReset, 0, {}});
}

void Document::record_load_failure(const fs::path& source, std::string reason) {
    load_failed_path_ = source;
    load_error_ = std::move(reason);
}

bool Document::is_failed_load_target(const fs::path& target) const {
    return load_failed_path_ && same_file(*load_failed_path_, target);
}

void Document::replace_all(std::string text) { replace_all(std::move(text), TextEncoding::Utf8); }

void Document::replace_all(std::string text, TextEncoding text_encoding) {
    const EolKind kind = normalize_to_lf(text);
    adopt_text(std::move(text), kind, text_encoding);
}

void Document::replace_all_keeping_line_breaks(std::string text, TextEncoding text_encoding) {
    const EolKind kind = count_eol(text).dominant();
    adopt_text(std::move(text), kind, text_encoding);
}

void Document::adopt_text(std::string text, EolKind kind, TextEncoding text_encoding) {
    PieceTable fresh(std::move(text));
    table = std::move(fresh);
    eol = kind;
    encoding = text_encoding;
    keep_bytes = false;
    undo_.clear();
    redo_.clear();
    group_ = 0;
    clean_ = current_state();
    apply_mode_for_current_size();
    notify(Change{Change::kReset, 0, {}});
}

void Document::apply_mode_for_current_size() {
    mode = mode_for_text_size(table.size());
    limits = limits_for_mode(mode);
}

std::string Document::infer_language(const fs::path& source) {
    std::string extension = source.extension().string();
    if (extension.size() <= 1) return {};
    extension.erase(0, 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

// History ------------------------------------------------------------------------

Document::HistoryState Document::current_state() const { return HistoryState{table.snapshot(), eol, encoding}; }

void Document::push_undo_state(HistoryState state) {
    undo_.push_back(std::move(state));
    redo_.clear();
}

void Document::rebase_states(const PieceTable::NodePtr& old_root) {
    // Completing the index replaced the single progressive root; states that
    // named it must name the new one, or undoing would bring back a root with
    // unknown newline counts and the document could never be clean again.
    if (table.is_progressive() || !old_root || old_root == table.snapshot().root) return;
    const PieceTable::Snapshot fresh = table.snapshot();
    auto rebase = [&](HistoryState& state) {
        if (state.snapshot.root == old_root) state.snapshot = fresh;
    };
    if (clean_) rebase(*clean_);
    for (HistoryState& state : undo_) rebase(state);
    for (HistoryState& state : redo_) rebase(state);
}

bool Document::complete_index_for_edit() {
    if (!table.is_progressive()) return true;
    const PieceTable::NodePtr old_root = table.snapshot().root;
    if (!table.finalize_lines()) return false;
    rebase_states(old_root);
    notify(Change{Change::kLineIndex, 0, {}});
    return true;
}

void Document::record_step(HistoryState before, uint64_t group_key) {
    if (group_key == 0 || group_key != group_) push_undo_state(std::move(before));
    group_ = group_key;
}

bool Document::read_only() const { return keep_bytes && !is_utf8_family(encoding); }

std::string_view Document::read_only_reason() const { return read_only() ? kNotDecoded : std::string_view(); }

bool Document::insert(uint64_t offset, std::string_view bytes, uint64_t group_key) {
    if (bytes.empty() || read_only()) return false;
    if (!complete_index_for_edit()) return false;
    HistoryState before = current_state();
    const auto [start, end] = table.insert(offset, bytes);
    if (start == end) return false;  // the mapped original could not be read
    record_step(std::move(before), group_key);
    notify(Change{Change::kInsert, start, std::string(bytes)});
    return true;
}

std::string Document::erase(uint64_t offset, uint64_t length, uint64_t group_key) {
    if (length == 0 || offset >= table.size() || read_only()) return {};
    if (!complete_index_for_edit()) return {};
    HistoryState before = current_state();
    std::string removed = table.erase(offset, length);
    if (removed.empty()) return {};
    record_step(std::move(before), group_key);
    Change change{Change::kErase, offset, std::move(removed)};
    notify(change);
    return std::move(change.text);
}

bool Document::undo() { return step_history(undo_, redo_); }

bool Document::redo() { return step_history(redo_, undo_); }

bool Document::step_history(std::vector<HistoryState>& from, std::vector<HistoryState>& to) {
    if (from.empty()) return false;
    to.push_back(current_state());
    HistoryState state = std::move(from.back());
    from.pop_back();
    table.restore(state.snapshot);
    eol = state.eol;
    encoding = state.encoding;
    group_ = 0;
    notify(Change{Change::kReset, 0, {}});
    return true;
}

bool Document::begin_setting_step() {
    if (!complete_index_for_edit()) return false;
    push_undo_state(current_state());
    group_ = 0;
    return true;
}

bool Document::set_eol(EolKind kind) {
    // Raw bytes are saved as they are: a new kind would show but never be written.
    if (kind == eol || keep_bytes || !begin_setting_step()) return false;
    eol = kind;
    notify(Change{Change::kLineEndings, 0, {}});
    return true;
}

bool Document::set_encoding(TextEncoding text_encoding) {
    if (text_encoding == encoding || !limits.encoding_change || keep_bytes || !encoding::is_known(text_encoding)) {
        return false;
    }
    if (!begin_setting_step()) return false;
    encoding = text_encoding;
    notify(Change{Change::kEncoding, 0, {}});
    return true;
}

// Saved state ----------------------------------------------------------------------

bool Document::dirty() const {
    if (!clean_) return true;
    return table.snapshot().root != clean_->snapshot.root || eol != clean_->eol || encoding != clean_->encoding;
}

void Document::mark_saved_at(const fs::path& new_path) {
    path = new_path;
    clean_ = current_state();
    group_ = 0;
    load_failed_path_.reset();
    load_error_.clear();
}

bool Document::save(const fs::path& requested, SaveFailure* failure) {
    auto fail = [failure](SaveFailure::Stage stage, std::string message, AtomicFileWriter::Stage writer_stage,
                          int error) {
        if (failure) *failure = SaveFailure{stage, writer_stage, error, std::move(message)};
        return false;
    };
    auto writer_failed = [&](const AtomicFileWriter& writer) {
        const auto& reason = writer.failure();
        return fail(SaveFailure::Stage::Writer, writer.failure_message(),
                    reason ? reason->stage : AtomicFileWriter::Stage::None, reason ? reason->error : 0);
    };

    const fs::path target = requested.empty() ? path : requested;
    if (target.empty()) return fail(SaveFailure::Stage::NoTarget, "no file name to save to", {}, 0);
    if (is_failed_load_target(target)) {
        return fail(SaveFailure::Stage::LastLoadFailed,
                    "the file could not be loaded (" + load_error_ + "); saving would overwrite it", {}, 0);
    }

    // A mapped file cut, grown or rewritten since it was loaded no longer
    // holds the text shown (a cut inside the last page reads as NUL bytes,
    // without any fault): refuse rather than write that.
    auto changed_on_disk = [&] {
        return fail(SaveFailure::Stage::ChangedOnDisk,
                    std::string(PieceTable::kChangedOnDiskMessage) + "; nothing was saved", {}, 0);
    };
    if (table.original_changed_on_disk()) return changed_on_disk();

    AtomicFileWriter writer;
    if (!writer.open(target)) return writer_failed(writer);

    const bool convert_eol = !keep_bytes && eol != EolKind::Lf;
    std::optional<encoding::Encoder> encoder;
    if (!keep_bytes) {
        if (is_utf8_family(encoding)) {
            if (!writer.write(encoding::bom(encoding))) return writer_failed(writer);
        } else {
            encoder.emplace();
            encoder->target = encoding;
        }
    }

    // Only raw (mapped) texts can fault while read, and those pass straight
    // through to the writer; the converting branch reads owned memory.
    std::string converted;
    std::string encoded;
    bool stopped = false;
    const bool read_ok = table.for_each_chunk(0, table.size(), [&](std::string_view chunk) -> bool {
        while (!chunk.empty()) {
            const std::string_view piece = chunk.substr(0, kSliceSize);
            chunk.remove_prefix(piece.size());
            std::string_view out = piece;
            if (convert_eol) {
                converted = apply_eol(piece, eol);
                out = converted;
            }
            if (encoder) {
                encoded.clear();
                if (!encoder->feed(out, encoded)) {
                    stopped = true;
                    return false;
                }
                out = encoded;
            }
            if (!writer.write(out)) {
                stopped = true;
                return false;
            }
        }
        return true;
    });
    if (!read_ok) {
        return fail(SaveFailure::Stage::Read, "the file could not be read: " + table.last_error(), {}, EIO);
    }
    if (!stopped && encoder) {
        encoded.clear();
        if (encoder->finish(encoded) && !writer.write(encoded)) stopped = true;
    }
    if (encoder && encoder->failure) {
        return fail(SaveFailure::Stage::Encoding, encoding::describe_unmappable(*encoder->failure, encoding), {}, 0);
    }
    if (stopped && keep_bytes && writer.failure() && writer.failure()->error == EFAULT) {
        // The kernel could not read the mapped pages it was handed.
        return fail(SaveFailure::Stage::Read, "the file could not be read: it was truncated or changed on disk", {},
                    EFAULT);
    }
    if (stopped || writer.failure()) return writer_failed(writer);
    if (table.original_changed_on_disk()) return changed_on_disk();  // while it was being written
    if (!writer.commit()) return writer_failed(writer);

    path = target;
    clean_ = current_state();
    return true;
}

std::optional<encoding::Unmappable> Document::first_unmappable() const {
    if (keep_bytes || is_utf8_family(encoding)) return std::nullopt;
    encoding::Encoder encoder;
    encoder.target = encoding;
    std::string scratch;
    table.for_each_chunk(0, table.size(), [&](std::string_view chunk) -> bool {
        while (!chunk.empty()) {
            const std::string_view piece = chunk.substr(0, kSliceSize);
            chunk.remove_prefix(piece.size());
            scratch.clear();
            if (!encoder.feed(piece, scratch)) return false;
        }
        return true;
    });
    if (!encoder.failure) {
        scratch.clear();
        encoder.finish(scratch);
    }
    return encoder.failure;
}

// Listeners and the line index -----------------------------------------------------

Document::Subscription Document::add_listener(Callback callback) {
    if (!callback) return Subscription();
    const uint64_t id = listeners_->add(std::move(callback));
    return Subscription(listeners_, id);
}

void Document::notify(const Change& change) const {
    // Held for the whole notification: a listener may destroy the document.
    const std::shared_ptr<ListenerRegistry> registry = listeners_;
    registry->notify(change);
}

bool Document::ingest_index_block(uint64_t block, const BlockNewlines& newlines, uint64_t version) {
    const PieceTable::NodePtr old_root = table.snapshot().root;
    const bool completed = table.ingest_block_from_worker(block, newlines, version);
    if (completed) rebase_states(old_root);
    notify(Change{Change::kLineIndex, 0, {}});
    return completed;
}

bool Document::index_range_now(uint64_t from, uint64_t to, uint64_t max_blocks) {
    const PieceTable::NodePtr old_root = table.snapshot().root;
    bool completed = false;
    if (table.index_range_now(from, to, max_blocks, completed) == 0) return false;
    if (completed) rebase_states(old_root);
    notify(Change{Change::kLineIndex, 0, {}});
    return true;
}

bool Document::restore_index_from_sidecar(BufferLineIndex&& index) {
    // Installing an index rebuilds the root over the original alone, which
    // would drop edits: only a table still being indexed takes one.
    if (!table.is_progressive()) return false;
    const PieceTable::NodePtr old_root = table.snapshot().root;
    if (table.restore_full_index(std::move(index)) == 0) return false;
    rebase_states(old_root);
    notify(Change{Change::kLineIndex, 0, {}});
    return true;
}

}  // namespace editor
