// The editor tab's loading road: reading a file into a new document (through
// a format reader or the engine), restoring its line index from the cache,
// installing it in place of the previous one, and the background fingerprint
// of the file on disk.
#include <QApplication>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <system_error>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/editor/base_job_latch.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "app/settings_themes/widgets/external_change_banner.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"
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

bool EditorWidget::load_file(const std::filesystem::path& path) { return load_file(path, std::nullopt) == kLoaded; }

int EditorWidget::load_file(const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> encoding) {
    std::optional<WaitCursor> wait;
    try {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path, error);
        if (!error && size >= kLargeFileBytes) {
            wait.emplace();
            emit statusMessage(tr("Opening %1…").arg(QString::fromStdString(editor::path_to_utf8(path.filename()))));
        }
        const int result = load_file_unguarded(path, encoding);
        note_load_result(path, result);
        return result;
    } catch (const std::exception& e) {
        wait.reset();
        qWarning("EditorWidget::load_file failed: %s", e.what());
        failed_load_reason_ = e.what();
    } catch (...) {
        wait.reset();
        qWarning("EditorWidget::load_file failed: unknown exception");
        failed_load_reason_ = "unknown exception";
    }
    note_load_result(path, kLoadFailed);
    return kLoadFailed;
}

int EditorWidget::load_file_unguarded(const std::filesystem::path& path,
                                      std::optional<editor::encoding::TextEncoding> encoding) {
    const std::filesystem::path previous = document_->path;
    const bool same_file = !previous.empty() && previous == path;
    const std::optional<editor::encoding::TextEncoding> request = encoding ? encoding
                                                                 : same_file ? forced_encoding_
                                                                             : std::nullopt;
    const bool reshow_preview = same_file && preview_active_ && !block_editor_open_;
    const QString previous_path = qpath(previous);
    const std::string extension = editor::Document::infer_language(path);

    int status = kLoaded;
    bool engine_load = false;
    std::unique_ptr<editor::Document> loaded = read_with_plugin(path, extension, request, &status);
    if (status == kCannotDecode) return kCannotDecode;
    if (!loaded) {
        loaded = read_with_engine(path, request, &status);
        if (!loaded) return status;
        engine_load = true;
    }
    if (load_probe) load_probe();
    install_document(std::move(loaded), engine_load, previous_path, same_file, request, reshow_preview);
    return kLoaded;
}

std::unique_ptr<editor::Document> EditorWidget::read_with_plugin(
    const std::filesystem::path& path, const std::string& extension,
    std::optional<editor::encoding::TextEncoding> request, int* status) {
    const editor::LoadedPlugin* reader = plugins_.find_format_reader(extension);
    if (reader == nullptr) return nullptr;
    // A reader gets the whole file in memory several times over; from the
    // large-file size on the engine maps the file instead. A size that
    // cannot be read (missing file, FIFO) goes to the engine, which refuses
    // it at once.
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error || size >= kLargeFileBytes) return nullptr;

    editor::PluginReadResult result = editor::read_via_plugin(*reader, path, request);
    if (!result) {
        if (result.error == editor::PluginReadError::CannotDecode) {
            *status = kCannotDecode;
            failed_load_reason_ = "cannot be decoded";
        }
        return nullptr;
    }
    auto document = std::make_unique<editor::Document>();
    document->replace_all(std::move(result.text->text), result.text->encoding);
    document->set_language(extension);
    document->path = path;
    return document;
}

std::unique_ptr<editor::Document> EditorWidget::read_with_engine(
    const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> request, int* status) {
    auto document = std::make_unique<editor::Document>();
    const int result = document->load(path, request);
    if (result != editor::Document::kLoadOk) {
        *status = result == editor::Document::kLoadDecodeFailed ? kCannotDecode : kLoadFailed;
        failed_load_reason_ = document->load_error();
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

void EditorWidget::install_document(std::unique_ptr<editor::Document> document, bool engine_load,
                                    const QString& previous_path, bool same_file,
                                    std::optional<editor::encoding::TextEncoding> request, bool reshow_preview) {
    editor::Document* next = document.get();
    rebind_find_listener(next);
    rebind_syntax_highlighter(next);
    rebind_breakpoint_listener(next);
    rebind_vcs(next);
    set_diagnostics({});
    reset_preview_to_source();
    view_->set_word_wrap(!fragment_look_ && EditorSettings::instance().wordWrapEnabled() && next->limits.soft_wrap);
    view_->setDocument(next);
    document_ = std::move(document);
    capture_base_fingerprint();
    controller_->set_document(document_.get());

    if (request) {
        forced_encoding_ = request;
    } else if (!same_file) {
        forced_encoding_.reset();
    }
    if (engine_load) document_->table.release_mmap_to_owned(kReleaseMappingBelow);

    if (highlighter_) recompute_syntax_spans(1);
    recompute_vcs();
    if (find_bar_ && find_bar_->isVisible()) perform_search(false);

    emit pathChanged();
    emit dirtyChanged(false);

    external_banner_->hideBanner();
    refresh_big_file_banner();
    capture_disk_stamp();
    arm_file_watcher();

    if (!document_->path.empty()) {
        if (!previous_path.isEmpty()) emit lspSync(kLspClosed, previous_path, {});
        if (lsp_takes_text()) emit lspSync(kLspOpened, qpath(document_->path), lsp_text());
    }
    if (reshow_preview) toggle_preview();
}

void EditorWidget::start_new_document(editor::encoding::TextEncoding encoding) {
    document_->replace_all(std::string(), encoding);
}

// Base fingerprint ---------------------------------------------------------------

void EditorWidget::capture_base_fingerprint() {
    base_.reset();
    base_pending_ = false;
    const uint64_t generation = ++base_generation_;
    if (!document_ || document_->path.empty() || document_->mode == editor::DocumentMode::HugeSlice) return;

    const std::optional<editor::recovery::FileStamp> stamp = editor::recovery::stamp_of(document_->path);
    if (!stamp) return;
    expected_size_ = stamp->size;
    expected_mtime_ms_ = stamp->mtime_ms;
    base_pending_ = true;

    base_latch_ = std::make_shared<BaseJobLatch>();
    base_job_ = QtConcurrent::run(QThreadPool::globalInstance(),
                                  [job = fingerprint_job_, path = document_->path, latch = base_latch_] {
                                      struct Opener {
                                          BaseJobLatch& latch;
                                          ~Opener() { latch.open(); }
                                      } opener{*latch};
                                      return job(path);
                                  });
    auto* watcher = new QFutureWatcher<std::optional<editor::recovery::Fingerprint>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == base_generation_ && base_pending_) take_base(watcher->result());
    });
    watcher->setFuture(base_job_);
}

void EditorWidget::take_base(std::optional<editor::recovery::Fingerprint> result) {
    base_pending_ = false;
    if (result && result->size == expected_size_ && result->mtime_ms == expected_mtime_ms_) {
        base_ = result;
    } else {
        base_.reset();
    }
    if (document_ && document_->dirty()) emit contentChanged();
}

// Language server ---------------------------------------------------------------------

bool EditorWidget::lsp_takes_text() const {
    // The text is copied whole (and widened to UTF-16), so only for a
    // server that takes the file, and never for a large document.
    if (!lsp_wanted_ || document_->path.empty() || document_->mode != editor::DocumentMode::Normal) return false;
    return lsp_wanted_(qpath(document_->path));
}

QString EditorWidget::lsp_text() const {
    const std::string text = document_->table.substr(0, document_->table.size());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void EditorWidget::run_lsp_change_sync() {
    if (!lsp_takes_text()) return;
    emit lspSync(kLspChanged, qpath(document_->path), lsp_text());
}

}  // namespace zun_app
