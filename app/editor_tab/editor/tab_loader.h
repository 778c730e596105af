// The text editor tab's loading road: reading a file into a new document
// through a format reader or the engine, restoring its line index from the
// cache, and what the last load left behind (the encoding it was asked for,
// why it failed, the cache key of the file). The tab installs the document
// read here.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/document/document.h"
#include "editor/encoding/text_encoding.h"
#include "editor/io/line_index_record.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class EditorWidget;

class TabLoader {
public:
    TabLoader(EditorWidget& tab, editor::PluginManager& plugins) : tab_(tab), plugins_(plugins) {}

    // EditorWidget::load_file: kLoaded, kLoadFailed or kCannotDecode.
    int load_file(const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> encoding);
    // Runs once per load just before the new document is installed; a throw
    // from it ends the load like any exception of the load.
    void set_probe(std::function<void()> probe) { probe_ = std::move(probe); }

    // The encoding a reload of the same file without one reuses.
    const std::optional<editor::encoding::TextEncoding>& forced_encoding() const { return forced_encoding_; }
    // After a save: a forced encoding follows the document's.
    void follow_saved_encoding(editor::encoding::TextEncoding encoding);
    // The last load of this path failed; nothing is saved over it.
    const std::optional<std::filesystem::path>& failed_path() const { return failed_path_; }
    const std::string& failure_reason() const { return failure_reason_; }
    // The line-index cache key of the file as loaded; empty once it is saved.
    const editor::SidecarKey& sidecar_key() const { return sidecar_key_; }
    void forget_sidecar_key() { sidecar_key_ = {}; }
    // From the next load on, a file read into memory keeps its own line
    // breaks (CR LF, CR and LF as they stand) and is saved without any
    // conversion: for files the user opened as text in spite of looking
    // binary, whose bytes outside an edit must stay as they were. A file
    // read into memory whose endings are mixed (below kLargeFileBytes; the
    // larger ones stay mapped as they are) keeps them in any case.
    void keep_line_breaks() { keep_line_breaks_ = true; }
    // The loaded text holds the file's own line breaks.
    bool line_breaks_kept() const { return line_breaks_kept_; }
    // The file's line endings were of more than one kind when loaded.
    bool eol_mixed() const { return eol_mixed_ || endings_unified_; }
    // The loaded file's mixed line endings were made one kind in the text
    // (a file too large to keep each line's own); the first save says so
    // once, and the file on disk is uniform after it.
    bool endings_unified() const { return endings_unified_; }
    void note_unification_saved() { endings_unified_ = false; }

private:
    int load_unguarded(const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> encoding);
    std::unique_ptr<editor::Document> read_with_plugin(const std::filesystem::path& path, const std::string& extension,
                                                       std::optional<editor::encoding::TextEncoding> request,
                                                       int* status);
    std::unique_ptr<editor::Document> read_with_engine(const std::filesystem::path& path,
                                                       std::optional<editor::encoding::TextEncoding> request,
                                                       int* status);
    void note_result(const std::filesystem::path& path, int result);
    // Reads the file's bytes again; when `always` or their line endings are
    // mixed, `document` takes the text decoded as before with the file's own
    // line breaks and `kept` is set. False when the file cannot be read.
    bool keep_own_line_breaks(const std::filesystem::path& path, editor::Document& document, bool always,
                              bool* kept);

    EditorWidget& tab_;
    editor::PluginManager& plugins_;
    std::optional<editor::encoding::TextEncoding> forced_encoding_;
    std::optional<std::filesystem::path> failed_path_;
    std::string failure_reason_;
    editor::SidecarKey sidecar_key_{};
    std::function<void()> probe_;
    bool keep_line_breaks_ = false;
    bool line_breaks_kept_ = false;
    bool eol_mixed_ = false;
    bool endings_unified_ = false;
};

}  // namespace zun_app
