#include "app/format_views/table/csv_table_widget.h"

#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "app/format_views/table/model/csv_index_builder.h"
#include "app/format_views/table/view/csv_table_view.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "editor/document/document.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/io/path_to_utf8.h"
#include "editor/io/regular_file.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/plugins/plugin_read.h"

namespace zun_app {

namespace {

using editor::encoding::TextEncoding;

// Bursts of change notices (a file being written) reload once.
constexpr int kReloadDelayMs = 50;

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(editor::path_to_utf8(path)); }

std::string lower_extension(const std::filesystem::path& path) {
    std::string extension = editor::path_to_utf8(path.extension());
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

bool is_utf16(TextEncoding encoding) { return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be; }

}  // namespace

CsvTableWidget::CsvTableWidget(editor::PluginManager& plugins, QWidget* parent)
    : DocumentTab(parent), plugins_(plugins), document_(std::make_unique<editor::Document>()) {
    help::set_context(this, help::kCsvLink);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    open_as_text_ = new QToolButton(bar);
    open_as_text_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    open_as_text_->setText(tr("Open as text"));
    row->addWidget(open_as_text_);
    row->addStretch(1);
    progress_ = new QLabel(bar);
    progress_->setTextFormat(Qt::PlainText);
    progress_->hide();
    row->addWidget(progress_);
    connect(open_as_text_, &QToolButton::clicked, this, [this] { emit openAsTextRequested(qpath(path_)); });

    banner_ = new BigFileBanner(this);
    connect(banner_, &BigFileBanner::learnMoreRequested, this, [this] { emit helpRequested(help::kBigFileLink); });

    view_ = new CsvTableView(this);
    setFocusProxy(view_);
    connect(view_, &CsvTableView::activeCellChanged, this,
            [this](int row, int col) {
                restore_cell_.reset();
                emit rowColChanged(std::max(1, row), col + 1);
            });
    connect(view_, &CsvTableView::limitReached, this, &CsvTableWidget::announce);

    column->addWidget(bar);
    column->addWidget(banner_);
    column->addWidget(view_, 1);

    watcher_ = new QFileSystemWatcher(this);
    auto* reload_soon = new QTimer(this);
    reload_soon->setSingleShot(true);
    reload_soon->setInterval(kReloadDelayMs);
    connect(reload_soon, &QTimer::timeout, this, &CsvTableWidget::reload);
    connect(watcher_, &QFileSystemWatcher::fileChanged, reload_soon, [reload_soon] {
        if (!reload_soon->isActive()) reload_soon->start();
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &CsvTableWidget::on_watched_folder_changed);
}

CsvTableWidget::~CsvTableWidget() {
    builder_.reset();
    view_->setModel(nullptr);
}

void CsvTableWidget::copy() { view_->copy_active_cell(); }

// Loading -------------------------------------------------------------------------------

bool CsvTableWidget::read_document(const std::filesystem::path& path, const std::string& extension,
                                   editor::Document& document) {
    editor::RegularFile file;
    if (!file.open(path, &failure_reason_)) return false;

    if (file.size() >= editor::kLargeTextThreshold) {
        // Mapped (or decoded) by the engine: a format reader would copy the
        // whole file several times over.
        file.close();
        if (!document.load(path)) {
            failure_reason_ = document.load_error();
            return false;
        }
        if (document.keep_bytes && is_utf16(document.encoding)) {
            failure_reason_ = "a UTF-16 table of 1 GiB or more cannot be shown as a table";
            return false;
        }
        return true;
    }

    std::optional<editor::PluginText> text;
    if (const editor::LoadedPlugin* reader = plugins_.find_format_reader(extension)) {
        editor::PluginReadResult result = editor::read_via_plugin(*reader, path);
        if (result) {
            text = std::move(result.text);
        } else if (result.error == editor::PluginReadError::CannotDecode) {
            failure_reason_ = result.reason;
            return false;
        }
    }
    if (!text) {
        std::string bytes;
        if (!file.read_all(bytes, &failure_reason_)) return false;
        std::optional<editor::encoding::DecodedText> decoded = editor::encoding::decode_text(bytes);
        if (!decoded) {
            failure_reason_ = "cannot be decoded";
            return false;
        }
        text = editor::PluginText{std::move(decoded->text), decoded->encoding};
    }
    document.replace_all_keeping_line_breaks(std::move(text->text), text->encoding);
    document.set_language(extension);
    document.path = path;
    return true;
}

bool CsvTableWidget::load_file(const std::filesystem::path& path) {
    failure_reason_.clear();
    const std::string extension = lower_extension(path);
    auto fresh = std::make_unique<editor::Document>();
    if (!read_document(path, extension, *fresh)) return false;

    // Document, model and the view's pointer change as one step: the scan of
    // the old text stops first, and nothing paints in between.
    builder_.reset();
    progress_->hide();
    const bool large = fresh->table.size() >= editor::kLargeTextThreshold;
    auto model = large ? std::make_unique<CsvModel>(fresh->table, extension, CsvModel::Deferred{})
                       : std::make_unique<CsvModel>(fresh->table, extension);
    std::swap(document_, fresh);
    std::swap(model_, model);
    view_->set_text_encoding(document_->keep_bytes && editor::encoding::is_single_byte(document_->encoding)
                                 ? document_->encoding
                                 : TextEncoding::Utf8);
    view_->setModel(model_.get());
    model.reset();
    fresh.reset();
    path_ = path;
    restore_cell_.reset();
    if (large) start_indexing();
    refresh_big_file_banner();
    announce_model_limits();
    watch_path();
    emit pathChanged();
    emit dirtyChanged(false);
    return true;
}

void CsvTableWidget::reload() {
    if (path_.empty()) return;
    const int row = view_->active_row();
    const int col = view_->active_column();
    if (!load_file(path_)) {
        watch_path();
        return;
    }
    // A table still being indexed takes the cell once its row is known.
    if (model_->index_complete() || model_->row_count() > row) {
        view_->set_active_cell(row, col);
    } else {
        restore_cell_ = {row, col};
    }
}

// The background index ------------------------------------------------------------------

void CsvTableWidget::start_indexing() {
    progress_scanned_ = 0;
    builder_ = std::make_unique<CsvIndexBuilder>(document_->table, model_->text_start(),
                                                 static_cast<uint64_t>(CsvModel::kMaxRows));
    connect(builder_.get(), &CsvIndexBuilder::advanced, this, &CsvTableWidget::take_index_batch);
    progress_->setText(progress_text());
    progress_->show();
}

void CsvTableWidget::take_index_batch() {
    if (!builder_ || !model_) return;
    CsvIndexBuilder::Batch batch = builder_->take();
    model_->add_row_starts(batch.starts.data(), batch.starts.size());
    if (batch.done) {
        model_->finish_index(batch.faulted);
        // Its thread has ended; it goes once this signal is over.
        builder_->disconnect(this);
        builder_.release()->deleteLater();
        progress_->hide();
        if (batch.faulted) announce(CsvLimit::ReadFault);
    } else {
        progress_scanned_ = batch.scanned;
        progress_->setText(progress_text());
    }
    view_->rows_added();
    if (restore_cell_ && (model_->index_complete() || model_->row_count() > restore_cell_->first)) {
        const auto [row, col] = *restore_cell_;
        restore_cell_.reset();
        view_->set_active_cell(row, col);
    }
    announce_model_limits();
}

QString CsvTableWidget::indexing_text() const { return progress_->isVisibleTo(this) ? progress_->text() : QString(); }

QString CsvTableWidget::progress_text() const {
    const uint64_t size = std::max<uint64_t>(1, document_->table.size());
    return tr("Indexing rows… %1").arg(QStringLiteral("%1%").arg(progress_scanned_ * 100 / size));
}

// The file on disk ----------------------------------------------------------------------

void CsvTableWidget::watch_path() {
    const QStringList held = watcher_->files() + watcher_->directories();
    if (!held.isEmpty()) watcher_->removePaths(held);
    watching_folder_ = false;
    if (path_.empty()) return;
    // Watching again after every load follows a file replaced by rename.
    if (watcher_->addPath(qpath(path_))) return;
    // A missing file cannot be watched; its folder tells when it is back.
    const std::filesystem::path folder = path_.parent_path();
    if (!folder.empty() && watcher_->addPath(qpath(folder))) watching_folder_ = true;
}

void CsvTableWidget::on_watched_folder_changed() {
    std::error_code error;
    if (watching_folder_ && std::filesystem::exists(path_, error)) reload();
}

// Read-outs and notices -----------------------------------------------------------------

editor::encoding::TextEncoding CsvTableWidget::current_encoding() const {
    return document_ ? document_->encoding : TextEncoding::Utf8;
}

int CsvTableWidget::active_cell_row_1based() const { return view_ ? std::max(1, view_->active_row()) : 1; }

int CsvTableWidget::active_cell_col_1based() const { return view_ ? view_->active_column() + 1 : 1; }

QString CsvTableWidget::size_text(uint64_t bytes) {
    const double size = static_cast<double>(bytes);
    return bytes < editor::kHugeSliceThreshold ? tr("%1 MB").arg(size / 1048576.0, 0, 'f', 1)
                                               : tr("%1 GB").arg(size / 1073741824.0, 0, 'f', 2);
}

void CsvTableWidget::refresh_big_file_banner() {
    if (!document_ || document_->mode == editor::DocumentMode::Normal) {
        banner_->clear();
        return;
    }
    const QString mode =
        document_->mode == editor::DocumentMode::HugeSlice ? QStringLiteral("HugeSlice") : QStringLiteral("LargeText");
    const QString name = path_.empty() ? tr("This file") : qpath(path_.filename());
    banner_->setInfo(name, size_text(document_->table.size()), mode,
                     {tr("multi-line regex"), tr("symbol indexing")});
}

void CsvTableWidget::announce_model_limits() {
    if (!model_) return;
    if (model_->columns_cut()) announce(CsvLimit::Columns);
    if (model_->rows_cut()) announce(CsvLimit::Rows);
}

void CsvTableWidget::announce(CsvLimit limit) {
    // What the table leaves out is said once; what an action met, each time.
    if (limit == CsvLimit::RowWindow || limit == CsvLimit::Columns || limit == CsvLimit::Rows) {
        const unsigned bit = 1u << static_cast<unsigned>(limit);
        if ((announced_ & bit) != 0) return;
        announced_ |= bit;
    }
    switch (limit) {
    case CsvLimit::RowWindow: emit statusMessage(tr("Rows longer than 1 MiB show only their first 1 MiB")); break;
    case CsvLimit::Columns:
        emit statusMessage(tr("Only the first %L1 columns are shown").arg(CsvModel::kMaxColumns));
        break;
    case CsvLimit::Rows: emit statusMessage(tr("Only the first %L1 rows are shown").arg(CsvModel::kMaxRows)); break;
    case CsvLimit::CellCopy: emit statusMessage(tr("Copied the first 16 MiB of the cell")); break;
    case CsvLimit::ReadFault:
        emit statusMessage(tr("The file was cut short on disk; the table is read again"));
        break;
    }
}

}  // namespace zun_app
