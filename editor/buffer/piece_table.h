// The bytes of one document: a persistent treap of pieces over an original
// buffer (an owned string or a read-only mapping of the file) and an
// append-only added buffer. Nodes are immutable and shared, so a snapshot of
// the text is one shared pointer; each piece carries its newline count, which
// keeps line lookups O(log n).
//
// A large mapped file is "progressive" while its newline index is still being
// filled block by block (by a background worker, or by the first edit); line
// questions are then answered exactly inside the leading run of indexed
// blocks and by a monotonic estimate beyond it.
//
// If a mapped file is truncated underneath, reading the lost pages faults.
// Every read of the mapping here runs under the SIGBUS guard: the read then
// fails (see read_faulted and the try_ forms) and the process lives on.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/buffer/buffer_kind.h"
#include "editor/buffer/buffer_line_index.h"
#include "editor/buffer/location.h"

namespace editor {

class RegularFile;

// One slice of a buffer.
struct Piece {
    BufferKind buffer = BufferKind::Original;
    uint64_t start = 0;     // offset of the slice in its buffer
    uint64_t length = 0;    // never 0 inside a tree
    uint64_t newlines = 0;  // LFs in the slice, as far as the line index knows them

    friend bool operator==(const Piece&, const Piece&) = default;
};

// Scans one block of mapped bytes for LFs (as scan_block does) under the
// SIGBUS guard; false, with `out` empty, when the mapping faulted. For
// readers of a mapping on any thread, such as the background index worker.
bool scan_mapped_block(std::string_view bytes, BlockNewlines& out);

class PieceTable {
public:
    struct Node;
    using NodePtr = std::shared_ptr<const Node>;

    // One immutable tree node; node and reference count share one allocation.
    struct Node {
        Piece piece;
        uint32_t priority = 0;  // a parent's is >= each child's
        uint64_t subtree_bytes = 0;
        uint64_t subtree_newlines = 0;
        NodePtr left;   // text before the piece
        NodePtr right;  // text after the piece

        Node(const Piece& piece, uint32_t priority, NodePtr left, NodePtr right);
    };

    // The whole text at one moment. Its bytes stay in the table's buffers, so
    // it is read through the table that made it, and stays valid until that
    // table is loaded or seeded again.
    struct Snapshot {
        NodePtr root;
        uint64_t size = 0;
        uint64_t newlines = 0;
    };

    // A plain chunk callback; returns false to stop the walk.
    using ChunkCallback = bool (*)(void* context, std::string_view chunk);

    PieceTable();
    explicit PieceTable(std::string text);
    PieceTable(PieceTable&& other) noexcept;
    PieceTable& operator=(PieceTable&& other) noexcept;
    PieceTable(const PieceTable&) = delete;
    PieceTable& operator=(const PieceTable&) = delete;
    ~PieceTable();

    // Loading and indexing -------------------------------------------------

    // Loads `path`: a file of at least `map_threshold` bytes is mapped (and is
    // progressive from 4 MiB), a smaller one read into memory. Refuses
    // anything but a regular file at once ("not a regular file"). A large
    // file that cannot be mapped is read instead only below 1 GiB. On failure
    // the table keeps its previous content and the reason goes to `error`
    // (and last_error).
    bool load_from_file(const std::filesystem::path& path, uint64_t map_threshold, std::string* error = nullptr);
    // The same from a file the caller has opened (and may have sampled), so
    // that what was sampled and what is loaded are one file; `name` is only
    // for messages. The file is taken over (closed, or kept by the mapping).
    bool load_from_open_file(RegularFile&& file, const std::filesystem::path& name, uint64_t map_threshold,
                             std::string* error = nullptr);    // Takes `text` as the original and indexes it block by block, exactly as
    // a mapped file is (block_size 0 means 1 MiB).
    void seed_progressive(std::string text, uint64_t block_size);
    // Copies a mapped original below `limit` bytes into memory and unmaps it;
    // false for progressive or unmapped tables, when the file changed on disk
    // since it was mapped (the copy would not be the text shown), or when the
    // copy faulted.
    bool release_mmap_to_owned(uint64_t limit);
    // One background-scanned block; ignored unless progressive and `version`
    // is current. True when it completed the index.
    bool ingest_block_from_worker(uint64_t block, const BlockNewlines& newlines, uint64_t version);
    // Installs a complete index of this original (from the line-index cache)
    // and returns the new version; 0 and no change when the index is not
    // complete, is for another size, or the table has been edited at all
    // (the index describes the original alone, and installing it rebuilds
    // the text from the original).
    uint64_t restore_full_index(BufferLineIndex&& index);
    // Completes a progressive index synchronously, scanning only the blocks
    // not yet ingested, and makes every line count exact. False (still
    // progressive) when the mapping faulted.
    bool finalize_lines();
    // Scans now the blocks not yet indexed that hold bytes of [from, to), at
    // most `max_blocks` of them, nearest `from` first: lines shown there
    // then start and end where they really do. Returns how many blocks were
    // ingested (0 when not progressive or when the mapping faulted); true
    // in `completed` when that completed the index.
    uint64_t index_range_now(uint64_t from, uint64_t to, uint64_t max_blocks, bool& completed);

    // Editing --------------------------------------------------------------

    // Inserts before `offset` (clamped to the end); returns the span the new
    // bytes occupy. A progressive table completes its index first; when that
    // fails (read fault) nothing changes and the span is empty.
    std::pair<uint64_t, uint64_t> insert(uint64_t offset, std::string_view bytes);
    // Removes up to `length` bytes from `offset` and returns them. Nothing
    // changes (and "" is returned) when the removed bytes cannot be read.
    std::string erase(uint64_t offset, uint64_t length);
    // Every edit that changes the text leaves a root no earlier snapshot
    // holds, so root identity tells an edited text from a saved one.
    Snapshot snapshot() const;
    // Any snapshot of the current content, including one taken while the
    // index was still progressive: its line answers are exact once the index
    // is complete.
    void restore(const Snapshot& snapshot);

    // Reading --------------------------------------------------------------

    uint64_t size() const;
    bool empty() const { return root_ == nullptr; }
    // Newlines + 1; an estimate while progressive; clamps at UINT32_MAX.
    uint32_t line_count() const;
    // The byte at `offset`; 0 at or past the end (or when it cannot be read).
    char at(uint64_t offset) const;

    // [offset, offset + length) clamped to the text. On a read fault these
    // return the bytes read before it and set read_faulted; the try_ forms
    // return nothing instead.
    std::string substr(uint64_t offset, uint64_t length) const;
    std::string substr(const Snapshot& snapshot, uint64_t offset, uint64_t length) const;
    std::string substr_of(const NodePtr& root, uint64_t size, uint64_t offset, uint64_t length) const;
    std::optional<std::string> try_substr(uint64_t offset, uint64_t length) const;
    std::optional<std::string> try_substr(const Snapshot& snapshot, uint64_t offset, uint64_t length) const;

    // Calls f(std::string_view) once per piece slice inside [from, from +
    // length), in text order, until f returns false (f may return void).
    // Returns false only when a read of the mapping faulted: the walk then
    // stopped inside f, whose frame was left without unwinding, so f must not
    // hold objects with destructors while it reads the slice (see
    // editor/io/mapping_guard.h).
    template <class F>
    bool for_each_chunk(uint64_t from, uint64_t length, F&& f) const {
        return walk_chunks(root_, from, length, std::forward<F>(f));
    }
    template <class F>
    bool for_each_chunk(const Snapshot& snapshot, uint64_t from, uint64_t length, F&& f) const {
        return walk_chunks(snapshot.root, from, length, std::forward<F>(f));
    }
    bool for_each_chunk_impl(const NodePtr& root, uint64_t from, uint64_t length, ChunkCallback callback,
                             void* context) const;

    std::vector<Piece> pieces(const Snapshot& snapshot) const;

    // Line lookups. While progressive, answers beyond the indexed prefix are
    // estimates, yet never run backwards: offset_of_line does not decrease
    // with the line, nor line_at with the offset. Every line still starts
    // at a real line start (after an LF), and line_at(o) is the line whose
    // start is the last one at or before o.
    uint64_t offset_of_line(uint32_t line) const;
    // The start of the line after `line` (its end, line break included), or
    // the size on the last line.
    uint64_t next_line_start(uint32_t line) const;
    uint32_t line_at(uint64_t offset) const;
    // Line and byte column (from the unclamped offset); both clamp at
    // UINT32_MAX, and the column at 0 where estimates disagree.
    Location to_location(uint64_t offset) const;
    // offset_of_line + column, clamped to the end of that line where the line
    // end is known exactly, and to the size always.
    uint64_t to_position(Location location) const;

    const BufferLineIndex& line_index() const { return line_index_; }
    const char* original_data() const;
    // The whole buffer; the added buffer's view is invalidated by the next
    // insert.
    std::string_view buffer_view(BufferKind kind) const;
    std::string_view original_block_bytes(uint64_t block) const;
    uint64_t index_block_size() const { return line_index_.block_size(); }
    uint64_t index_block_count() const { return line_index_.block_count(); }

    // Walks the whole tree: aggregates, heap order, slices inside their
    // buffers, and (unless progressive) each piece's exact newline count.
    bool verify_invariants() const;

    bool is_mapped() const { return mapping_ != nullptr; }
    bool is_progressive() const { return progressive_; }
    // Stamp of the current content, drawn from a process-wide counter
    // whenever the table takes new content; edits leave it unchanged.
    uint64_t version() const { return version_; }
    // A read of the mapping faulted since the content was taken (the file
    // was truncated underneath); the document should stop reading it. Safe
    // to ask on any thread, as every const read is.
    bool read_faulted() const { return read_faulted_.load(std::memory_order_acquire); }
    // Why the last load failed, or why reading faulted.
    std::string last_error() const;

    // The mapped file's size or modification time differs from when it was
    // mapped (it was cut, grown or written in place); the mapping then no
    // longer shows the text that was loaded, so it must not be saved or
    // copied as if it did. Reads still answer with whatever the mapping
    // holds. False for an unmapped original. A file replaced by rename keeps
    // the mapped (old) file, which has not changed.
    bool original_changed_on_disk() const;
    static constexpr const char* kChangedOnDiskMessage = "the file changed on disk while it was open";

    // Keeps the mapped original mapped while held, even after the table lets
    // it go (release_mmap_to_owned, a new load): a reader on another thread
    // takes it with buffer_view(Original) and reads those bytes until done.
    // Null for an original in memory.
    std::shared_ptr<const void> original_mapping() const { return mapping_; }
    // original_changed_on_disk for such a held mapping; false for null.
    static bool mapping_changed_on_disk(const std::shared_ptr<const void>& mapping);

private:
    struct Mapping;
    enum class Walk { Go, Stop, Fault };
    // The piece holding a text offset, the offset inside it, and the LFs of
    // all pieces before it; no node for an offset at or past the end.
    struct Located {
        const Node* node = nullptr;
        uint64_t local = 0;
        uint64_t newlines_before = 0;
    };

    template <class F>
    bool walk_chunks(const NodePtr& root, uint64_t from, uint64_t length, F&& f) const {
        using Fn = std::remove_reference_t<F>;
        ChunkCallback callback = [](void* context, std::string_view chunk) -> bool {
            Fn& fn = *static_cast<Fn*>(context);
            if constexpr (std::is_void_v<std::invoke_result_t<Fn&, std::string_view>>) {
                fn(chunk);
                return true;
            } else {
                return static_cast<bool>(fn(chunk));
            }
        };
        return for_each_chunk_impl(root, from, length, callback,
                                   const_cast<void*>(static_cast<const void*>(std::addressof(f))));
    }

    bool load(RegularFile& file, const std::filesystem::path& name, uint64_t map_threshold, std::string& reason);
    bool finish_load(bool loaded, const std::string& reason, std::string* error);
    bool adopt_mapping(std::unique_ptr<Mapping> mapping, std::string& reason);
    // Replaces the content: buffers, mapping, index, a new version, the root.
    void commit(std::string original, std::unique_ptr<Mapping> mapping, BufferLineIndex index);
    void reset_to_empty();
    void rebuild_root();
    void set_last_error(std::string reason) const;
    void advance_exact_prefix();
    bool ready_to_edit();
    void note_read_fault() const;

    Located locate(uint64_t offset) const;
    std::string_view original_view() const;
    bool read_range(const NodePtr& root, uint64_t size, uint64_t offset, uint64_t length, std::string& out) const;
    Walk walk(const Node* node, uint64_t base, uint64_t from, uint64_t end, ChunkCallback callback,
              void* context) const;
    Piece append_to_added(std::string_view bytes);
    std::pair<NodePtr, NodePtr> split_at_offset(const NodePtr& node, uint64_t pos) const;
    std::pair<Piece, Piece> split_piece(const Piece& piece, uint64_t k) const;
    NodePtr insert_leaf(const NodePtr& node, uint64_t pos, const Piece& piece, uint32_t priority) const;
    uint64_t progressive_newlines() const;
    // (line_index_.*snap)(offset, original), the original read under the
    // mapping guard; `fallback` when that read faults.
    uint64_t snapped(uint64_t offset, uint64_t fallback,
                     uint64_t (BufferLineIndex::*snap)(uint64_t, std::string_view) const) const;
    uint64_t known_line_end(uint32_t line) const;
    bool verify_node(const Node* node) const;

    std::string original_;
    std::string added_;
    // Shared with readers on other threads that hold original_mapping().
    std::shared_ptr<Mapping> mapping_;
    BufferLineIndex line_index_;
    NodePtr root_;
    bool progressive_ = false;
    bool edited_ = false;  // an insert or erase changed the text since the content was taken
    uint64_t version_ = 0;
    // The single root a progressive content starts with (its piece holds no
    // newline count), and the root rebuilt with exact counts once the index
    // completed: restore maps the first to the second.
    NodePtr progressive_root_;
    NodePtr settled_root_;

    // While progressive: the leading run of indexed blocks, its end and its
    // LF count, which bound every estimate so that answers stay monotonic.
    uint64_t prefix_blocks_ = 0;
    uint64_t prefix_bytes_ = 0;
    uint64_t prefix_newlines_ = 0;

    // Set from const reads on any thread.
    mutable std::atomic<bool> read_faulted_{false};
    mutable std::mutex error_mutex_;
    mutable std::string last_error_;  // guarded by error_mutex_
};

}  // namespace editor
