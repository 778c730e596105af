// Writes one document to one path in the format the path's extension asks
// for, through the atomic writer: a failed save never changes the existing
// file. Plain text is streamed from the piece table and converted in slices,
// so a memory-mapped file of gigabytes is saved without a copy of its text.
// Rich documents (QTextDocuments) are saved on the GUI thread; a plain text
// may be written on a worker: the writer is chosen on the GUI thread, then
// write_document runs anywhere from an immutable snapshot of the text.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/save_pipeline/document_writers.h"
#include "app/save_pipeline/save_source.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

// Why a save failed, for the message shown to the user.
struct SaveFailure {
    enum class Stage : uint32_t {
        None = 0,
        NoWriter = 1,  // nothing may write this kind of document under this extension
        Open = 2,      // the temporary file could not be created
        Writer = 3,    // the writer or its plug-in failed (or the text could not be read)
        Encoding = 4,  // the text cannot be written in the chosen encoding
        Write = 5,     // writing the bytes failed
        Commit = 6,    // replacing the target failed
        ChangedOnDisk = 7,  // the mapped file behind the text was cut, grown or rewritten since it was loaded
        TargetChanged = 8,  // the caller's check found the file at the path changed
    };
    Stage stage = Stage::None;
    std::string reason;  // one English line
};

// `extension` of `path` as the writers are chosen by: without its dot, ASCII
// letters lower-cased.
std::string save_extension(const std::filesystem::path& path);

// Looks at the file at the path; a reason when it is no longer the one the
// caller may replace.
using TargetCheck = std::function<std::optional<std::string>()>;

// True when the file at `path` now holds the complete new content; on false
// the reason goes to `failure` when given. `check`, when given, is asked
// just before the first byte is written and again just before the new file
// replaces the old one; a reason from it stops the save (TargetChanged) with
// the file at the path as it was.
bool save_document(const std::filesystem::path& path, const SaveSource& source, editor::PluginManager& plugins,
                   SaveFailure* failure = nullptr, const TargetCheck& check = {});

// How far a save is: the bytes of the text handed to the writer so far, out
// of `total`. Written by the saving thread, read by any.
struct SaveProgress {
    std::atomic<uint64_t> done{0};
    uint64_t total = 0;

    // 0 to 100.
    int percent() const;
};

// The first half of save_document, on the GUI thread: the writer for the
// path's extension and the source's kind; null (and the reason in
// `failure`) when none may write it.
std::unique_ptr<IDocumentWriter> choose_writer(const std::filesystem::path& path, SourceKind kind,
                                               editor::PluginManager& plugins, SaveFailure* failure = nullptr);

// The second half: writes `source` with `writer`, as save_document does.
// For a plain source on a worker thread, `source.frozen` holds the snapshot to
// write and `check` must be safe to call there; `progress`, when given,
// follows the text handed to the writer.
bool write_document(const std::filesystem::path& path, const SaveSource& source, const IDocumentWriter& writer,
                    SaveFailure* failure = nullptr, const TargetCheck& check = {}, SaveProgress* progress = nullptr);

}  // namespace zun_app
