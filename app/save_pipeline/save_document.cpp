#include "app/save_pipeline/save_document.h"

#include <algorithm>
#include <optional>

#include "app/save_pipeline/document_writers.h"
#include "app/save_pipeline/frozen_text.h"
#include "app/save_pipeline/writer_registry.h"
#include "editor/buffer/piece_table.h"
#include "editor/io/atomic_file_writer.h"
#include "editor/encoding/encoder.h"

namespace zun_app {

using editor::encoding::TextEncoding;

std::string save_extension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

int SaveProgress::percent() const {
    if (total == 0) return 0;
    const uint64_t now = std::min(done.load(std::memory_order_relaxed), total);
    return static_cast<int>(now * 100 / total);
}

std::unique_ptr<IDocumentWriter> choose_writer(const std::filesystem::path& path, SourceKind kind,
                                               editor::PluginManager& plugins, SaveFailure* failure) {
    const WriterRegistry registry(plugins);
    std::string refusal;
    std::unique_ptr<IDocumentWriter> writer = registry.find(save_extension(path), kind, &refusal);
    if (!writer && failure) *failure = SaveFailure{SaveFailure::Stage::NoWriter, refusal};
    return writer;
}

bool save_document(const std::filesystem::path& path, const SaveSource& source, editor::PluginManager& plugins,
                   SaveFailure* failure, const TargetCheck& check) {
    const std::unique_ptr<IDocumentWriter> writer = choose_writer(path, source.kind, plugins, failure);
    if (!writer) return false;
    return write_document(path, source, *writer, failure, check);
}

bool write_document(const std::filesystem::path& path, const SaveSource& source, const IDocumentWriter& writer,
                    SaveFailure* failure, const TargetCheck& check, SaveProgress* progress) {
    const auto fail = [&](SaveFailure::Stage stage, std::string reason) {
        if (failure) *failure = SaveFailure{stage, std::move(reason)};
        return false;
    };

    // A mapped text whose file changed underneath no longer reads as the
    // text that was loaded (a cut inside the last page reads as NUL bytes).
    const auto changed_on_disk = [&] {
        if (source.kind != SourceKind::Plain) return false;
        if (source.frozen) return source.frozen->changed_on_disk();
        return source.buffer != nullptr && source.buffer->original_changed_on_disk();
    };
    const auto refuse_changed = [&] {
        return fail(SaveFailure::Stage::ChangedOnDisk,
                    std::string(editor::PieceTable::kChangedOnDiskMessage) + "; nothing was saved");
    };
    if (changed_on_disk()) return refuse_changed();
    if (check) {
        if (std::optional<std::string> reason = check()) return fail(SaveFailure::Stage::TargetChanged, *reason);
    }

    editor::AtomicFileWriter file;
    if (!file.open(path)) return fail(SaveFailure::Stage::Open, file.failure_message());

    const bool rich = source.kind == SourceKind::Rich;
    bool encode = false;
    if (!rich && writer.emits_plain_text() && !source.keep_bytes) {
        if (source.encoding == TextEncoding::Utf8Bom) {
            if (!file.write(editor::encoding::bom(TextEncoding::Utf8Bom))) {
                return fail(SaveFailure::Stage::Write, file.failure_message());
            }
        } else if (source.encoding != TextEncoding::Utf8) {
            encode = true;
        }
    }

    editor::encoding::Encoder encoder;
    encoder.target = source.encoding;
    std::string scratch;
    const ByteSink sink = [&](std::string_view bytes) -> bool {
        if (progress) progress->done.fetch_add(bytes.size(), std::memory_order_relaxed);
        if (!encode) return file.write(bytes);
        while (!bytes.empty()) {
            const std::string_view slice = bytes.substr(0, std::min(bytes.size(), kSaveSliceBytes));
            bytes.remove_prefix(slice.size());
            scratch.clear();
            if (!encoder.feed(slice, scratch) || !file.write(scratch)) return false;
        }
        return true;
    };

    bool ok = writer.write(source, sink);
    if (ok && encode) {
        scratch.clear();
        ok = encoder.finish(scratch) && file.write(scratch);
    }
    if (!ok) {
        file.abort();
        if (encoder.failure) return fail(SaveFailure::Stage::Encoding, editor::encoding::describe_unmappable(*encoder.failure, source.encoding));
        if (file.failure()) return fail(SaveFailure::Stage::Write, file.failure_message());
        return fail(SaveFailure::Stage::Writer, writer.failure().empty() ? "the writer failed" : writer.failure());
    }
    if (changed_on_disk()) {  // while it was being written
        file.abort();
        return refuse_changed();
    }
    std::optional<std::string> changed;
    const auto may_replace = [&] {
        if (check) changed = check();
        return !changed;
    };
    if (!file.commit(may_replace)) {
        const std::string reason = file.failure_message();
        file.abort();
        if (changed) return fail(SaveFailure::Stage::TargetChanged, *changed);
        return fail(SaveFailure::Stage::Commit, reason);
    }
    return true;
}

}  // namespace zun_app
