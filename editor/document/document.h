// One open text document: its text (a piece table), the file it belongs to,
// the line endings and encoding it is written back in, its size mode, undo
// and redo histories of snapshots, the clean (saved) state and the change
// listeners. Confined to the GUI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/io/atomic_file_writer.h"
#include "editor/buffer/buffer_line_index.h"
#include "editor/document/document_limits.h"
#include "editor/encoding/encoder.h"
#include "editor/encoding/line_endings.h"
#include "editor/buffer/piece_table.h"
#include "editor/encoding/text_encoding.h"

namespace editor {

class Document {
public:
    // What listeners receive after every change.
    struct Change {
        static constexpr uint32_t kInsert = 0;       // `text` was inserted at `offset`
        static constexpr uint32_t kErase = 1;        // `text` was removed from `offset`
        static constexpr uint32_t kReset = 2;        // load, replace_all, undo, redo: anything may differ
        static constexpr uint32_t kLineEndings = 3;  // set_eol
        static constexpr uint32_t kLineIndex = 4;    // a background block was offered, or a cached index installed
        static constexpr uint32_t kEncoding = 5;     // set_encoding

        uint32_t kind = kReset;
        uint64_t offset = 0;
        std::string text;
    };

    using Callback = std::function<void(const Change&)>;

    struct ListenerEntry {
        uint64_t id = 0;
        Callback callback;
        bool active = true;  // cleared on removal, so a notification in flight skips it
    };

    // Shared by the document and, weakly, by every subscription, which may
    // outlive the document.
    class ListenerRegistry {
    public:
        uint64_t add(Callback callback);
        void remove(uint64_t id);
        void deactivate_all();
        void notify(const Change& change) const;
        size_t size() const { return entries_.size(); }

    private:
        std::vector<std::shared_ptr<ListenerEntry>> entries_;  // registration order
        uint64_t next_id_ = 1;
    };

    // The handle of one registration; move-only. Resetting or destroying it
    // removes the callback while the document still exists.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { reset(); }
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void reset();
        // Refers to a registration of a document that still exists.
        bool live() const { return id_ != 0 && !registry_.expired(); }

    private:
        friend class Document;
        Subscription(std::weak_ptr<ListenerRegistry> registry, uint64_t id)
            : registry_(std::move(registry)), id_(id) {}

        std::weak_ptr<ListenerRegistry> registry_;
        uint64_t id_ = 0;
    };

    // One moment of the document, for undo, redo and the clean state.
    struct HistoryState {
        PieceTable::Snapshot snapshot;
        EolKind eol = EolKind::Lf;
        encoding::TextEncoding encoding = encoding::TextEncoding::Utf8;
    };

    // Results of `load`.
    static constexpr int kLoadOk = 0;
    static constexpr int kLoadReadFailed = 1;    // cannot be read or mapped (also: not a regular file)
    static constexpr int kLoadDecodeFailed = 2;  // the bytes cannot be decoded

    // Why a save failed.
    struct SaveFailure {
        enum class Stage : uint32_t {
            NoTarget = 0,        // no path given and the document has none
            LastLoadFailed = 1,  // the last load of this file failed; saving would overwrite it
            Writer = 2,          // the atomic writer failed; see writer_stage and error
            Encoding = 3,        // the text cannot be written in the document's encoding
            Read = 4,            // the mapped file could not be read (truncated underneath)
            ChangedOnDisk = 5,   // the mapped file was cut, grown or rewritten since it was loaded
        };
        Stage stage = Stage::NoTarget;
        AtomicFileWriter::Stage writer_stage = AtomicFileWriter::Stage::None;
        int error = 0;  // errno of the failing call, where there is one
        std::string message;
    };

    // The read-only reason of a document that holds raw bytes it cannot edit.
    static constexpr std::string_view kNotDecoded = "not decoded";

    // An empty, clean document: LF, UTF-8, Normal.
    Document();
    // Starts without a clean state, then loads `path`; after a failed load
    // the document is empty and dirty, and last_load_failed() tells.
    explicit Document(const std::filesystem::path& path);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Loading ----------------------------------------------------------------

    // True when the load returned kLoadOk.
    bool load(const std::filesystem::path& path);
    // Files below 4 MiB are read and decoded; from 4 MiB a file is mapped when
    // its first 64 KiB detect (or it is forced) as UTF-8, or when it is 1 GiB
    // or larger, and read and decoded otherwise. A forced encoding is tried
    // alone; a detected one falls back to full detection. On failure nothing
    // changes except the record of the failure (last_load_failed, load_error).
    int load(const std::filesystem::path& path, std::optional<encoding::TextEncoding> forced);
    bool last_load_failed() const { return load_failed_path_.has_value(); }
    // The reason of the last failed load ("not a regular file", "cannot open:
    // ...", "cannot be decoded as utf-16le"); empty after a success.
    const std::string& load_error() const { return load_error_; }

    void replace_all(std::string text);
    // Replaces the whole content with `text` (line endings normalised to LF,
    // the dominant kind kept), clears both histories and marks it clean.
    void replace_all(std::string text, encoding::TextEncoding text_encoding);
    // The same with `text` kept exactly as given, CRs included (`eol` is its
    // dominant kind): for read-only views that show a file's bytes as they
    // stand, as a mapped file is shown.
    void replace_all_keeping_line_breaks(std::string text, encoding::TextEncoding text_encoding);

    // Editing ------------------------------------------------------------------

    // Inserts UTF-8 bytes before `offset` (clamped to the end). Edits with the
    // same non-zero key join one undo step; key 0 makes every edit its own.
    // False (and no change) for empty bytes, a read-only document, or a
    // mapped file that could not be read.
    bool insert(uint64_t offset, std::string_view bytes, uint64_t group_key);
    // Erases up to `length` bytes from `offset` and returns them; "" and no
    // change at or past the end, for length 0, or when read-only.
    std::string erase(uint64_t offset, uint64_t length, uint64_t group_key);
    bool undo();
    bool redo();
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }

    // The line endings written on save, as an undoable step. Refused for raw
    // bytes (keep_bytes), which are saved unconverted.
    bool set_eol(EolKind kind);
    // The encoding written on save, as an undoable step. Refused when the
    // mode forbids it or the text is raw bytes.
    bool set_encoding(encoding::TextEncoding text_encoding);
    void set_language(std::string id) { language = std::move(id); }
    // The extension of `path` without its dot, ASCII-lowercased; "" without one.
    static std::string infer_language(const std::filesystem::path& path);

    // Raw bytes in an encoding other than UTF-8 cannot take UTF-8 edits
    // without corrupting the file, so such a document is read-only.
    bool read_only() const;
    // kNotDecoded for such a document, else empty.
    std::string_view read_only_reason() const;

    // Saved state ------------------------------------------------------------

    // No clean state, or the current root (by identity), line endings or
    // encoding differ from it.
    bool dirty() const;
    // The state of the last load or save; none before the first.
    const std::optional<HistoryState>& clean_state() const { return clean_; }
    void mark_saved_at(const std::filesystem::path& new_path);
    // Writes the document to `target` (its own path when empty) through the
    // atomic writer; the reason of a failure goes to `failure`.
    bool save(const std::filesystem::path& target, SaveFailure* failure = nullptr);
    // The first place the current encoding cannot hold; nothing for UTF-8
    // and for raw bytes.
    std::optional<encoding::Unmappable> first_unmappable() const;

    // Listeners ----------------------------------------------------------------

    // Registers `callback` (an empty one is refused: the handle is not live).
    // A listener removed during a notification is not called after its
    // removal; one added during a notification hears from the next one.
    Subscription add_listener(Callback callback);

    // Line index -----------------------------------------------------------------

    // Hands one background-scanned block to the table; true when it completed
    // the index. Listeners hear a line-index change even for a stale block.
    bool ingest_index_block(uint64_t block, const BlockNewlines& newlines, uint64_t version);
    // Indexes now the blocks not yet scanned under [from, to) (at most
    // `max_blocks`; see PieceTable::index_range_now); listeners hear a
    // line-index change when any was. True when one was.
    bool index_range_now(uint64_t from, uint64_t to, uint64_t max_blocks);
    // Installs a complete index read from the line-index cache; false (no
    // change) unless the table is still being indexed and the index fits it.
    bool restore_index_from_sidecar(BufferLineIndex&& index);

    void apply_mode_for_current_size();

    // Read directly by the document's users.
    PieceTable table;
    std::filesystem::path path;
    std::string language;
    EolKind eol = EolKind::Lf;
    encoding::TextEncoding encoding = encoding::TextEncoding::Utf8;
    bool keep_bytes = false;  // the text is the file's raw bytes (mapped), saved as they are
    // The file just loaded had more than one kind of line ending, and the
    // text holds them all as LF: saving writes `eol` throughout.
    bool eol_unified_on_load = false;
    DocumentMode mode = DocumentMode::Normal;
    DocumentLimits limits = limits_for_mode(DocumentMode::Normal);

private:
    HistoryState current_state() const;
    // replace_all's common part: the new content, its kind and encoding.
    void adopt_text(std::string text, EolKind kind, encoding::TextEncoding text_encoding);
    void push_undo_state(HistoryState state);
    // Undo and redo: the current state goes onto `to`, the last of `from` is restored.
    bool step_history(std::vector<HistoryState>& from, std::vector<HistoryState>& to);
    void notify(const Change& change) const;
    // Pushes `before` unless the edit joins the previous step by its key.
    void record_step(HistoryState before, uint64_t group_key);
    // Completes a progressive index before an undoable step, so that no
    // history state holds a root with unknown newline counts.
    bool complete_index_for_edit();
    // Records the undo state of a line-ending or encoding change.
    bool begin_setting_step();
    // After the index completed: the clean state and history states that
    // named the progressive root `old_root` take the rebuilt root.
    void rebase_states(const PieceTable::NodePtr& old_root);
    void adopt_loaded(const std::filesystem::path& source);
    void record_load_failure(const std::filesystem::path& source, std::string reason);
    bool is_failed_load_target(const std::filesystem::path& target) const;

    std::optional<HistoryState> clean_;
    std::vector<HistoryState> undo_;  // oldest first
    std::vector<HistoryState> redo_;  // most recently undone last
    uint64_t group_ = 0;
    std::shared_ptr<ListenerRegistry> listeners_;
    std::optional<std::filesystem::path> load_failed_path_;
    std::string load_error_;
};

namespace detail {

// Called by Document::load after it sampled a large file and before it loads
// the content; tests use it to change the file in between. Installs `hook`
// (null removes it) and returns the previous one.
using LoadSampledHook = void (*)(const std::filesystem::path& path);
LoadSampledHook set_load_sampled_hook(LoadSampledHook hook);

}  // namespace detail

}  // namespace editor
