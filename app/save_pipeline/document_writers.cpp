#include "app/save_pipeline/document_writers.h"

#include <QString>
#include <QTextDocument>

#include <algorithm>
#include <optional>

#include "app/plugin_host/plugin_call_guard.h"
#include "app/save_pipeline/rich_document_serializer.h"
#include "app/save_pipeline/frozen_text.h"
#include "editor/buffer/piece_table.h"

namespace zun_app {

namespace {

// A plug-in's output buffer, released through the plug-in's own free entry
// exactly once, on every road out (an exception included).
class PluginOutput {
public:
    PluginOutput() = default;
    ~PluginOutput() { release(); }
    PluginOutput(const PluginOutput&) = delete;
    PluginOutput& operator=(const PluginOutput&) = delete;

    EditorBuffer* get() { return &buffer_; }
    const EditorBuffer& buffer() const { return buffer_; }

    void release() {
        if (released_) return;
        released_ = true;
        if (buffer_.free != nullptr) buffer_.free(&buffer_);
        buffer_ = EditorBuffer{};
    }

private:
    EditorBuffer buffer_{};
    bool released_ = false;
};

std::string plugin_label(const editor::LoadedPlugin& plugin) {
    const std::string_view id = editor::plugin_id(plugin);
    return id.empty() ? std::string("the plug-in") : "the plug-in " + std::string(id);
}

// Hands a plug-in's output to the sink; `reason` tells why when the plug-in
// failed (a sink that stops leaves it empty).
bool deliver(const editor::LoadedPlugin& plugin, int code, const PluginOutput& out, const ByteSink& sink,
             std::string& reason) {
    if (code != EDITOR_OK) {
        reason = plugin_label(plugin) + " could not write the document (error " + std::to_string(code) + ")";
        return false;
    }
    const EditorBuffer& buffer = out.buffer();
    if (buffer.data == nullptr) {
        reason = plugin_label(plugin) + " returned no data";
        return false;
    }
    return sink(std::string_view(reinterpret_cast<const char*>(buffer.data), buffer.size));
}

std::optional<std::string> whole_text(const SaveSource& source) {
    if (source.frozen) return source.frozen->whole();
    return source.buffer->try_substr(0, source.buffer->size());
}

// Why the source's text could not be read.
std::string read_failure(const SaveSource& source) {
    if (source.frozen) return "the text could not be read: the file was cut or changed on disk";
    return "the text could not be read: " + source.buffer->last_error();
}

// Calls f per slice of the source's text; false when a read of the mapping
// faulted.
template <class F>
bool for_each_text_chunk(const SaveSource& source, F&& f) {
    if (source.frozen) return source.frozen->for_each_chunk(f);
    return source.buffer->for_each_chunk(0, source.buffer->size(), std::forward<F>(f));
}

bool has_rich_write(const editor::LoadedPlugin* plugin) {
    return plugin != nullptr && plugin->info != nullptr && plugin->info->rich_write != nullptr;
}

// Serializes `document` and calls the plug-in's rich write holding its turn
// as a GUI caller.
bool write_rich(const editor::LoadedPlugin& plugin, const QTextDocument& document, const std::string& extension,
                const ByteSink& sink, std::string& reason) {
    const RichDocumentSerializer serializer(document, extension);
    PluginOutput out;
    int code = EDITOR_ERR_FAILED;
    {
        const PluginCallGuard turn(plugin, PluginCaller::Gui);
        if (!turn) {
            reason = plugin_label(plugin) + " is already in use on this thread";
            return false;
        }
        code = plugin.info->rich_write(&serializer.doc(), out.get());
    }
    return deliver(plugin, code, out, sink, reason);
}

}  // namespace

bool IDocumentWriter::fail(std::string reason) const {
    failure_ = std::move(reason);
    return false;
}

bool PlainTextWriter::write(const SaveSource& source, const ByteSink& sink) const {
    clear_failure();
    if (source.buffer == nullptr) return fail("there is no text to save");
    const bool convert = source.eol != editor::EolKind::Lf && !source.keep_bytes && !source.keep_line_breaks;
    bool answer = true;
    // A mapped text may fault while it is read; the walk then stops and
    // reports it. Only the sink's own frames are live while chunks are read.
    const bool read_ok = for_each_text_chunk(source, [&](std::string_view chunk) -> bool {
        if (!convert) {
            answer = sink(chunk);
            return answer;
        }
        while (!chunk.empty()) {
            const std::string_view slice = chunk.substr(0, std::min(chunk.size(), kSaveSliceBytes));
            chunk.remove_prefix(slice.size());
            answer = sink(editor::apply_eol(slice, source.eol));
            if (!answer) return false;
        }
        return true;
    });
    if (!read_ok) return fail(read_failure(source));
    return answer;
}

bool PluginTextWriter::write(const SaveSource& source, const ByteSink& sink) const {
    clear_failure();
    if (source.buffer == nullptr) return fail("there is no text to save");
    if (plugin_ == nullptr || plugin_->info == nullptr || plugin_->info->write == nullptr) {
        return fail("no plug-in writes this format");
    }
    std::optional<std::string> text = whole_text(source);
    if (!text) return fail(read_failure(source));
    if (!source.keep_bytes && !source.keep_line_breaks && source.eol != editor::EolKind::Lf) {
        *text = editor::apply_eol(*text, source.eol);
    }

    PluginOutput out;
    const int code = plugin_->info->write(text->data(), text->size(), out.get());
    std::string reason;
    const bool ok = deliver(*plugin_, code, out, sink, reason);
    out.release();
    return ok || reason.empty() ? ok : fail(std::move(reason));
}

bool PlainToRichWriter::write(const SaveSource& source, const ByteSink& sink) const {
    clear_failure();
    if (source.buffer == nullptr) return fail("there is no text to save");
    if (!has_rich_write(plugin_)) return fail("no plug-in writes this format");
    const std::optional<std::string> text = whole_text(source);
    if (!text) return fail(read_failure(source));
    QTextDocument document;
    document.setPlainText(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
    std::string reason;
    const bool ok = write_rich(*plugin_, document, extension_, sink, reason);
    return ok || reason.empty() ? ok : fail(std::move(reason));
}

bool RichPluginWriter::write(const SaveSource& source, const ByteSink& sink) const {
    clear_failure();
    if (source.document == nullptr) return fail("there is no document to save");
    if (!has_rich_write(plugin_)) return fail("no plug-in writes this format");
    std::string reason;
    const bool ok = write_rich(*plugin_, *source.document, extension_, sink, reason);
    return ok || reason.empty() ? ok : fail(std::move(reason));
}

bool PlainTextFromQDocWriter::write(const SaveSource& source, const ByteSink& sink) const {
    clear_failure();
    if (source.document == nullptr) return fail("there is no document to save");
    const QByteArray text = source.document->toPlainText().toUtf8();
    return sink(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

}  // namespace zun_app
