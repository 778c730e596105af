// The document tab of CSV and TSV files: a read-only table over the file's
// text, a bar with "Open as text" (and, while a large file is being indexed,
// how far that got), the large-file notice, and a watcher that reloads the
// table when the file changes on disk, keeping the active cell.
//
// Files below 4 MiB are read through the format reader that claims the
// extension (or decoded by the engine when there is none or it fails) and
// indexed at once; larger ones are loaded by the engine, memory-mapped, and
// their rows indexed in the background while the rows found so far show. A
// file's bytes are shown as they stand: line breaks inside quoted cells keep
// their CRs.
//
// Never dirty, never saved; Copy copies the active cell.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/editor_tab/tab/document_tab.h"
#include "app/format_views/table/model/csv_model.h"
#include "editor/encoding/text_encoding.h"

class QFileSystemWatcher;
class QLabel;
class QToolButton;

namespace editor {
class Document;
class PluginManager;
}  // namespace editor

namespace zun_app {

class BigFileBanner;
class CsvIndexBuilder;
class CsvTableView;

class CsvTableWidget : public DocumentTab {
    Q_OBJECT

public:
    explicit CsvTableWidget(editor::PluginManager& plugins, QWidget* parent = nullptr);
    ~CsvTableWidget() override;

    // DocumentTab.
    bool can_recover() const override { return false; }
    bool recovery_decision_pending() const override { return false; }
    bool is_dirty() const override { return false; }
    bool is_read_only() const override { return true; }
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }
    bool save() override { return false; }
    bool save_as(const std::filesystem::path&) override { return false; }
    bool last_save_cancelled() const override { return false; }
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override;
    void paste() override {}
    void select_all() override {}

    // Loads or reloads the file; false, with the table as it was, when it
    // cannot be read or decoded (failure_reason says why).
    bool load_file(const std::filesystem::path& path);
    // Shows or clears the large-file notice.
    void refresh_big_file_banner();

    editor::encoding::TextEncoding current_encoding() const;
    // The gutter's number of the active row (the header counts as 1) and
    // the active column from 1; both 1 without a table.
    int active_cell_row_1based() const;
    int active_cell_col_1based() const;

    // Why the last load failed, in plain English; empty after a success.
    const std::string& failure_reason() const { return failure_reason_; }
    const CsvModel* model() const { return model_.get(); }
    CsvTableView* view() const { return view_; }
    const BigFileBanner* banner() const { return banner_; }
    // The background row index is still running.
    bool indexing() const { return builder_ != nullptr; }
    // What the bar shows of it ("Indexing rows… 42%"); empty when done.
    QString indexing_text() const;

    // The size of the large-file notice: "%1 MB" with one decimal below
    // 1 GiB, "%1 GB" with two from there on.
    static QString size_text(uint64_t bytes);

public slots:
    // The watched file changed on disk: loads it again, keeping the active
    // cell where the new table has it, and watches the path again.
    void reload();

signals:
    // The active cell moved: its gutter row number and column from 1.
    void rowColChanged(int row, int col);
    void openAsTextRequested(const QString& path);
    // A line for the window's status bar.
    void statusMessage(const QString& text);

private:
    bool read_document(const std::filesystem::path& path, const std::string& extension, editor::Document& document);
    void start_indexing();
    QString progress_text() const;
    void take_index_batch();
    void watch_path();
    void on_watched_folder_changed();
    void announce(CsvLimit limit);
    void announce_model_limits();

    editor::PluginManager& plugins_;
    std::unique_ptr<editor::Document> document_;
    std::unique_ptr<CsvModel> model_;
    // Declared after the document and model it reads, so that it goes first.
    std::unique_ptr<CsvIndexBuilder> builder_;
    CsvTableView* view_ = nullptr;
    BigFileBanner* banner_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QToolButton* open_as_text_ = nullptr;
    QLabel* progress_ = nullptr;
    std::filesystem::path path_;
    std::string failure_reason_;
    // The cell a reload keeps, until the background index reaches its row.
    std::optional<std::pair<int, int>> restore_cell_;
    uint64_t progress_scanned_ = 0;
    bool watching_folder_ = false;
    unsigned announced_ = 0;
};

}  // namespace zun_app
