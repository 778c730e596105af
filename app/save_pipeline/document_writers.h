// The writers of the save pipeline: each turns one kind of source into the
// bytes of one format and hands them to a sink, which writes them (or
// encodes them first) into the file being saved.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "app/save_pipeline/save_source.h"
#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

// Takes the next bytes of the file; false stops the save.
using ByteSink = std::function<bool(std::string_view)>;

// Most bytes converted at once (line endings, encoding): bounds the
// temporary memory of a save whatever the size of the text.
inline constexpr size_t kSaveSliceBytes = size_t{1} << 20;

class IDocumentWriter {
public:
    virtual ~IDocumentWriter() = default;
    // The source kind this writer takes.
    virtual bool accepts(SourceKind kind) const = 0;
    // The output is UTF-8 plain text that the pipeline still encodes into the
    // source's encoding.
    virtual bool emits_plain_text() const { return false; }
    // False when the writer or the sink failed; a failure of the writer's own
    // (no source, a plug-in refusing) leaves its reason in failure().
    virtual bool write(const SaveSource& source, const ByteSink& sink) const = 0;

    // Why the last write failed on the writer's side; empty when the sink
    // stopped it or it succeeded.
    const std::string& failure() const { return failure_; }

protected:
    bool fail(std::string reason) const;
    void clear_failure() const { failure_.clear(); }

private:
    mutable std::string failure_;
};

// Plain text as it is, in slices with the line endings converted.
class PlainTextWriter final : public IDocumentWriter {
public:
    bool accepts(SourceKind kind) const override { return kind == SourceKind::Plain; }
    bool emits_plain_text() const override { return true; }
    bool write(const SaveSource& source, const ByteSink& sink) const override;
};

// Plain text through a plain format plug-in's write entry (no plug-in turn).
class PluginTextWriter final : public IDocumentWriter {
public:
    explicit PluginTextWriter(const editor::LoadedPlugin* plugin) : plugin_(plugin) {}
    bool accepts(SourceKind kind) const override { return kind == SourceKind::Plain; }
    bool emits_plain_text() const override { return true; }
    bool write(const SaveSource& source, const ByteSink& sink) const override;

private:
    const editor::LoadedPlugin* plugin_;
};

// Plain text saved under a rich format's extension: made a rich document and
// written by the format's plug-in.
class PlainToRichWriter final : public IDocumentWriter {
public:
    PlainToRichWriter(const editor::LoadedPlugin* plugin, std::string extension)
        : plugin_(plugin), extension_(std::move(extension)) {}
    bool accepts(SourceKind kind) const override { return kind == SourceKind::Plain; }
    bool write(const SaveSource& source, const ByteSink& sink) const override;

private:
    const editor::LoadedPlugin* plugin_;
    std::string extension_;
};

// A rich document through its format plug-in's rich write entry.
class RichPluginWriter final : public IDocumentWriter {
public:
    RichPluginWriter(const editor::LoadedPlugin* plugin, std::string extension)
        : plugin_(plugin), extension_(std::move(extension)) {}
    bool accepts(SourceKind kind) const override { return kind == SourceKind::Rich; }
    bool write(const SaveSource& source, const ByteSink& sink) const override;

private:
    const editor::LoadedPlugin* plugin_;
    std::string extension_;
};

// A rich document's plain text (paragraphs separated by LF) as UTF-8.
class PlainTextFromQDocWriter final : public IDocumentWriter {
public:
    bool accepts(SourceKind kind) const override { return kind == SourceKind::Rich; }
    bool write(const SaveSource& source, const ByteSink& sink) const override;
};

}  // namespace zun_app
