// The list model behind the find-in-files results: every matched file a
// header row, followed by one row per matching line unless it is collapsed.
// All rows exist at once, computed from the result store; line texts are
// asked of the line loader only for a window of 5,000 rows around the row
// the user looks at, and cached while they stay in it. Matched files wait
// for a short timer and then go in a slice of whole files a turn of the
// event loop, so that neither the insertion nor the view's relayout after
// it holds the GUI thread long. GUI thread only.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>

#include "app/search_panel/results/search_result_store.h"
#include "app/search_panel/worker/search_records.h"

namespace zun_app {

class SearchResultModel : public QAbstractListModel {
    Q_OBJECT

public:
    // A matched file waiting for the next flush: the worker's record.
    using Pending = MatchedFile;

    // A loaded line as shown.
    struct Line {
        QString text;  // without the blanks that lead up to its first match
        QList<int> starts;   // per match, UTF-16 units of text
        QList<int> lengths;  // per match, UTF-16 units
        int32_t column = 0;  // the first match in the untrimmed line; its length without matches
    };

    enum Role : int {
        KindRole = Qt::UserRole + 1,  // 0 file header, 1 line
        NameRole,                     // header: the file name
        DirRole,                      // header: the folder shown
        SuffixRole,                   // header: the name after its last "."
        PathRole,                     // the file's path
        LineCountRole,                // header: matching lines
        CollapsedRole,                // header
        Line0Role,                    // line: zero-based number
        TextRole,                     // line: Line::text, "" until loaded
        StartsRole,                   // line: QList<int>
        LengthsRole,                  // line: QList<int>
        LoadedRole,                   // line: its text is here
        ColumnRole,                   // line: Line::column once loaded with a match, else 0
    };

    static constexpr int kWindowRows = 5000;
    // The window moves once the focus row comes this close to one of its ends.
    static constexpr int kWindowMargin = 1250;
    static constexpr int kFlushMs = 150;
    // Rows a slice of queued files adds at most (one file's rows always go
    // in together, however many).
    static constexpr int kSliceRows = 8192;

    explicit SearchResultModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Empties everything for the run of `epoch`.
    void reset(quint64 epoch);
    // Queues one matched file of the current epoch (others, and files
    // without lines, are ignored) and starts the flush timer when idle: at
    // once for the run's first rows, else after max(150, rows / 250) ms.
    void append_file(quint64 epoch, const StoredFile& file, const QList<int>& lines, const QList<int>& counts,
                     const QList<MatchSpan>& spans, const QList<QString>& texts);
    // Moves the queued files into the store now, as one insertion.
    void flush();
    // Moves the first slice of the queued files in now and the others on the
    // following turns of the event loop, as the timer does.
    void flush_in_slices();

    // Records the row the user looks at; moves the window when that row
    // leaves its middle half.
    void ensure_window_around(int row);
    // Forgets cached and requested lines outside the window.
    void keep_window();
    // Asks for the window's missing texts, unless all are asked already.
    void request_missing();
    // Takes in the loader's texts of the current epoch's requested lines.
    void apply_lines(quint64 epoch, const QList<zun_app::LoadedLine>& lines);

    void toggle_collapsed(int row);
    void set_all_collapsed(bool value);

    int file_of_row(int row) const;
    int row_of_file(int file) const;
    uint64_t matches_before_row(int row) const;
    int window_start() const { return window_start_; }
    int window_end() const;
    // The index within `file` of its line numbered `line0`, or -1.
    int line_index(int file, int line0) const;
    std::optional<Line> line_of(int file, int line) const;
    static Line make_line(QString text, QList<int> starts, QList<int> lengths);
    static quint64 key(int file, int line) { return (quint64(uint32_t(file)) << 32) | uint32_t(line); }

    const SearchResultStore& store() const { return store_; }
    quint64 epoch() const { return epoch_; }
    quint64 generation() const { return generation_; }
    bool all_collapsed() const { return collapse_all_; }
    // Matches queued and not in the store yet.
    quint64 pending_matches() const { return pending_matches_; }
    // Milliseconds the queued flush waits in all; -1 when none is queued.
    int flush_delay() const { return flush_timer_.isActive() ? flush_timer_.interval() : -1; }

signals:
    void windowRequested(quint64 epoch, quint64 generation, const QList<zun_app::LineRequest>& requests);

private:
    // Calls f(row, file, line) for every line row of the window, in order.
    template <typename F>
    void for_window_lines(F&& f) const;
    QVariant header_data(const SearchResultStore::Row& row, int role) const;
    QVariant line_data(const SearchResultStore::Row& row, int role) const;
    // Inserts the next slice of the queue and, while files are left, asks
    // for the next turn.
    void flush_slice();
    // Moves the next `count` queued files into the store, as one insertion.
    void insert_pending(qsizetype count);

    SearchResultStore store_;
    quint64 epoch_ = 0;
    int window_start_ = 0;
    QHash<quint64, Line> cache_;
    QSet<quint64> inflight_;
    quint64 generation_ = 0;
    int focus_row_ = 0;
    bool collapse_all_ = false;
    QList<Pending> pending_;
    qsizetype pending_head_ = 0;  // pending_ before it went in already
    quint64 pending_matches_ = 0;
    QTimer flush_timer_;
};

}  // namespace zun_app
