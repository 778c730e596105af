// The document tab of a PDF file: the pages in a read-only view with the
// toolbar above, the page list beside and the find bar below. It loads the
// file, gathers its properties, keeps toolbar, page list and listeners on
// the current page, searches the text layer (after a pause in typing, every
// page to the last before it says there is no match) with match stepping,
// and hands text extraction to its owner. Its keys (zoom, Ctrl+G, F3 and
// Shift+F3) act while the focus is inside the tab, ahead of the window's
// commands on the same keys. GUI thread only.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/editor_tab/tab/document_tab.h"

class QKeyEvent;
class QPdfDocument;

namespace zun_app {

class FindBar;
class LinkedPdfView;
class PdfPageList;
class PdfPageSearchModel;
class PdfToolbar;
class ZoomModel;

class PdfViewerWidget : public DocumentTab {
    Q_OBJECT

public:
    // The pages looked at for text, and the time spent at most, to tell a
    // document with a text layer from a scan (a picture cover with text
    // after it has a text layer).
    static constexpr int kTextLayerPages = 8;
    static constexpr int kTextLayerBudgetMs = 50;
    static constexpr int kSearchDebounceMs = 180;
    static constexpr int kSearchSettleMs = 300;

    explicit PdfViewerWidget(QWidget* parent = nullptr);
    ~PdfViewerWidget() override;

    // Loads the file; true when the document is ready. A failure changes
    // nothing and leaves its reason in failure_reason().
    bool load_file(const std::filesystem::path& path);
    const std::string& failure_reason() const { return failure_reason_; }

    bool has_text_layer() const { return text_layer_; }
    // 1-based; 0 without a document or pages.
    int current_page() const;
    int page_count() const;

    // Shows a page (0-based, clamped to the document).
    void jump_to(int page0);
    void jump_to_match(int index);
    void run_search(const QString& needle);
    void apply_search();
    void step_match(int direction);
    void update_find_status();
    void open_find_bar();
    void close_find_bar();

    // DocumentTab. The tab has no edits: never dirty, read-only, Save has
    // nothing to write and Save As copies the file.
    bool is_dirty() const override { return false; }
    bool is_read_only() const override { return true; }
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }
    bool save() override { return !path_.empty(); }
    bool save_as(const std::filesystem::path& target) override;
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void select_all() override {}
    void show_find() override;

    // The parts, for the window and for tests.
    QPdfDocument* document() const { return document_; }
    LinkedPdfView* view() const { return view_; }
    PdfToolbar* toolbar() const { return toolbar_; }
    PdfPageList* page_list() const { return page_list_; }
    FindBar* find_bar() const { return find_bar_; }
    PdfPageSearchModel* search_model() const { return search_model_; }
    ZoomModel* zoom_model() const { return zoom_model_; }
    // True from an edit of the needle until every page was searched.
    bool searching() const { return searching_; }

signals:
    // The user asks for the text layer; the loaded file's path (empty before
    // a load).
    void extractRequested(const QString& source_path);
    // The 1-based current page (0 without pages) and the page count.
    void pageChanged(int page, int page_count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_current_page_changed(int page0);
    void on_search_results_changed();
    void on_search_finished();
    void rebuild_match_pages();
    void clear_search();
    void apply_zoom(int percent);
    void show_fit_percent();
    bool read_text_layer() const;
    // The tab's keys, active while the focus is inside the tab.
    struct KeyCommand {
        QList<QKeySequence> keys;
        std::function<void()> run;
    };
    void add_shortcut(const QList<QKeySequence>& keys, const std::function<void()>& run);
    const KeyCommand* key_command(const QKeyEvent& event) const;

    QPdfDocument* document_ = nullptr;
    LinkedPdfView* view_ = nullptr;
    PdfToolbar* toolbar_ = nullptr;
    PdfPageList* page_list_ = nullptr;
    FindBar* find_bar_ = nullptr;
    PdfPageSearchModel* search_model_ = nullptr;
    ZoomModel* zoom_model_ = nullptr;
    std::vector<KeyCommand> key_commands_;
    QTimer search_debounce_;
    QTimer search_settle_;
    QString needle_;
    bool searching_ = false;
    bool text_layer_ = false;
    std::filesystem::path path_;
    std::string failure_reason_;
};

}  // namespace zun_app
