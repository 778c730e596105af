// Writes a file through a hidden temporary sibling in the target's own folder
// and renames it over the target on commit, so that a reader sees either the
// old file or the complete new one. Any failure leaves the target untouched
// and removes the temporary file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

class AtomicFileWriter {
public:
    // Where a write went wrong; `error` is the errno of the failing call.
    enum class Stage : uint32_t {
        None = 0,
        Resolve,      // following a symbolic link at the target
        Open,         // creating the temporary file
        Write,        // writing bytes into it
        Permissions,  // giving it the target's mode and owner
        Sync,         // flushing it to stable storage
        Close,        // closing it
        Rename,       // moving it over the target
        Usage,        // called out of order (not open, already committed)
        NotRegular,   // the target (after its links) is a FIFO, socket, device or folder
        Declined,     // the caller's last look at the target, just before the rename, said no
    };

    struct Failure {
        Stage stage = Stage::None;
        int error = 0;
        // "<stage> failed: <strerror text>" ("not a regular file" for
        // NotRegular), for messages shown to the user.
        std::string message() const;
    };

    struct Options {
        // Flush the temporary file (and the folder after the rename) to
        // stable storage; caches that can be rebuilt may turn this off.
        bool durable = true;
        // Mode of a file that did not exist before. Without it a new file
        // gets 0666 less the process umask; an existing target always keeps
        // its own permission bits.
        std::optional<mode_t> new_file_mode;
        // Replace a symbolic link standing at the target with the new file
        // instead of writing to the file the link names. Files the program
        // generates for itself set this, so that a link planted under one of
        // their names cannot redirect the write elsewhere; a user's documents
        // keep their links.
        bool replace_link = false;
    };

    AtomicFileWriter();
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Aborts whatever the writer held, then creates the temporary sibling of
    // `target` (of the file a symbolic link at `target` points to, unless
    // the options replace the link). A target
    // that exists and is not a regular file is refused (NotRegular) before
    // anything is created: replacing a FIFO or a device node with a file
    // would destroy it, and writing into one is not saving.
    bool open(const std::filesystem::path& target, const Options& options);
    bool open(const std::filesystem::path& target) { return open(target, Options{}); }
    // True while every write since the open has succeeded; a failure sticks.
    bool write(std::string_view bytes);
    // Asked after the temporary file is complete and flushed, just before
    // it replaces the target; false keeps the target as it is (Declined).
    using RenameCheck = std::function<bool()>;

    // True when the complete temporary file has replaced the target.
    bool commit() { return commit(RenameCheck{}); }
    bool commit(const RenameCheck& may_replace);
    // Closes and removes the temporary file; the writer is idle again.
    void abort();

    bool is_open() const { return fd_ >= 0; }
    bool committed() const { return committed_; }
    // The path given to `open`; kept after a commit.
    const std::filesystem::path& target() const { return target_; }
    // The temporary file being written; empty when there is none.
    const std::filesystem::path& temp_path() const { return temp_; }
    // Why the last open, write or commit failed; nothing after a success.
    const std::optional<Failure>& failure() const { return failure_; }
    std::string failure_message() const { return failure_ ? failure_->message() : std::string(); }

    // "." + file name + "." + a random unsigned 64-bit number in decimal +
    // ".tmp", in the folder of `target`.
    static std::filesystem::path make_temp_sibling(const std::filesystem::path& target);

private:
    void take_over(AtomicFileWriter& other) noexcept;
    bool fail(Stage stage, int error);
    bool flush_buffer();
    bool write_all(const char* data, size_t size);
    void discard_temp();

    std::filesystem::path target_;
    std::filesystem::path destination_;  // target, with a final symbolic link resolved unless it is replaced
    std::filesystem::path temp_;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    size_t buffered_ = 0;
    Options options_;
    bool ok_ = true;
    bool committed_ = false;
    std::optional<Failure> failure_;
};

const char* to_string(AtomicFileWriter::Stage stage);

namespace detail {

// Source of the numbers in temporary names; tests swap it to force clashes.
using TempNumberSource = uint64_t (*)();
// Installs `source` (null restores the default) and returns the previous one.
TempNumberSource set_temp_number_source(TempNumberSource source);
// Full-width entropy from the kernel.
uint64_t random_temp_number();

}  // namespace detail

}  // namespace editor
