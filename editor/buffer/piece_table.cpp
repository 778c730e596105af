#include "editor/buffer/piece_table.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "editor/buffer/newline_scan.h"
#include "editor/buffer/parallel_for.h"
#include "editor/io/log.h"
#include "editor/io/mapping_guard.h"
#include "editor/io/file_time.h"
#include "editor/io/regular_file.h"

namespace editor {

namespace {

// Handed out to every new content of any table; never reused in a process.
std::atomic<uint64_t> g_doc_version{0};

uint64_t next_version() { return g_doc_version.fetch_add(1, std::memory_order_relaxed) + 1; }

// Mapped originals from this size on are indexed progressively.
constexpr uint64_t kProgressiveFrom = 4ull << 20;
// A large file that cannot be mapped is read into memory only below this.
constexpr uint64_t kReadInsteadOfMapLimit = 1ull << 30;

constexpr const char* kReadFaultMessage = "the file was truncated while open; reload it";

uint32_t random_priority() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}

using NodePtr = PieceTable::NodePtr;

uint64_t bytes_of(const NodePtr& n) { return n ? n->subtree_bytes : 0; }
uint64_t newlines_of(const NodePtr& n) { return n ? n->subtree_newlines : 0; }

NodePtr make_node(const Piece& piece, uint32_t priority, NodePtr left, NodePtr right) {
    return std::make_shared<PieceTable::Node>(piece, priority, std::move(left), std::move(right));
}

// Every byte of `a` comes before every byte of `b`.
NodePtr merge(const NodePtr& a, const NodePtr& b) {
    if (!a) return b;
    if (!b) return a;
    if (a->priority > b->priority) return make_node(a->piece, a->priority, a->left, merge(a->right, b));
    return make_node(b->piece, b->priority, merge(a, b->left), b->right);
}

bool append_chunk(void* context, std::string_view chunk) {
    static_cast<std::string*>(context)->append(chunk);
    return true;
}

void collect_pieces(const PieceTable::Node* node, std::vector<Piece>& out) {
    if (node == nullptr) return;
    collect_pieces(node->left.get(), out);
    out.push_back(node->piece);
    collect_pieces(node->right.get(), out);
}

}  // namespace

bool scan_mapped_block(std::string_view bytes, BlockNewlines& out) {
    // `out` lives outside the guard and is whole between two push_backs.
    const bool ok = run_guarded([&] { scan_block_into(bytes, out.offsets); });
    if (!ok) out.offsets.clear();
    return ok;
}

struct PieceTable::Mapping {
    const char* data = nullptr;
    uint64_t size = 0;       // also the file's size when mapped
    int64_t mtime_ns = 0;    // the file's modification time when mapped
    int fd = -1;

    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    // destroy_mapping: unmap, close, and the record goes with its owner.
    ~Mapping() {
        if (data != nullptr) ::munmap(const_cast<char*>(data), static_cast<size_t>(size));
        if (fd >= 0) ::close(fd);
    }
};

PieceTable::Node::Node(const Piece& p, uint32_t prio, NodePtr l, NodePtr r)
    : piece(p),
      priority(prio),
      subtree_bytes(p.length + bytes_of(l) + bytes_of(r)),
      subtree_newlines(p.newlines + newlines_of(l) + newlines_of(r)),
      left(std::move(l)),
      right(std::move(r)) {}

// Construction and loading ---------------------------------------------------

PieceTable::PieceTable() = default;

PieceTable::PieceTable(std::string text) {
    BufferLineIndex index;
    index.scan_original(text);
    commit(std::move(text), nullptr, std::move(index));
}

PieceTable::PieceTable(PieceTable&& other) noexcept
    : original_(std::move(other.original_)),
      added_(std::move(other.added_)),
      mapping_(std::move(other.mapping_)),
      line_index_(std::move(other.line_index_)),
      root_(std::move(other.root_)),
      progressive_(other.progressive_),
      edited_(other.edited_),
      version_(other.version_),
      progressive_root_(std::move(other.progressive_root_)),
      settled_root_(std::move(other.settled_root_)),
      prefix_blocks_(other.prefix_blocks_),
      prefix_bytes_(other.prefix_bytes_),
      prefix_newlines_(other.prefix_newlines_),
      read_faulted_(other.read_faulted()),
      last_error_(std::move(other.last_error_)) {
    other.reset_to_empty();
}

PieceTable& PieceTable::operator=(PieceTable&& other) noexcept {
    if (this != &other) {
        mapping_.reset();
        original_ = std::move(other.original_);
        added_ = std::move(other.added_);
        mapping_ = std::move(other.mapping_);
        line_index_ = std::move(other.line_index_);
        root_ = std::move(other.root_);
        progressive_ = other.progressive_;
        edited_ = other.edited_;
        version_ = other.version_;
        progressive_root_ = std::move(other.progressive_root_);
        settled_root_ = std::move(other.settled_root_);
        prefix_blocks_ = other.prefix_blocks_;
        prefix_bytes_ = other.prefix_bytes_;
        prefix_newlines_ = other.prefix_newlines_;
        read_faulted_.store(other.read_faulted(), std::memory_order_release);
        {
            const std::lock_guard<std::mutex> lock(error_mutex_);
            last_error_ = std::move(other.last_error_);
        }
        other.reset_to_empty();
    }
    return *this;
}

PieceTable::~PieceTable() {
    // Unmap and close first; the tree, index and buffers follow.
    mapping_.reset();
}

void PieceTable::reset_to_empty() {
    mapping_.reset();
    original_ = std::string();
    added_ = std::string();
    line_index_.clear();
    root_.reset();
    progressive_ = false;
    edited_ = false;
    version_ = 0;
    progressive_root_.reset();
    settled_root_.reset();
    prefix_blocks_ = prefix_bytes_ = prefix_newlines_ = 0;
    read_faulted_.store(false, std::memory_order_release);
    set_last_error({});
}

void PieceTable::commit(std::string original, std::unique_ptr<Mapping> mapping, BufferLineIndex index) {
    mapping_.reset();
    original_ = std::move(original);
    added_ = std::string();
    mapping_ = std::move(mapping);
    line_index_ = std::move(index);
    version_ = next_version();
    progressive_ = !line_index_.is_complete();
    edited_ = false;
    read_faulted_.store(false, std::memory_order_release);
    set_last_error({});
    prefix_blocks_ = prefix_bytes_ = prefix_newlines_ = 0;
    advance_exact_prefix();
    settled_root_.reset();
    rebuild_root();
    progressive_root_ = progressive_ ? root_ : nullptr;
}

void PieceTable::rebuild_root() {
    const uint64_t n = original_view().size();
    if (n == 0) {
        root_.reset();
        return;
    }
    // While progressive the count is not known yet and the index answers.
    const uint64_t newlines = progressive_ ? 0 : line_index_.exact_original_newline_count();
    root_ = make_node(Piece{BufferKind::Original, 0, n, newlines}, random_priority(), nullptr, nullptr);
    if (!progressive_) settled_root_ = root_;
}

void PieceTable::set_last_error(std::string reason) const {
    const std::lock_guard<std::mutex> lock(error_mutex_);
    last_error_ = std::move(reason);
}

std::string PieceTable::last_error() const {
    const std::lock_guard<std::mutex> lock(error_mutex_);
    return last_error_;
}

void PieceTable::advance_exact_prefix() {
    const uint64_t blocks = line_index_.block_count();
    const uint64_t block_size = line_index_.block_size();
    const uint64_t total = line_index_.total_size();
    while (prefix_blocks_ < blocks && line_index_.is_block_done(prefix_blocks_)) {
        const uint64_t start = prefix_blocks_ * block_size;
        const uint64_t len = std::min(block_size, total - start);
        prefix_newlines_ += line_index_.count_newlines_in_range(BufferKind::Original, start, len);
        ++prefix_blocks_;
    }
    prefix_bytes_ = std::min(total, prefix_blocks_ * block_size);
}

bool PieceTable::load_from_file(const std::filesystem::path& path, uint64_t map_threshold, std::string* error) {
    std::string reason;
    RegularFile file;
    const bool loaded = file.open(path, &reason) && load(file, path, map_threshold, reason);
    return finish_load(loaded, reason, error);
}

bool PieceTable::load_from_open_file(RegularFile&& file, const std::filesystem::path& name, uint64_t map_threshold,
                                     std::string* error) {
    RegularFile taken = std::move(file);
    std::string reason = "cannot read: the file is not open";
    const bool loaded = taken.is_open() && load(taken, name, map_threshold, reason);
    return finish_load(loaded, reason, error);
}

bool PieceTable::finish_load(bool loaded, const std::string& reason, std::string* error) {
    if (loaded) return true;
    set_last_error(reason);
    if (error != nullptr) *error = reason;
    return false;
}

bool PieceTable::load(RegularFile& file, const std::filesystem::path& path, uint64_t map_threshold,
                      std::string& reason) {
    // Everything is built aside and committed only on success, so a failed
    // load leaves the current content (and its snapshots) as they were.
    const uint64_t size = file.size();
    if (size > 0 && size >= map_threshold) {
        void* p = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file.fd(), 0);
        if (p != MAP_FAILED) {
            ::madvise(p, static_cast<size_t>(size), MADV_SEQUENTIAL);
            auto mapping = std::make_unique<Mapping>();
            mapping->data = static_cast<const char*>(p);
            mapping->size = size;
            mapping->mtime_ns = file.mtime_ns();
            mapping->fd = file.release();
            return adopt_mapping(std::move(mapping), reason);
        }
        const int err = errno;
        if (size >= kReadInsteadOfMapLimit) {
            reason = "cannot map this file: ";
            reason += std::strerror(err);
            return false;
        }
        log_line(LogLevel::Warn, "piece-table",
                 std::string("cannot map ") + path.string() + " (" + std::strerror(err) + "); reading it instead");
    }
    std::string bytes;
    if (!file.read_all(bytes, &reason)) return false;
    file.close();
    BufferLineIndex index;
    index.scan_original(bytes);
    commit(std::move(bytes), nullptr, std::move(index));
    return true;
}

bool PieceTable::adopt_mapping(std::unique_ptr<Mapping> mapping, std::string& reason) {
    const std::string_view bytes(mapping->data, static_cast<size_t>(mapping->size));
    BufferLineIndex index;
    index.begin_progressive(bytes.size(), kIndexBlockSize);
    // Small mappings are indexed at once; large ones get their first block
    // now and the rest from the background worker or the first edit.
    const uint64_t now = bytes.size() < kProgressiveFrom ? index.block_count() : 1;
    for (uint64_t b = 0; b < now; ++b) {
        const uint64_t start = b * kIndexBlockSize;
        BlockNewlines found;
        if (!scan_mapped_block(bytes.substr(start, std::min<uint64_t>(kIndexBlockSize, bytes.size() - start)), found)) {
            reason = kReadFaultMessage;
            return false;
        }
        index.ingest_block(b, found);
    }
    commit(std::string(), std::move(mapping), std::move(index));
    return true;
}

void PieceTable::seed_progressive(std::string text, uint64_t block_size) {
    BufferLineIndex index;
    index.begin_progressive(text.size(), block_size);
    if (!text.empty()) {
        const uint64_t first = std::min<uint64_t>(text.size(), index.block_size());
        index.ingest_block(0, scan_block(std::string_view(text).substr(0, first)));
    }
    // A text of at most one block is complete now, and commit seeds it exact.
    commit(std::move(text), nullptr, std::move(index));
}

bool PieceTable::original_changed_on_disk() const { return mapping_changed_on_disk(mapping_); }

bool PieceTable::mapping_changed_on_disk(const std::shared_ptr<const void>& mapping) {
    const auto* held = static_cast<const Mapping*>(mapping.get());
    if (held == nullptr) return false;
    struct stat st{};
    // A descriptor that cannot be asked is no proof the bytes are intact.
    if (::fstat(held->fd, &st) != 0) return true;
    return static_cast<uint64_t>(st.st_size) != held->size || mtime_ns_of(st) != held->mtime_ns;
}

bool PieceTable::release_mmap_to_owned(uint64_t limit) {
    if (!mapping_ || progressive_ || mapping_->size >= limit) return false;
    if (original_changed_on_disk()) {
        set_last_error(kChangedOnDiskMessage);
        return false;
    }
    std::string copy(static_cast<size_t>(mapping_->size), '\0');
    const char* src = mapping_->data;
    const bool ok = run_guarded([&] { std::memcpy(copy.data(), src, copy.size()); });
    if (!ok) {
        note_read_fault();
        return false;
    }
    // Pieces address the original by offset, so tree, index and snapshots
    // stay valid across the swap.
    original_ = std::move(copy);
    mapping_.reset();
    return true;
}

bool PieceTable::ingest_block_from_worker(uint64_t block, const BlockNewlines& newlines, uint64_t version) {
    if (!progressive_ || version != version_) return false;
    line_index_.ingest_block(block, newlines);  // a block already there is refused
    advance_exact_prefix();
    if (!line_index_.is_complete()) return false;
    return finalize_lines();
}

uint64_t PieceTable::restore_full_index(BufferLineIndex&& index) {
    // An index for other bytes gives wrong lines, and installing one after
    // any edit, an erase included, would rebuild the root over the original
    // and undo the edit: refuse both.
    if (!index.is_complete() || index.total_size() != original_view().size() || edited_) return 0;
    line_index_ = std::move(index);
    progressive_ = false;
    prefix_blocks_ = prefix_bytes_ = prefix_newlines_ = 0;
    rebuild_root();
    version_ = next_version();
    return version_;
}

bool PieceTable::finalize_lines() {
    if (!progressive_) return true;
    std::vector<uint64_t> missing;  // never scan a block twice
    for (uint64_t b = 0; b < line_index_.block_count(); ++b) {
        if (!line_index_.is_block_done(b)) missing.push_back(b);
    }
    // Blocks are scanned a batch at a time on several threads, then ingested
    // here in order: the index is not shared, and a batch bounds the memory
    // held by scanned but not yet ingested offsets.
    constexpr size_t kBatch = 256;
    const size_t threads = missing.size() < 16 ? 1 : bulk_thread_count();
    std::vector<BlockNewlines> found;
    for (size_t first = 0; first < missing.size(); first += kBatch) {
        const size_t n = std::min(kBatch, missing.size() - first);
        found.assign(n, BlockNewlines{});
        std::atomic<bool> faulted{false};
        parallel_for(n, threads, [&](size_t i) {
            if (faulted.load(std::memory_order_relaxed)) return;
            const std::string_view bytes = original_block_bytes(missing[first + i]);
            if (!mapping_) {
                found[i] = scan_block(bytes);
            } else if (!scan_mapped_block(bytes, found[i])) {
                faulted = true;
            }
        });
        if (faulted) {
            note_read_fault();
            advance_exact_prefix();
            return false;
        }
        for (size_t i = 0; i < n; ++i) line_index_.ingest_block(missing[first + i], found[i]);
    }
    progressive_ = false;
    prefix_blocks_ = prefix_bytes_ = prefix_newlines_ = 0;
    rebuild_root();
    return true;
}

uint64_t PieceTable::index_range_now(uint64_t from, uint64_t to, uint64_t max_blocks, bool& completed) {
    completed = false;
    const uint64_t block_size = line_index_.block_size();
    if (!progressive_ || block_size == 0 || from >= to) return 0;
    const uint64_t last = std::min(line_index_.block_count(), (to - 1) / block_size + 1);
    uint64_t taken = 0;
    for (uint64_t b = from / block_size; b < last && taken < max_blocks; ++b) {
        if (line_index_.is_block_done(b)) continue;
        BlockNewlines found;
        const std::string_view bytes = original_block_bytes(b);
        if (mapping_ && !scan_mapped_block(bytes, found)) {
            note_read_fault();
            break;
        }
        if (!mapping_) found = scan_block(bytes);
        line_index_.ingest_block(b, found);
        ++taken;
    }
    advance_exact_prefix();
    if (taken > 0 && line_index_.is_complete()) completed = finalize_lines();
    return taken;
}

void PieceTable::note_read_fault() const {
    // Any thread may fault; the first one records the reason, before the
    // flag, so that whoever sees the flag finds the reason, and logs.
    if (read_faulted_.load(std::memory_order_acquire)) return;
    {
        const std::lock_guard<std::mutex> lock(error_mutex_);
        if (read_faulted_.load(std::memory_order_relaxed)) return;
        last_error_ = kReadFaultMessage;
        read_faulted_.store(true, std::memory_order_release);
    }
    log_line(LogLevel::Error, "piece-table", kReadFaultMessage);
}

// Editing ----------------------------------------------------------------------

bool PieceTable::ready_to_edit() { return !progressive_ || finalize_lines(); }

Piece PieceTable::append_to_added(std::string_view bytes) {
    const uint64_t base = added_.size();
    added_.append(bytes);
    // `bytes` may view the added buffer itself, which append can move.
    const std::string_view appended = std::string_view(added_).substr(static_cast<size_t>(base));
    line_index_.on_appended_to_added(appended, base);
    return Piece{BufferKind::Added, base, appended.size(),
                 line_index_.count_newlines_in_range(BufferKind::Added, base, appended.size())};
}

std::pair<NodePtr, NodePtr> PieceTable::split_at_offset(const NodePtr& node, uint64_t pos) const {
    if (!node) return {};
    const uint64_t left_bytes = bytes_of(node->left);
    const Piece& p = node->piece;
    if (pos <= left_bytes) {
        auto [a, b] = split_at_offset(node->left, pos);
        if (b == node->left) return {std::move(a), node};
        return {std::move(a), make_node(p, node->priority, std::move(b), node->right)};
    }
    if (pos < left_bytes + p.length) {
        auto [first_piece, second_piece] = split_piece(p, pos - left_bytes);
        NodePtr first = make_node(first_piece, node->priority, node->left, nullptr);
        NodePtr second = make_node(second_piece, node->priority, nullptr, node->right);
        return {std::move(first), std::move(second)};
    }
    auto [a, b] = split_at_offset(node->right, pos - left_bytes - p.length);
    if (a == node->right) return {node, std::move(b)};
    return {make_node(p, node->priority, node->left, std::move(a)), std::move(b)};
}

std::pair<uint64_t, uint64_t> PieceTable::insert(uint64_t offset, std::string_view bytes) {
    if (bytes.empty()) return {offset, offset};
    const uint64_t pos = std::min(offset, size());
    if (!ready_to_edit()) return {pos, pos};
    const Piece piece = append_to_added(bytes);
    root_ = insert_leaf(root_, pos, piece, random_priority());
    edited_ = true;
    return {pos, pos + piece.length};
}

// The same tree as merge(merge(A, leaf), B) over split_at_offset(node, pos) =
// (A, B), up to the order of equal priorities, but built in one descent: only
// the path down to where the leaf's priority places it is copied, where split
// and two merges would copy it about three times.
NodePtr PieceTable::insert_leaf(const NodePtr& node, uint64_t pos, const Piece& piece, uint32_t priority) const {
    if (!node || priority >= node->priority) {
        auto [before, after] = split_at_offset(node, pos);
        return make_node(piece, priority, std::move(before), std::move(after));
    }
    const uint64_t left_bytes = bytes_of(node->left);
    const Piece& p = node->piece;
    if (pos <= left_bytes) {
        return make_node(p, node->priority, insert_leaf(node->left, pos, piece, priority), node->right);
    }
    if (pos >= left_bytes + p.length) {
        return make_node(p, node->priority, node->left,
                         insert_leaf(node->right, pos - left_bytes - p.length, piece, priority));
    }
    // Inside this node's piece, whose priority is above the leaf's: the two
    // halves keep it, and the leaf hangs between them.
    auto [first, second] = split_piece(p, pos - left_bytes);
    NodePtr head = make_node(first, node->priority, node->left,
                             make_node(piece, priority, nullptr, nullptr));
    return make_node(second, node->priority, std::move(head), node->right);
}

std::pair<Piece, Piece> PieceTable::split_piece(const Piece& p, uint64_t k) const {
    // Count the LFs of the shorter side; the other follows by difference.
    uint64_t first_newlines;
    if (k <= p.length - k) {
        first_newlines = line_index_.count_newlines_in_range(p.buffer, p.start, k);
    } else {
        first_newlines = p.newlines - line_index_.count_newlines_in_range(p.buffer, p.start + k, p.length - k);
    }
    return {Piece{p.buffer, p.start, k, first_newlines},
            Piece{p.buffer, p.start + k, p.length - k, p.newlines - first_newlines}};
}

std::string PieceTable::erase(uint64_t offset, uint64_t length) {
    const uint64_t total = size();
    if (!root_ || length == 0 || offset >= total) return {};
    if (!ready_to_edit()) return {};
    const uint64_t n = std::min(length, total - offset);
    auto [before, rest] = split_at_offset(root_, offset);
    auto [middle, after] = split_at_offset(rest, n);
    std::string removed;
    if (!read_range(middle, n, 0, n, removed)) return {};
    NodePtr joined = merge(before, after);
    // With one side empty, merge hands back the other side's existing root,
    // which an earlier snapshot may hold (typing at the start or end and
    // deleting it again would give back the saved root): the edited text
    // gets a node of its own.
    if (joined && (joined == before || joined == after)) {
        joined = make_node(joined->piece, joined->priority, joined->left, joined->right);
    }
    root_ = std::move(joined);
    edited_ = true;
    return removed;
}

PieceTable::Snapshot PieceTable::snapshot() const { return Snapshot{root_, size(), newlines_of(root_)}; }

void PieceTable::restore(const Snapshot& snapshot) {
    // A snapshot of the progressive root carries no newline count; once the
    // index is complete the same text is the settled root.
    if (!progressive_ && progressive_root_ && snapshot.root == progressive_root_) {
        root_ = settled_root_;
        return;
    }
    root_ = snapshot.root;
}

// Reading ----------------------------------------------------------------------

uint64_t PieceTable::size() const { return bytes_of(root_); }

std::string_view PieceTable::original_view() const {
    if (mapping_) return {mapping_->data, static_cast<size_t>(mapping_->size)};
    return original_;
}

const char* PieceTable::original_data() const { return original_view().data(); }

std::string_view PieceTable::buffer_view(BufferKind kind) const {
    return kind == BufferKind::Added ? std::string_view(added_) : original_view();
}

std::string_view PieceTable::original_block_bytes(uint64_t block) const {
    const std::string_view all = original_view();
    const uint64_t block_size = line_index_.block_size();
    if (block_size == 0 || block >= (all.size() + block_size - 1) / block_size) return {};
    const uint64_t start = block * block_size;
    return all.substr(static_cast<size_t>(start), static_cast<size_t>(std::min(block_size, all.size() - start)));
}

PieceTable::Located PieceTable::locate(uint64_t offset) const {
    Located found;
    const Node* node = root_.get();
    while (node != nullptr) {
        const uint64_t left_bytes = bytes_of(node->left);
        if (offset < left_bytes) {
            node = node->left.get();
            continue;
        }
        found.newlines_before += newlines_of(node->left);
        offset -= left_bytes;
        if (offset < node->piece.length) {
            found.node = node;
            found.local = offset;
            return found;
        }
        found.newlines_before += node->piece.newlines;
        offset -= node->piece.length;
        node = node->right.get();
    }
    return found;
}

char PieceTable::at(uint64_t offset) const {
    const Located found = locate(offset);
    if (found.node == nullptr) return 0;
    const Piece& piece = found.node->piece;
    const char* p = buffer_view(piece.buffer).data() + piece.start + found.local;
    if (!mapping_ || piece.buffer != BufferKind::Original) return *p;
    char byte = 0;
    if (!run_guarded([&] { byte = *p; })) {
        note_read_fault();
        return 0;
    }
    return byte;
}

PieceTable::Walk PieceTable::walk(const Node* node, uint64_t base, uint64_t from, uint64_t end,
                                  ChunkCallback callback, void* context) const {
    // `node`'s subtree holds the text [base, base + subtree_bytes).
    if (node == nullptr || base >= end || base + node->subtree_bytes <= from) return Walk::Go;
    const uint64_t piece_start = base + bytes_of(node->left);
    if (from < piece_start) {
        const Walk w = walk(node->left.get(), base, from, end, callback, context);
        if (w != Walk::Go) return w;
    }
    const Piece& p = node->piece;
    const uint64_t piece_end = piece_start + p.length;
    if (piece_start < end && piece_end > from) {
        const uint64_t s = std::max(piece_start, from);
        const uint64_t e = std::min(piece_end, end);
        const std::string_view slice = buffer_view(p.buffer).substr(static_cast<size_t>(p.start + (s - piece_start)),
                                                                    static_cast<size_t>(e - s));
        bool go = true;
        if (mapping_ && p.buffer == BufferKind::Original) {
            if (!run_guarded([&] { go = callback(context, slice); })) {
                note_read_fault();
                return Walk::Fault;
            }
        } else {
            go = callback(context, slice);
        }
        if (!go) return Walk::Stop;
    }
    if (end > piece_end) return walk(node->right.get(), piece_end, from, end, callback, context);
    return Walk::Go;
}

bool PieceTable::for_each_chunk_impl(const NodePtr& root, uint64_t from, uint64_t length, ChunkCallback callback,
                                     void* context) const {
    if (!root || length == 0 || from >= root->subtree_bytes) return true;
    const uint64_t end = length > root->subtree_bytes - from ? root->subtree_bytes : from + length;
    return walk(root.get(), 0, from, end, callback, context) != Walk::Fault;
}

bool PieceTable::read_range(const NodePtr& root, uint64_t size, uint64_t offset, uint64_t length,
                            std::string& out) const {
    out.clear();
    if (!root || offset >= size || length == 0) return true;
    out.reserve(static_cast<size_t>(std::min(length, size - offset)));
    // The reserve means append never reallocates inside the guard.
    return for_each_chunk_impl(root, offset, length, append_chunk, &out);
}

std::string PieceTable::substr(uint64_t offset, uint64_t length) const { return substr_of(root_, size(), offset, length); }

std::string PieceTable::substr(const Snapshot& snapshot, uint64_t offset, uint64_t length) const {
    return substr_of(snapshot.root, snapshot.size, offset, length);
}

std::string PieceTable::substr_of(const NodePtr& root, uint64_t size, uint64_t offset, uint64_t length) const {
    std::string out;
    read_range(root, size, offset, length, out);
    return out;
}

std::optional<std::string> PieceTable::try_substr(uint64_t offset, uint64_t length) const {
    return try_substr(snapshot(), offset, length);
}

std::optional<std::string> PieceTable::try_substr(const Snapshot& snapshot, uint64_t offset, uint64_t length) const {
    std::string out;
    if (!read_range(snapshot.root, snapshot.size, offset, length, out)) return std::nullopt;
    return out;
}

std::vector<Piece> PieceTable::pieces(const Snapshot& snapshot) const {
    std::vector<Piece> out;
    collect_pieces(snapshot.root.get(), out);
    return out;
}

// Line lookups -----------------------------------------------------------------

uint64_t PieceTable::snapped(uint64_t offset, uint64_t fallback,
                             uint64_t (BufferLineIndex::*snap)(uint64_t, std::string_view) const) const {
    const std::string_view original = original_view();
    if (!mapping_) return (line_index_.*snap)(offset, original);
    uint64_t found = fallback;
    if (!run_guarded([&] { found = (line_index_.*snap)(offset, original); })) {
        note_read_fault();
        return fallback;
    }
    return found;
}

uint64_t PieceTable::progressive_newlines() const {
    return std::max(line_index_.progressive_line_count(), prefix_newlines_);
}

uint32_t PieceTable::line_count() const {
    const uint64_t newlines = progressive_ ? progressive_newlines() : newlines_of(root_);
    return saturate_u32(newlines + 1);
}

uint64_t PieceTable::next_line_start(uint32_t line) const {
    return uint64_t{line} + 1 < line_count() ? offset_of_line(line + 1) : size();
}

uint64_t PieceTable::offset_of_line(uint32_t line) const {
    const uint64_t total = size();
    if (line == 0 || total == 0) return 0;
    if (progressive_) {
        if (line <= prefix_newlines_) {
            if (std::optional<uint64_t> exact = line_index_.exact_offset_of_line(line)) return *exact;
        }
        // A line whose preceding LF lies past the indexed prefix starts past
        // it, at a real line start near the estimate.
        const uint64_t estimate = line_index_.estimate_offset_of_line(line);
        const uint64_t start = snapped(estimate, estimate, &BufferLineIndex::line_start_at_or_after);
        return std::clamp(start, prefix_bytes_, total);
    }
    if (line > root_->subtree_newlines) return total;
    uint64_t n = line - 1;  // the LF that ends the previous line
    uint64_t before = 0;    // bytes before the current subtree
    const Node* node = root_.get();
    while (node != nullptr) {
        const uint64_t left_newlines = newlines_of(node->left);
        if (n < left_newlines) {
            node = node->left.get();
            continue;
        }
        n -= left_newlines;
        const Piece& p = node->piece;
        if (n < p.newlines) {
            const std::optional<uint64_t> lf = line_index_.nth_newline_in_range(p.buffer, p.start, p.length, n);
            if (!lf) return total;
            return before + bytes_of(node->left) + (*lf - p.start) + 1;
        }
        n -= p.newlines;
        before += bytes_of(node->left) + p.length;
        node = node->right.get();
    }
    return total;
}

uint32_t PieceTable::line_at(uint64_t offset) const {
    const uint64_t total = size();
    offset = std::min(offset, total);
    if (progressive_) {
        if (offset <= prefix_bytes_) return saturate_u32(line_index_.line_at_offset(offset));
        // The line of an offset is the line of the real start before it, so
        // that it agrees with offset_of_line's snapped starts.
        const uint64_t start = snapped(offset, offset, &BufferLineIndex::line_start_at_or_before);
        const uint64_t line = line_index_.line_at_offset(start);
        return saturate_u32(std::clamp(line, prefix_newlines_, progressive_newlines()));
    }
    if (offset == total) return saturate_u32(newlines_of(root_));
    const Located found = locate(offset);
    if (found.node == nullptr) return saturate_u32(found.newlines_before);
    const Piece& p = found.node->piece;
    return saturate_u32(found.newlines_before + line_index_.count_newlines_in_range(p.buffer, p.start, found.local));
}

Location PieceTable::to_location(uint64_t offset) const {
    const uint32_t line = line_at(offset);
    const uint64_t start = offset_of_line(line);
    return Location{line, saturate_u32(offset > start ? offset - start : 0)};
}

uint64_t PieceTable::known_line_end(uint32_t line) const {
    const uint64_t total = size();
    const bool exact = !progressive_ || static_cast<uint64_t>(line) + 1 <= prefix_newlines_;
    if (!exact || static_cast<uint64_t>(line) + 1 >= line_count() || line == UINT32_MAX) return total;
    return offset_of_line(line + 1) - 1;  // the LF that ends the line
}

uint64_t PieceTable::to_position(Location location) const {
    const uint64_t start = offset_of_line(location.line);
    const uint64_t end = std::max(start, known_line_end(location.line));
    return std::min(start + location.column, end);
}

// Invariants -------------------------------------------------------------------

bool PieceTable::verify_node(const Node* node) const {
    if (node == nullptr) return true;
    const Piece& p = node->piece;
    if (p.length == 0) return false;
    if (node->subtree_bytes != p.length + bytes_of(node->left) + bytes_of(node->right)) return false;
    if (node->subtree_newlines != p.newlines + newlines_of(node->left) + newlines_of(node->right)) return false;
    if ((node->left && node->left->priority > node->priority) ||
        (node->right && node->right->priority > node->priority)) {
        return false;
    }
    const std::string_view buffer = buffer_view(p.buffer);
    if (p.start > buffer.size() || p.length > buffer.size() - p.start) return false;
    if (!progressive_) {
        const std::string_view slice = buffer.substr(static_cast<size_t>(p.start), static_cast<size_t>(p.length));
        uint64_t lfs = 0;
        auto count = [&] { lfs = static_cast<uint64_t>(std::count(slice.begin(), slice.end(), '\n')); };
        if (mapping_ && p.buffer == BufferKind::Original) {
            if (!run_guarded(count)) {
                note_read_fault();
                return false;
            }
        } else {
            count();
        }
        if (lfs != p.newlines) return false;
    }
    return verify_node(node->left.get()) && verify_node(node->right.get());
}

bool PieceTable::verify_invariants() const { return verify_node(root_.get()); }

}  // namespace editor
