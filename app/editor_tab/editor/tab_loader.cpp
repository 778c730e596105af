#include "app/editor_tab/editor/tab_loader.h"

#include <QApplication>

#include <exception>
#include <system_error>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/text_view/background/sidecar_store.h"
#include "editor/encoding/line_endings.h"
#include "editor/encoding/parallel_decode.h"
#include "editor/io/path_to_utf8.h"
#include "editor/io/regular_file.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/plugins/plugin_read.h"

namespace zun_app {

namespace {

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(editor::path_to_utf8(path)); }

// The wait cursor for as long as it lives, whichever way the load ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

int TabLoader::load_file(const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> encoding) {
    // A save in flight still reads the document this load replaces.
    tab_.saver_.wait_idle();
    std::optional<WaitCursor> wait;
    try {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path, error);
        if (!error && size >= EditorWidget::kLargeFileBytes) {
            wait.emplace();
            emit tab_.statusMessage(
                EditorWidget::tr("Opening %1…").arg(QString::fromStdString(editor::path_to_utf8(path.filename()))));
        }
        const int result = load_unguarded(path, encoding);
        note_result(path, result);
        return result;
    } catch (const std::exception& e) {
        wait.reset();
        qWarning("EditorWidget::load_file failed: %s", e.what());
        failure_reason_ = e.what();
    } catch (...) {
        wait.reset();
        qWarning("EditorWidget::load_file failed: unknown exception");
        failure_reason_ = "unknown exception";
    }
    note_result(path, EditorWidget::kLoadFailed);
    return EditorWidget::kLoadFailed;
}

int TabLoader::load_unguarded(const std::filesystem::path& path,
                              std::optional<editor::encoding::TextEncoding> encoding) {
    const std::filesystem::path previous = tab_.document_->path;
    const bool same_file = !previous.empty() && previous == path;
    const std::optional<editor::encoding::TextEncoding> request = encoding ? encoding
                                                                 : same_file ? forced_encoding_
                                                                             : std::nullopt;
    const bool reshow_preview = same_file && tab_.preview_active() && !tab_.block_editor_open();
    const QString previous_path = qpath(previous);
    const std::string extension = editor::Document::infer_language(path);

    int status = EditorWidget::kLoaded;
    bool engine_load = false;
    tab_.disk_.note_read_begins(path);
    std::unique_ptr<editor::Document> loaded = read_with_plugin(path, extension, request, &status);
    if (status == EditorWidget::kCannotDecode) return EditorWidget::kCannotDecode;
    if (!loaded) {
        loaded = read_with_engine(path, request, &status);
        if (!loaded) return status;
        engine_load = true;
    }
    bool kept = false;
    bool mixed = false;
    if (engine_load && !loaded->keep_bytes) {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path, error);
        if (keep_line_breaks_ || (!error && size < EditorWidget::kLargeFileBytes)) {
            if (!keep_own_line_breaks(path, *loaded, keep_line_breaks_, &kept)) return EditorWidget::kLoadFailed;
            mixed = eol_mixed_;
        }
    }
    if (probe_) probe_();
    line_breaks_kept_ = kept;
    eol_mixed_ = mixed;
    endings_unified_ = !kept && loaded->eol_unified_on_load;
    if (request) {
        forced_encoding_ = request;
    } else if (!same_file) {
        forced_encoding_.reset();
    }
    tab_.install_document(std::move(loaded), engine_load, previous_path, reshow_preview);
    return EditorWidget::kLoaded;
}

std::unique_ptr<editor::Document> TabLoader::read_with_plugin(const std::filesystem::path& path,
                                                              const std::string& extension,
                                                              std::optional<editor::encoding::TextEncoding> request,
                                                              int* status) {
    const editor::LoadedPlugin* reader = plugins_.find_format_reader(extension);
    if (reader == nullptr) return nullptr;
    // A reader gets the whole file in memory several times over; from the
    // large-file size on the engine maps the file instead. A size that
    // cannot be read (missing file, FIFO) goes to the engine, which refuses
    // it at once.
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error || size >= EditorWidget::kLargeFileBytes) return nullptr;

    editor::PluginReadResult result = editor::read_via_plugin(*reader, path, request);
    if (!result) {
        if (result.error == editor::PluginReadError::CannotDecode) {
            *status = EditorWidget::kCannotDecode;
            failure_reason_ = "cannot be decoded";
        }
        return nullptr;
    }
    auto document = std::make_unique<editor::Document>();
    document->replace_all(std::move(result.text->text), result.text->encoding);
    document->set_language(extension);
    document->path = path;
    return document;
}

std::unique_ptr<editor::Document> TabLoader::read_with_engine(const std::filesystem::path& path,
                                                              std::optional<editor::encoding::TextEncoding> request,
                                                              int* status) {
    auto document = std::make_unique<editor::Document>();
    const int result = document->load(path, request);
    if (result != editor::Document::kLoadOk) {
        *status = result == editor::Document::kLoadDecodeFailed ? EditorWidget::kCannotDecode
                                                                 : EditorWidget::kLoadFailed;
        failure_reason_ = document->load_error();
        return nullptr;
    }
    sidecar_key_ = {};
    if (EditorSettings::instance().indexCacheEnabled() && document->mode != editor::DocumentMode::Normal &&
        document->table.is_progressive()) {
        const QString key_path = qpath(path);
        const std::string_view bytes = document->table.buffer_view(editor::BufferKind::Original);
        sidecar_key_ = SidecarStore::identity_for(key_path, bytes.data(), bytes.size());
        if (std::optional<editor::BufferLineIndex> cached = SidecarStore::try_load(key_path, sidecar_key_)) {
            document->restore_index_from_sidecar(std::move(*cached));
        }
    }
    return document;
}

bool TabLoader::keep_own_line_breaks(const std::filesystem::path& path, editor::Document& document, bool always,
                                     bool* kept) {
    editor::RegularFile file;
    std::string bytes;
    std::string reason;
    if (!file.open(path, &reason) || !file.read_all(bytes, &reason)) {
        failure_reason_ = reason;
        return false;
    }
    file.close();
    // Counted in the decoded text: in UTF-16 a line break is no lone byte.
    std::optional<editor::encoding::DecodedText> decoded =
        editor::encoding::decode_text_parallel(bytes, document.encoding);
    if (!decoded) {
        failure_reason_ = "cannot be decoded";
        return false;
    }
    eol_mixed_ = editor::count_eol(decoded->text).mixed();
    if (!always && !eol_mixed_) return true;
    const std::filesystem::path kept_path = document.path;
    const std::string language = document.language;
    document.replace_all_keeping_line_breaks(std::move(decoded->text), decoded->encoding);
    document.path = kept_path;
    document.set_language(language);
    *kept = true;
    return true;
}

void TabLoader::note_result(const std::filesystem::path& path, int result) {
    if (result != EditorWidget::kLoaded) {
        failed_path_ = path;
        return;
    }
    failed_path_.reset();
    failure_reason_.clear();
    tab_.disk_.note_loaded();
}

void TabLoader::follow_saved_encoding(editor::encoding::TextEncoding encoding) {
    if (forced_encoding_) forced_encoding_ = encoding;
}

}  // namespace zun_app
