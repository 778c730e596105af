// Reads the texts of the result rows near the view on a thread of its own:
// per requested file one read (the last file stays cached while unchanged),
// the wanted lines cut out, their match spans turned into UTF-16 columns,
// and one linesLoaded per file. A file changed since the search is matched
// again with the run's query. Long lines come back as a window around their
// first match, never whole.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/search_panel/results/large_file_lines.h"
#include "app/search_panel/worker/search_records.h"

namespace editor {
class TextQuery;
}

namespace zun_app {

class SearchLineLoader : public QObject {
    Q_OBJECT

public:
    // Files up to this size are read whole; larger ones line by line.
    static constexpr int64_t kWholeReadBytes = int64_t{4} << 20;

    struct ByteSpan {
        uint64_t start = 0;
        uint64_t length = 0;
    };
    using Hits = QList<QPair<int, int>>;  // (start, length) in UTF-16 units

    explicit SearchLineLoader(QObject* parent = nullptr);
    ~SearchLineLoader() override;

    // GUI thread: the query of the run `epoch` (an empty one at cancel).
    void set_query(quint64 epoch, const QString& query, bool match_case, bool whole_word, bool regex);
    // GUI thread: loads of an older generation stop at their next file.
    void supersede(quint64 generation) { superseded_.store(generation); }

    // Loader thread.
    Q_INVOKABLE void load(quint64 epoch, quint64 generation, const QList<zun_app::LineRequest>& requests);
    void read(const QString& path);
    const editor::TextQuery* query_for(quint64 epoch);

    // The matches of a pattern in one line of text.
    static Hits match_line(const QString& text, const QString& pattern, bool match_case, bool whole_word, bool regex);
    static Hits matches_in(const editor::TextQuery& query, std::string_view text);
    // Appends the spans' UTF-16 starts and lengths within `text` to `line`.
    static void to_qchars(std::string_view text, const std::vector<ByteSpan>& spans, LoadedLine& line);

    // Where the file cache stands (tests).
    bool cache_valid() const { return cached_valid_; }
    bool cache_too_large() const { return too_large_; }
    int reads() const { return reads_; }
    const LargeFileLines& large_files() const { return large_; }

signals:
    void linesLoaded(quint64 epoch, const QList<zun_app::LoadedLine>& lines);

private:
    bool stale(quint64 epoch, quint64 generation) const;
    QList<LoadedLine> load_request(const LineRequest& request, bool unchanged, const editor::TextQuery* query);

    std::atomic<quint64> query_epoch_{0};
    std::atomic<quint64> superseded_{0};
    std::mutex lock_;
    QString query_;
    bool match_case_ = false;
    bool whole_word_ = false;
    bool regex_ = false;
    std::unique_ptr<editor::TextQuery> compiled_;
    quint64 compiled_epoch_ = 0;

    QString cached_path_;
    int64_t cached_size_ = -1;
    int64_t cached_mtime_ = -1;
    int64_t cached_mtime_ns_ = 0;
    bool cached_valid_ = false;
    bool too_large_ = false;
    std::string content_;
    std::vector<uint64_t> line_starts_;
    int reads_ = 0;
    LargeFileLines large_;
};

}  // namespace zun_app
