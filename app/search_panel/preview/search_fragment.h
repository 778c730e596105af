// The preview under the find-in-files result list: the selected result's
// file opened read-only in an embedded editor (large files mapped and
// indexed in the background, as in a tab), its line marked and its matches
// filled, with steps between them and a button that opens the file there.
// Rich documents show their extracted text, made on a one-thread pool of
// the preview's own. A file that cannot be shown gives "File unavailable".
#pragma once

#include <QLabel>
#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "app/search_panel/preview/fragment_target.h"
#include "editor/workspace/search/text_extractor.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class EditorWidget;

class SearchFragment : public QWidget {
    Q_OBJECT

public:
    // Rich documents larger than this are not read for a preview.
    static constexpr int64_t kMaxRichBytes = int64_t{64} << 20;
    // Lines longer than this are shown as a window around the match.
    static constexpr uint64_t kMaxLineBytes = 4096;
    // A long line of a changed file is searched in its first this many bytes.
    static constexpr uint64_t kChangedLineSearchBytes = uint64_t{64} << 10;
    // The UTF-16 column of a match further into its line than this is
    // counted off the GUI thread.
    static constexpr uint64_t kCountHereBytes = uint64_t{1} << 20;
    static constexpr uint64_t kCountPiece = uint64_t{4} << 20;

    SearchFragment(editor::PluginManager& plugins, QWidget* parent = nullptr);
    ~SearchFragment() override;

    void show_target(const FragmentTarget& target);
    void clear();

    void step(int delta);
    void copy();
    void select_all();
    bool has_selection() const;

    // The shown line's text: the whole line, or the window around the match
    // of a long one.
    QString editor_line(int line);

    // Replaces the rich-document extractor (tests).
    void set_extractor(editor::TextExtractor extractor) { extractor_ = std::move(extractor); }

    // Read-outs for the panel and for tests.
    EditorWidget* editor() const { return editor_; }
    QPlainTextEdit* extracted() const { return extracted_; }
    int page() const { return pages_->currentIndex(); }
    const QList<QPair<int, int>>& hits() const { return hits_; }
    int current() const { return current_; }
    int shown_line() const { return shown_line_; }
    bool follows_index() const { return follow_index_; }
    int loads() const { return loads_; }
    const FragmentTarget& target() const { return target_; }

signals:
    void openRequested(const QString& path, int line0, int column);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_unavailable();
    // Nothing loaded, no hits, the header's read-outs empty; shows `page`.
    void forget_shown(int page);
    void extract(quint64 ticket, const FragmentTarget& target, int64_t size, int64_t mtime);
    Q_INVOKABLE void on_extracted(quint64 ticket, const QString& path, qint64 size, qint64 mtime,
                                  const std::optional<QString>& text);
    void place_target();
    void apply_current(bool reveal);
    void highlight_editor(int line, const QString& text);
    void highlight_plain(int line);
    void on_index_finalized();
    void apply_theme();
    void request_open();
    // Handles an edit key for the visible page; false for other keys.
    bool take_edit_key(QKeyEvent* event);
    // The true UTF-16 column of the current hit in its line.
    int current_column() const;
    // Counts the UTF-16 units of a mapped line's first `length` bytes on the
    // pool, adds `near` and shows the column when still current.
    void count_units(const QString& path, uint64_t line_start, uint64_t length, int64_t near);

    editor::PluginManager& plugins_;
    EditorWidget* editor_ = nullptr;
    QPlainTextEdit* extracted_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* dot_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* count_ = nullptr;
    QToolButton* prev_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* open_ = nullptr;
    FragmentTarget target_;
    QString loaded_path_;
    int64_t loaded_size_ = -1;
    int64_t loaded_mtime_ = -1;
    QList<QPair<int, int>> hits_;
    int shown_line_ = 0;
    bool out_of_range_ = false;
    bool changed_ = false;
    bool follow_index_ = false;
    int current_ = -1;
    std::atomic<quint64> ticket_{0};
    QThreadPool pool_;

    // Where the shown text of the shown line lies: its first byte within the
    // document and the UTF-16 units of the line before it.
    uint64_t shown_offset_ = 0;
    uint64_t shown_line_start_ = 0;
    int64_t shown_units_before_ = 0;  // -1 while being counted
    bool shown_windowed_ = false;
    std::string shown_bytes_;
    int loads_ = 0;
    editor::TextExtractor extractor_;
};

}  // namespace zun_app
